// Resource ids of Quorvin.exe (res/quorvin.rc), shared with the window code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_LOGO 134

#define IDC_EDIT_PATH 1000
#define IDC_BUTTON_GENERATE 1002
#define IDC_STATIC_NOTE1 1003
#define IDC_BUTTON_BROWSE 1004
#define IDC_STATIC_NOTE2 1005

// System-menu command of the About item (the low four bits stay clear, as the
// platform requires of system-menu commands).
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
