// The visual manager decides how the platform's controls look. The program asks for
// the native Windows look, which is the controls' own drawing: nothing to add.
#pragma once

#include "afx/cmd_target.h"

class CMFCVisualManager : public CObject {
  DECLARE_DYNCREATE(CMFCVisualManager)

 public:
  // Chooses the process's visual manager. Only CMFCVisualManagerWindows, the native look,
  // is offered, and it draws nothing of its own: the choice needs no object.
  static void SetDefaultManager(const CRuntimeClass* managerClass);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
  DECLARE_DYNCREATE(CMFCVisualManagerWindows)
};
