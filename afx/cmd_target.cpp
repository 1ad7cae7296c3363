/*
 * Finds a message's handler by walking the object's message map and then each base map through
 * pfnGetBaseMap, taking the first entry that matches. OnCmdMsg uses that search for WM_COMMAND and
 * calls the handler it finds.
 */
#include "afx/cmd_target.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

static bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT code, UINT id) {
  // Every WM_CTLCOLORxxx is folded into the single WM_CTLCOLOR entry. Other messages match on the
  // message alone; WM_COMMAND also needs the same code and id.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) message = WM_CTLCOLOR;
  if (entry.nMessage != message) return false;
  return message != WM_COMMAND || (entry.nCode == code && entry.nID == id);
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
      if (Matches(*entry, message, code, id)) return entry;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!entry) return FALSE;
  // The handler receives a WM_COMMAND rebuilt from id and code, with lParam 0, so no control
  // handle reaches it.
  AfxMessage msg = {WM_COMMAND, MAKEWPARAM(nID, nCode), 0};
  entry->pfn(this, msg);
  return TRUE;
}
