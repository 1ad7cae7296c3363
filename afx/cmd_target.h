// CObject, run-time classes and CCmdTarget with its message map: a table of
// (message, notification, id) -> handler per class, searched in declared order,
// then the base class's table, and so on up to CCmdTarget.
#pragma once

#include <windows.h>

class CObject;

// What RUNTIME_CLASS names: a class that can be created from its description.
struct CRuntimeClass {
  CObject* (*m_pfnCreateObject)();
  CObject* CreateObject() const { return m_pfnCreateObject(); }
};

class CObject {
 public:
  virtual ~CObject() = default;
};

#define DECLARE_DYNCREATE(class_name)           \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  const CRuntimeClass class_name::class##class_name = {&class_name::CreateObject};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class CCmdTarget;

// One message as the handlers' thunks receive it (WM_CTLCOLORxxx keep their own code).
struct AfxMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using AfxHandler = LRESULT (*)(CCmdTarget* target, const AfxMessage& msg);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // 0 ends the table
  UINT nCode;     // WM_COMMAND only: notification code (0 for menu commands and BN_CLICKED)
  UINT nID;       // WM_COMMAND only: command or control id
  AfxHandler pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CCmdTarget's own table
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
 public:
  // Runs the handler of WM_COMMAND (code, id) from this object's map; FALSE when
  // the map has none.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

  // The entry for a message in this object's map, or null.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  static const AFX_MSGMAP* GetThisMessageMap();
};

// Declares a class's map: place in the class body (leaves the access at protected).
#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

// The entries' thunks are lambdas inside the class's own member function, so they
// may call its protected handlers.
#define BEGIN_MESSAGE_MAP(the_class, base_class)     \
  const AFX_MSGMAP* the_class::GetThisMessageMap() { \
    using ThisClass [[maybe_unused]] = the_class;    \
    using TheBaseClass = base_class;                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, nullptr }                                                       \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

#define AFX_THUNK(body)                                      \
  [](CCmdTarget* target, const AfxMessage& msg) -> LRESULT { \
    ThisClass* self = static_cast<ThisClass*>(target);       \
    (void)self;                                              \
    (void)msg;                                               \
    body                                                     \
  }

// WM_COMMAND with notification code `code` from control `id`: void handler().
#define ON_CONTROL(code, id, member)                            \
  {                                                             \
    WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), \
        AFX_THUNK(self->member(); return 0;)                    \
  }                                                             \
  ,
#define ON_COMMAND(id, member) ON_CONTROL(0, id, member)
#define ON_BN_CLICKED(id, member) ON_CONTROL(BN_CLICKED, id, member)

// WM_SYSCOMMAND: void OnSysCommand(UINT nID, LPARAM lParam).
#define ON_WM_SYSCOMMAND()                                                                  \
  {                                                                                         \
    WM_SYSCOMMAND, 0, 0,                                                                    \
        AFX_THUNK(self->OnSysCommand(static_cast<UINT>(msg.wParam), msg.lParam); return 0;) \
  }                                                                                         \
  ,
// WM_PAINT: void OnPaint().
#define ON_WM_PAINT()                                       \
  { WM_PAINT, 0, 0, AFX_THUNK(self->OnPaint(); return 0;) } \
  ,
// WM_QUERYDRAGICON: HCURSOR OnQueryDragIcon().
#define ON_WM_QUERYDRAGICON()                                                                     \
  {                                                                                               \
    WM_QUERYDRAGICON, 0, 0, AFX_THUNK(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());) \
  }                                                                                               \
  ,
// WM_DESTROY: void OnDestroy().
#define ON_WM_DESTROY()                                         \
  { WM_DESTROY, 0, 0, AFX_THUNK(self->OnDestroy(); return 0;) } \
  ,
// WM_SYSCOLORCHANGE: void OnSysColorChange().
#define ON_WM_SYSCOLORCHANGE()                                                \
  { WM_SYSCOLORCHANGE, 0, 0, AFX_THUNK(self->OnSysColorChange(); return 0;) } \
  ,
// WM_THEMECHANGED: LRESULT OnThemeChanged().
#define ON_WM_THEMECHANGED()                                           \
  { WM_THEMECHANGED, 0, 0, AFX_THUNK(return self->OnThemeChanged();) } \
  ,
// Every WM_CTLCOLORxxx: HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor), with
// nCtlColor one of CTLCOLOR_MSGBOX .. CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR()                                                                          \
  {                                                                                               \
    WM_CTLCOLOR, 0, 0,                                                                            \
        AFX_THUNK(CDC dc(reinterpret_cast<HDC>(msg.wParam));                                      \
                  CWnd wnd(reinterpret_cast<HWND>(msg.lParam)); return reinterpret_cast<LRESULT>( \
                      self->OnCtlColor(&dc, &wnd, msg.message - WM_CTLCOLORMSGBOX));)             \
  }                                                                                               \
  ,

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019  // the one map entry that stands for all WM_CTLCOLORxxx
#endif
