// The visual manager decides how the platform's controls look. The program asks for
// the native Windows look, which is the controls' own drawing: nothing to add.
#pragma once

#include <memory>

#include "afx/cmd_target.h"

class CMFCVisualManager : public CObject {
  DECLARE_DYNCREATE(CMFCVisualManager)

 public:
  // Makes an object of `managerClass` the process's visual manager.
  static void SetDefaultManager(const CRuntimeClass* managerClass);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
  DECLARE_DYNCREATE(CMFCVisualManagerWindows)
};
