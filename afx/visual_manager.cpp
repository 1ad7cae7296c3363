#include "afx/visual_manager.h"

IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)

static std::unique_ptr<CObject> g_visualManager;

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* managerClass) {
  g_visualManager.reset(managerClass ? managerClass->CreateObject() : nullptr);
}
