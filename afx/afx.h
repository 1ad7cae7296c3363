// The MFC-compatible layer on plain Win32: everything the window code includes.
#pragma once

#include "afx/app.h"
#include "afx/cmd_target.h"
#include "afx/cstring.h"
#include "afx/dialog.h"
#include "afx/gdi.h"
#include "afx/menu.h"
#include "afx/shell_manager.h"
#include "afx/visual_manager.h"
#include "afx/wnd.h"
