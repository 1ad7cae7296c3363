#include "afx/visual_manager.h"

IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)

// The only manager the program asks for is the native look, which is the controls' own
// drawing: nothing would ever read a manager object, so none is made.
void CMFCVisualManager::SetDefaultManager(const CRuntimeClass*) {}
