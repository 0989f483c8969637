// afxwin.h - window side of our class-library stand-in: command targets and message maps,
// CWnd with its handle maps, GDI objects and device contexts, menus, the application and
// thread objects with the profile functions, modal dialogs and data exchange, and the
// standard controls.  Common controls are in afxcmn.h, common dialogs and property sheets in
// afxdlgs.h, bitmap buttons in afxext.h.  Implemented in afx_wnd.cpp (windows, routing,
// maps), afx_gdi.cpp, afx_app.cpp, afx_dlg.cpp (dialogs, data exchange) and afx_ctrl.cpp.
#ifndef TB_AFXWIN_H
#define TB_AFXWIN_H

#include "afx.h"
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <string.h>

#include "afxgeom_impl.h"

// Windows macros that clash with member names.
#undef GetNextWindow
#undef GetWindowFont
#undef SetWindowFont
#undef SubclassWindow

// Declares the window side of the class library: thin objects around Win32 handles, and the
// message maps that turn window messages into member calls. A message enters at AfxWndProc, goes
// through CWnd's WindowProc and OnWndMsg, and falls back to DefWindowProc and the procedure stored
// in m_pfnSuper. Commands and notifications branch off to OnCmdMsg, which frames, views, documents
// and dialogs override to extend the route. Wrapper pointers from FromHandle may be temporary and
// are deleted at idle time, so keep the handle instead. The inline members pass straight to Win32
// on the stored handle and hand its error values back unchanged.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CFont;
class CBitmap;
class CBrush;
class CPen;
class CPalette;
class CRgn;
class CScrollBar;
class CListBox;
class CWinThread;
class CWinApp;
class CDataExchange;
class CToolTipCtrl;
class CPrintDialog;
class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

// The class library lets GetSafeHwnd and friends be called through a null pointer.  The
// volatile read keeps the compiler from assuming 'this' is never null.
inline bool AfxIsNullThis_(const void* p) {
  // Reading through a volatile variable forces a real load, so the comparison below survives
  // optimisation. A plain test of 'this' against null may be removed, because the language lets
  // the compiler assume that a member function has an object.
  const void* volatile v = p;
  return v == nullptr;
}

// ---------------------------------------------------------------------------------------------
// Message maps.
typedef void (CCmdTarget::*AFX_PMSG)();
// Same shape as AFX_PMSG but bound to CWnd, for handlers that are called on a window instead of on
// a plain command target.
typedef void (CWnd::*AFX_PMSGW)();

// Stores a handler of some signature in a message-map entry by copying the bytes of its member
// pointer. The type is lost here, so nSig in the same entry has to say which signature AfxMsgFn
// must restore before the call.
template <class F>
inline AFX_PMSG AfxMsgPtr(F f) {
  // The Microsoft compiler sizes member pointers by the inheritance of their class. A handler from
  // a class with multiple or virtual inheritance can have a larger pointer, and the build stops
  // here instead of copying half of it.
  static_assert(sizeof(F) == sizeof(AFX_PMSG), "member pointer size");
  AFX_PMSG p;
  memcpy(&p, &f, sizeof(p));
  return p;
}
// The reverse of AfxMsgPtr. F appears only in the result, so the caller has to name it, and it
// must be the very type that was stored: a call through another signature passes wrong arguments
// to the handler.
template <class F>
inline F AfxMsgFn(AFX_PMSG p) {
  F f;
  memcpy(&f, &p, sizeof(f));
  return f;
}

// One row of a message map. Rows stand in an array without a stored length, ended by the row that
// END_MESSAGE_MAP adds, so a hand-written table needs that row too. The macros fill the row by
// position, which makes the field order part of the contract.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message (WM_COMMAND, WM_NOTIFY, reflected: + WM_REFLECT_BASE)
  UINT nCode;     // control code or WM_NOTIFY code
  UINT nID;       // control id (0 for window messages)
  UINT nLastID;   // last id of a range
  // Pointer-sized because it has two uses. A registered message gets its number at run time, so
  // its row can hold the address of the variable with that number, which would not fit a UINT on
  // 64-bit Windows.
  UINT_PTR nSig;  // handler signature (AfxSig), or the registered-message variable
  AFX_PMSG pfn;
};

// Links a class's rows to the map of its base class. The link is a function rather than a pointer
// to data, so the base map is fetched when a search gets there and does not depend on the order in
// which static objects are initialised.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// A handler found by a probe (OnCmdMsg with handler information): nothing was run.
struct AFX_CMDHANDLERINFO {
  // The pair belongs together: pmf has lost its real type and can be called on pTarget once the
  // signature is known. A caller that just wants to know whether a handler exists needs no more
  // than the success of the probe.
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// What reaches OnCmdMsg for a WM_NOTIFY.
struct AFX_NOTIFY {
  // OnCmdMsg has a single pExtra argument, so the notification and the place for its result travel
  // in one structure. The result is written through pResult, because the BOOL of OnCmdMsg is
  // needed to say whether the message was handled.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Declares the two map functions that BEGIN_MESSAGE_MAP defines. The virtual one finds the map of
// the object's real class, and the static one names the map of a given class and is protected so
// that a derived class can link to it. The macro leaves the access at private, so members written
// after it in a class are private unless another label follows.
#define DECLARE_MESSAGE_MAP()                             \
 protected:                                               \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;       \
                                                          \
 private:

// Opens a function body and an array that END_MESSAGE_MAP closes, so just entry macros may stand
// between the two. Because the table sits inside a member function, it can name protected and
// private handlers. The static array is set up once and its address stays valid for the whole run.
// The sizeof line uses ThisClass, so an empty map raises no unused-typedef warning.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                            \
    typedef theClass ThisClass;                                                       \
    typedef baseClass TheBaseClass;                                                   \
    (void)sizeof(ThisClass*);                                                         \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the closing row, which stops a search of this table, and links to TheBaseClass. The second
// argument of BEGIN_MESSAGE_MAP must therefore be the direct base: naming a class further up skips
// the handlers of the classes between.
#define END_MESSAGE_MAP()                                                            \
  { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 }                                            \
  };                                                                                 \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                \
  }

#define afx_msg
#define AFX_MSG_CALL

#include "afxmsg_.h"

// Private messages of the class library (values as the original).
#define WM_SETMESSAGESTRING 0x0362
// These numbers lie between WM_AFXFIRST (0x0360) and WM_AFXLAST (0x037F), the block that the
// Windows headers set aside for the class library. They stay below WM_USER (0x0400) and so do not
// meet the private messages of a window class. This one starts the command-state update at idle
// time, and CFrameWnd takes it in OnIdleUpdateCmdUI.
#define WM_IDLEUPDATECMDUI 0x0363
// Handled by CView::OnInitialUpdateMsg. As a message it can be sent to the descendants of a frame,
// which reaches views inside a splitter without the sender knowing them.
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E
#define WM_QUERY3DCONTROLS 0x036F
#define WM_SOCKET_NOTIFY 0x0373
#define WM_SOCKET_DEAD 0x0374
#define WM_POPMESSAGESTRING 0x0375
#define WM_HELPPROMPTADDR 0x0376

// Flags of CWnd::m_nFlags.
#define WF_TOOLTIPS 0x0001
// These are single bits, so they combine in m_nFlags with | and are cleared one by one with & ~.
// Assigning a plain value to m_nFlags would drop the state that other parts of the window code
// keep there.
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100

// Flags of RunModalLoop.
#define MLF_NOIDLEMSG 0x0001
// The first two bits switch something off and MLF_SHOWONIDLE switches something on. RunModalLoop()
// with its default of 0 therefore sends the idle messages and leaves showing the window to the
// caller.
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// Also defined in afxres.h. The repetition compiles because both definitions are identical, so a
// change to the value has to be made in both places.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// ---------------------------------------------------------------------------------------------
// Command targets.
class CCmdTarget : public CObject {
  // Adds the run-time class information that IsKindOf and the casts built on it use.
  // DECLARE_DYNCREATE, seen on CWnd and CFrameWnd, also lets an object be made from its
  // CRuntimeClass and needs a constructor without arguments. Abstract classes such as CView have
  // to stay with DECLARE_DYNAMIC.
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() {}
  // Routes a command, an update request (CN_UPDATE_COMMAND_UI with a CCmdUI) or a control
  // notification to this object's message map.  With pHandlerInfo it only looks: the handler
  // found is returned there and not run.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // The three calls match the codes of CWinApp::DoWaitCursor: 1 to begin, -1 to end, 0 to restore.
  // The application keeps a count, so nested sections work as long as begins and ends are paired.
  // CWaitCursor does the pairing by scope.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  // Virtual, so a search started in base-class code begins at the map of the most derived class
  // and moves towards the bases through pfnGetBaseMap. That order is what lets a derived class
  // replace an inherited handler.
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Looks an entry up in one table (commands: by message, code and id range).
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);
// Calls a command, notification or update handler (the signatures of AfxSigCmd*/Notify*).
BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                       AFX_CMDHANDLERINFO* pHandlerInfo);

// Shows the wait cursor for the lifetime of a local object, so an early return still ends it. Give
// the object a name: an unnamed temporary is destroyed at the end of its own statement. Restore is
// for the case where something in between, such as a message box, has changed the cursor.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
};

// Command-state updates for a menu item or a dialog control.
class CCmdUI {
 public:
  // The item being updated is described by its command id and its place. For a menu item, m_pMenu
  // and m_nIndex say where it is, and for a control m_pOther is the window. A handler should use
  // Enable, SetCheck and SetText, which work for both kinds, before it touches these fields.
  UINT m_nID;
  UINT m_nIndex;
  CMenu* m_pMenu;
  CMenu* m_pSubMenu;
  CWnd* m_pOther;
  CMenu* m_pParentMenu;
  // Records that a handler has decided the enabled state. Without such a mark DoUpdate could not
  // tell an item that was left alone, which it may disable for lack of a command handler, from one
  // that was enabled on purpose.
  BOOL m_bEnableChanged;
  // Set by ContinueRouting, when an update handler has run but wants later targets on the route to
  // be asked as well. It has to be cleared again before the next target, or the route could not
  // stop at the handler that settles the item.
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;

  CCmdUI();
  virtual ~CCmdUI() {}
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0, 1 or 2 (indeterminate)
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks the target's update handler; with bDisableIfNoHndler, disables the item when no
  // command handler exists for it (found by a probe, nothing is run).
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// ---------------------------------------------------------------------------------------------
// GDI objects.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // The object owns this handle: the destructor ends in DeleteObject. To keep the GDI object
  // beyond the wrapper, take it out with Detach. GDI does not delete an object that is still
  // selected into a device context, so select the old one back first.
  HGDIOBJ m_hObject;
  CGdiObject() : m_hObject(nullptr) {}
  ~CGdiObject() override { DeleteObject(); }
  // Works through a null pointer as well and then gives a null handle. Code can therefore pass an
  // optional CBrush* or CRgn* on to Win32 without testing it first.
  operator HGDIOBJ() const { return AfxIsNullThis_(this) ? nullptr : m_hObject; }
  HGDIOBJ GetSafeHandle() const { return AfxIsNullThis_(this) ? nullptr : m_hObject; }
  // Gives the permanent object of the handle or a temporary one. A temporary object lasts until
  // DeleteTempMap runs at idle time, so use the pointer within the current message and store the
  // handle if it is needed longer.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Returns the number of bytes written, or 0 on failure, as GetObjectA does. The buffer has to
  // fit the kind of object: a LOGFONTA for a font, a BITMAP for a bitmap, a single WORD for a
  // palette.
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
  // Writes the member directly instead of going through Attach, so call it on an object that holds
  // no handle, or the earlier handle is lost. Stock objects belong to the system, and DeleteObject
  // on one of them does no harm.
  BOOL CreateStockObject(int nIndex) { return (m_hObject = ::GetStockObject(nIndex)) != nullptr; }
  BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
};

// The typed GDI classes below follow one pattern. They add no data to CGdiObject, their Create
// functions pass a new handle to Attach and return its BOOL, and their handle operators accept a
// null pointer. The constructor that creates a pen cannot report a failure, so use CreatePen, or
// test the handle afterwards, where it matters.
class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  // The cast is not checked at run time. A handle of another kind still gives a CPen*, and the
  // error shows later in GDI calls that fail.
  static CPen* PASCAL FromHandle(HPEN hPen) { return (CPen*)CGdiObject::FromHandle(hPen); }
  CPen() {}
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
  operator HPEN() const { return (HPEN)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  int GetLogPen(LOGPEN* pLogPen) { return ::GetObjectA(m_hObject, sizeof(LOGPEN), pLogPen); }
};

// The number of arguments picks the kind of brush: a colour alone gives a solid brush, while an
// index with a colour gives a hatched one. The one-argument constructors are explicit, so that a
// COLORREF, which is a plain integer, does not silently turn into a brush.
class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  static CBrush* PASCAL FromHandle(HBRUSH hBrush) { return (CBrush*)CGdiObject::FromHandle(hBrush); }
  CBrush() {}
  explicit CBrush(COLORREF crColor) { Attach(::CreateSolidBrush(crColor)); }
  CBrush(int nIndex, COLORREF crColor) { Attach(::CreateHatchBrush(nIndex, crColor)); }
  explicit CBrush(CBitmap* pBitmap);
  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
  operator HBRUSH() const { return (HBRUSH)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  int GetLogBrush(LOGBRUSH* pLogBrush) { return ::GetObjectA(m_hObject, sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* PASCAL FromHandle(HFONT hFont) { return (CFont*)CGdiObject::FromHandle(hFont); }
  CFont() {}
  BOOL CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
  // As in Win32, a negative nHeight asks for a character height and a positive one for a cell
  // height that includes the internal leading. At 96 dpi a 12-point font is -16, from 12 * 96 /
  // 72. A missing face still gives a font, since GDI picks the nearest match.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
  }
  // Point sizes in tenths of a point, converted through the given device context (the
  // screen when null), as the original class does.
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
  // Here lfHeight holds tenths of a point rather than logical units. A value of 120 means 12
  // points, which is 16 pixels on a 96-dpi device.
  BOOL CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC = nullptr);
  operator HFONT() const { return (HFONT)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  int GetLogFont(LOGFONTA* pLogFont) { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap) { return (CBitmap*)CGdiObject::FromHandle(hBitmap); }
  CBitmap() {}
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  // The id travels in the low word of a pointer, so it has to fit 16 bits. The same goes for the
  // other overloads here that take a numeric resource id.
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
  // A null module makes Windows look among its own predefined bitmaps instead of the program's
  // resources.
  BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap))); }
  BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, LPCOLORMAP lpColorMap = nullptr, int nMapSize = 0);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  // Discardable bitmaps are treated as ordinary compatible ones, so the contents are not thrown
  // away and callers need no redraw path for that case.
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) { return CreateCompatibleBitmap(pDC, nWidth, nHeight); }
  operator HBITMAP() const { return (HBITMAP)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  int GetBitmap(BITMAP* pBitMap) { return ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap); }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits); }
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits); }
  // Stores a size in units of 0.1 mm as a note on the bitmap. It does not change the pixels or the
  // width and height that GetBitmap reports. The previous size is returned, and the zero start
  // value makes that 0 by 0 when the call fails.
  CSize SetBitmapDimension(int nWidth, int nHeight) {
    SIZE s = {0, 0};
    ::SetBitmapDimensionEx((HBITMAP)m_hObject, nWidth, nHeight, &s);
    return s;
  }
  CSize GetBitmapDimension() const {
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return s;
  }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* PASCAL FromHandle(HPALETTE hPalette) { return (CPalette*)CGdiObject::FromHandle(hPalette); }
  CPalette() {}
  BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
  BOOL CreateHalftonePalette(CDC* pDC);
  operator HPALETTE() const { return (HPALETTE)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  // For a palette, GetObjectA writes just a WORD with the number of entries. The variable starts
  // at 0, so a missing or invalid handle reports an empty palette.
  int GetEntryCount() { WORD n = 0; ::GetObjectA(m_hObject, sizeof(WORD), &n); return n; }
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
  }
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
    return ::SetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
  }
  UINT GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, crColor); }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* PASCAL FromHandle(HRGN hRgn) { return (CRgn*)CGdiObject::FromHandle(hRgn); }
  CRgn() {}
  operator HRGN() const { return (HRGN)(AfxIsNullThis_(this) ? nullptr : m_hObject); }
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
  // This object receives the result and must already hold a region, because CombineRgn replaces
  // the contents of an existing handle. Creating an empty one with CreateRectRgn(0, 0, 0, 0) is
  // enough. pRgn2 may be null for RGN_COPY, which does not use it. The result is the region type,
  // with ERROR (0) for failure and NULLREGION (1) for a valid empty region.
  int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgn1->GetSafeHandle(), (HRGN)pRgn2->GetSafeHandle(), nCombineMode);
  }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
};

// ---------------------------------------------------------------------------------------------
// Device contexts: m_hDC receives output, m_hAttribDC answers queries (both the same except
// in print preview); m_bPrinting marks a printer context.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  HDC m_hDC;
  // Answers the queries for the mapping mode, colours and text sizes. When it differs from m_hDC,
  // a setting has to reach both contexts, or the sizes measured here no longer fit the output
  // drawn there. ReleaseAttribDC leaves it null, and the queries fail until it is set again.
  HDC m_hAttribDC;
  BOOL m_bPrinting;

  CDC();
  ~CDC() override;
  operator HDC() const { return AfxIsNullThis_(this) ? nullptr : m_hDC; }
  HDC GetSafeHdc() const { return AfxIsNullThis_(this) ? nullptr : m_hDC; }
  static CDC* PASCAL FromHandle(HDC hDC);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HDC hDC);
  HDC Detach();
  // This and the three functions below assign just the one handle. They neither release the old
  // context nor take ownership of the new one, which remains the caller's task. They are virtual
  // so that a preview context can react to the change.
  virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
  virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }
  BOOL IsPrinting() const { return m_bPrinting; }
  CWnd* GetWindow() const;

  BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData) {
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
  }
  // An information context answers queries about a device more cheaply than a full one, but it
  // cannot be drawn on.
  BOOL CreateIC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData) {
    return Attach(::CreateICA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
  }
  // A null pDC gives a memory context compatible with the screen. A new memory context holds a
  // monochrome bitmap of 1 by 1 pixel, so select a bitmap of the wanted size before drawing. Take
  // that bitmap from the target context: one made compatible with the fresh memory context would
  // be monochrome.
  BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
  BOOL DeleteDC();
  // Returns the number of the saved state, or 0 on failure. RestoreDC takes that number, or a
  // negative one counted back from the newest state, so -1 undoes the last SaveDC. Restoring an
  // older state discards the ones saved after it.
  int SaveDC() { return ::SaveDC(m_hDC); }
  virtual BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

  // Selection.
  CPen* SelectObject(CPen* pPen);
  // Returns the object selected before. Keep it and select it back before the new one is
  // destroyed. The returned pointer can be a temporary wrapper, so use it within the same message.
  CBrush* SelectObject(CBrush* pBrush);
  virtual CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  // Selecting a region differs from the other kinds: GDI copies it as the clipping region and
  // returns its type as a number, not the previous object. The region may therefore be destroyed
  // straight after, and the result must not be selected back.
  int SelectObject(CRgn* pRgn) { return (int)(INT_PTR)::SelectObject(m_hDC, pRgn->GetSafeHandle()); }
  CGdiObject* SelectObject(CGdiObject* pObject);
  HGDIOBJ SelectObject(HGDIOBJ hObject);
  virtual CGdiObject* SelectStockObject(int nIndex);
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

  // Colours and modes.
  COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
  // GetBkColor reads from m_hAttribDC while drawing uses m_hDC, so a colour has to reach both
  // contexts when they differ. SetROP2 and SetStretchBltMode just affect output and so use m_hDC
  // alone.
  virtual COLORREF SetBkColor(COLORREF crColor);
  int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
  int SetBkMode(int nBkMode);
  COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
  virtual COLORREF SetTextColor(COLORREF crColor);
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
  int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
  virtual int SetMapMode(int nMapMode);
  CPoint GetWindowOrg() const { POINT p; ::GetWindowOrgEx(m_hAttribDC, &p); return p; }
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint GetViewportOrg() const { POINT p; ::GetViewportOrgEx(m_hAttribDC, &p); return p; }
  virtual CPoint SetViewportOrg(int x, int y);
  // Forwards to the virtual form with two coordinates. A derived class overrides that one and
  // catches both ways of calling. An override hides this overload by name, so bring it back with a
  // using declaration where it is needed.
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  CSize GetWindowExt() const { SIZE s; ::GetWindowExtEx(m_hAttribDC, &s); return s; }
  virtual CSize SetWindowExt(int cx, int cy);
  CSize GetViewportExt() const { SIZE s; ::GetViewportExtEx(m_hAttribDC, &s); return s; }
  virtual CSize SetViewportExt(int cx, int cy);
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
  // Treats the rectangle as two points, top left and bottom right, which lie next to each other in
  // a RECT. In a mapping mode whose y axis points up, the result has top greater than bottom, so
  // normalise it before using it as an ordinary rectangle.
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, (LPPOINT)lpRect, 2); }
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, (LPPOINT)lpRect, 2); }

  // Clipping.
  virtual int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  // Clipping can just shrink here: the new area is the overlap of the old one and the rectangle.
  // To widen it again, restore a state saved with SaveDC or call SelectClipRgn with a null region.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  // A null pRgn becomes a null handle, which removes the clipping region. GDI works on a copy, so
  // the region object may go away afterwards. Its coordinates are device units, unlike those of
  // IntersectClipRect, which are logical.
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, (HRGN)pRgn->GetSafeHandle()); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

  // Drawing.
  CPoint MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // Draws from the current position up to, but not including, the end point, and moves the
  // position there. A closed outline made of successive lines has no gaps, while a single line
  // lacks its last pixel.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
  // Covers the left and top edges but not the right and bottom ones, so rectangles that share an
  // edge meet without overlap. With right - left equal to 10, ten columns are filled in MM_TEXT.
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle()); }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle()); }
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  // Takes a position and a size, where the other form takes edges. For example, 10, 10, 20, 5
  // describes the rectangle from (10, 10) to (30, 15).
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) { return ::DrawFrameControl(m_hDC, lpRect, nType, nState); }
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
  // The bitmap handle travels in the data argument, and DST_BITMAP is added so that Windows reads
  // it as one. The caller supplies just the state flags. hBrush has an effect with DSS_MONO.
  BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr) {
    return ::DrawStateA(m_hDC, hBrush, nullptr, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_BITMAP);
  }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
  // The source may be null for raster operations that read no source, such as BLACKNESS or
  // PATCOPY. Otherwise source and target can be the same context, since BitBlt copes with
  // overlapping areas.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
  }

  // Text.
  virtual BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
  // Passes the stored length, so the text is drawn to its full length, and goes through the
  // virtual form, where a preview context can adapt it.
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
  virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths) {
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  // An nCount of -1 means that the text ends at its null character. With DT_CALCRECT nothing is
  // drawn and lpRect is changed to the size needed, so it must be writable and must not be a
  // rectangle that is still wanted.
  virtual int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText((LPCSTR)str, str.GetLength(), lpRect, nFormat); }
  // Measures with the attribute context, which in preview stands for the printer, so line breaks
  // come out as on paper. GetOutputTextExtent measures with the context that is drawn on. Mixing
  // the two in one layout gives drifting positions as soon as the contexts differ. A failed call
  // gives 0 by 0.
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const {
    SIZE s = {0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &s);
    return s;
  }
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
  CSize GetOutputTextExtent(LPCSTR lpszString, int nCount) const {
    SIZE s = {0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return s;
  }
  CSize GetOutputTextExtent(const CString& str) const { return GetOutputTextExtent(str, str.GetLength()); }
  BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }
  BOOL GetOutputTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  int GetTextFace(int nCount, LPSTR lpszFacename) const { return ::GetTextFaceA(m_hAttribDC, nCount, lpszFacename); }
  // With a null lpfnOutput, lpData is taken as the string itself, and nCount may then be 0 to have
  // its length computed. With a callback, lpData is just handed on to it.
  BOOL GrayString(CBrush* pBrush, GRAYSTRINGPROC lpfnOutput, LPARAM lpData, int nCount, int x, int y, int nWidth,
                  int nHeight) {
    return ::GrayStringA(m_hDC, (HBRUSH)pBrush->GetSafeHandle(), lpfnOutput, lpData, nCount, x, y, nWidth, nHeight);
  }

  // Printing.  An enhanced-metafile context stands for a printer here (a print run into a
  // file the caller reads): the document and page brackets are recorded in it as comments
  // "AFXPRINT StartDoc <name>", "AFXPRINT StartPage", "AFXPRINT EndPage", "AFXPRINT EndDoc"
  // and "AFXPRINT AbortDoc", and they succeed.
  int StartDoc(LPDOCINFOA lpDocInfo);
  int StartDoc(LPCSTR lpszDocName);
  // The order for a print run is StartDoc, then StartPage and EndPage around each page, then
  // EndDoc. After a failure call AbortDoc instead of EndDoc. The GDI calls return a value of 0 or
  // less on failure, so test with <= 0 and not for FALSE alone.
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  // Install the procedure before StartDoc. GDI calls it during the job, and its return value of
  // FALSE cancels printing, so it has to pump messages for a cancel button to work.
  int SetAbortProc(BOOL(CALLBACK* lpfn)(HDC, int)) { return ::SetAbortProc(m_hDC, lpfn); }
  int Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData) {
    return ::Escape(m_hDC, nEscape, nCount, lpszInData, lpOutData);
  }
};

// The drawing context for a WM_PAINT handler. Its scope brackets BeginPaint and EndPaint, and that
// validates the update region. Create it even when there is nothing to draw: while the region
// stays invalid, Windows keeps sending WM_PAINT. Outside WM_PAINT use CClientDC.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // Filled when painting begins and needed again to end it, so do not alter it. Its rcPaint gives
  // the area to be redrawn, which can spare work in a large window.
  PAINTSTRUCT m_ps;

 protected:
  // Kept so that the destructor can give the context back to its own window.
  HWND m_hWnd;
};

// A context for the client area outside WM_PAINT, given back by the destructor. It does not
// validate anything, so using it in place of CPaintDC leaves the paint request pending.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

// Covers the whole window including its frame and caption. The origin is the top left corner of
// the window, not of the client area, so client coordinates have to be shifted before use.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};

// ---------------------------------------------------------------------------------------------
// Menus.
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  HMENU m_hMenu;
  CMenu() : m_hMenu(nullptr) {}
  // Destroys the menu with the object. A local CMenu that was handed to a window with SetMenu or
  // added as a popup must be detached first, or that window is left with a dead handle.
  ~CMenu() override { DestroyMenu(); }
  operator HMENU() const { return AfxIsNullThis_(this) ? nullptr : m_hMenu; }
  HMENU GetSafeHmenu() const { return AfxIsNullThis_(this) ? nullptr : m_hMenu; }
  static CMenu* PASCAL FromHandle(HMENU hMenu);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(LPCSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
  BOOL LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirectA(lpMenuTemplate)); }
  BOOL DestroyMenu();
  // Destroys a submenu that hangs on the item. RemoveMenu just takes the item out and leaves the
  // submenu alive, so keep its handle beforehand in order to reuse or destroy it.
  BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
  BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
  // nIDNewItem is pointer-sized because with MF_POPUP it carries the handle of the submenu instead
  // of a command id. That submenu then belongs to this menu and is destroyed along with it.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr) {
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
  }
  // The bitmap's handle takes the place of the text pointer, and MF_BITMAP tells Windows so. The
  // menu refers to the bitmap without copying it, so it has to stay alive as long as the item
  // does.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::AppendMenuA(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, (LPCSTR)pBmp->GetSafeHandle());
  }
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr) {
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr) {
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  // Returns the previous state, or (UINT)-1 when the item does not exist. nCheck has to carry
  // MF_BYPOSITION if the first argument is an index, because by default it is a command id.
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
  }
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
  // Note the order of the arguments: flags come first here, while Win32 takes them last.
  UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }
  UINT GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
  // Gives (UINT)-1 for an item that opens a submenu and 0 for a separator, so filter both values
  // before using the result as a command.
  UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
  UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
  int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
  }
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  // The caller must set cbSize and fMask in the structure first, as nothing is filled in here. To
  // read text, dwTypeData and cch have to describe a buffer too.
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFOA lpMenuItemInfo, BOOL fByPos = FALSE) {
    return ::GetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
  }
  // The result is a wrapper found by handle, null when the item has no submenu. The submenu
  // belongs to the parent menu, so do not destroy it through this pointer.
  CMenu* GetSubMenu(int nPos) const { return CMenu::FromHandle(::GetSubMenu(m_hMenu, nPos)); }
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  // Either bitmap may be null, which leaves that state with the default mark or none. The menu
  // does not take the bitmaps over: keep them alive while it uses them and delete them afterwards.
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, (HBITMAP)pBmpUnchecked->GetSafeHandle(),
                                (HBITMAP)pBmpChecked->GetSafeHandle());
  }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
};

// ---------------------------------------------------------------------------------------------
// Windows.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  HWND m_hWnd;
  // The four constants carry special handle values for the z-order argument of SetWindowPos and no
  // real window. They are made by the private constructor at the end of the class. Do not call
  // other window functions on them.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  CWnd();
  ~CWnd() override;
  operator HWND() const { return AfxIsNullThis_(this) ? nullptr : m_hWnd; }
  HWND GetSafeHwnd() const { return AfxIsNullThis_(this) ? nullptr : m_hWnd; }
  // Compares handles and not objects, so a permanent object and a temporary wrapper of the same
  // window count as equal.
  BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  // Handle maps: the permanent object of a window, or a temporary one (deleted at idle).
  static CWnd* PASCAL FromHandle(HWND hWnd);
  // Finds the permanent object and does not make a temporary one. Use it to ask whether a window
  // has a C++ object of its own, for instance before a cast to a derived class.
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  static void PASCAL DeleteTempMap();
  // Ties the object to an existing window in the handle map. Messages of that window still go to
  // its old procedure. SubclassWindow is the call that redirects them as well. Detach before the
  // object dies if the window is to live on.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Routes the window's messages through this object (the original procedure is kept as the
  // one DefWindowProc calls).
  BOOL SubclassWindow(HWND hWnd);
  // Finds the control with this id in pParent and subclasses it. Calling it on an object that
  // already has a window is an error, so it belongs in the first initialisation of a dialog.
  // DDX_Control serves the same purpose within a data exchange.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  virtual void PreSubclassWindow() {}

  // Creation.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  // nIDorHMenu depends on the style: for a child window it is the control id cast to a handle,
  // otherwise a menu. The form with a RECT takes edges, so a rectangle from (10, 20) to (110, 70)
  // means 100 by 50 at (10, 20).
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // The last chance to change styles, class name or size before the window exists. A return of
  // FALSE stops the creation. An override should call its base class, which fills in what that
  // class depends on.
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // Called after the window has gone, as the last use of the object by the message code. Classes
  // that delete themselves do it here, as CView and CFrameWnd do through their overrides, so their
  // objects must come from new and not from the stack.
  virtual void PostNcDestroy() {}

  // Styles.
  DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE); }
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
  }
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
  }
  // The static form works on a bare handle, so a window without a C++ object can be changed too.
  // The member form hands its own handle to it.
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  // Returns before the message is handled. A pointer in the parameters must therefore stay valid
  // until then, so do not post the address of a local variable.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  // With bDeep the message also goes to the children of children. bOnlyPerm restricts it to
  // windows that have a permanent object. The static form does the same from a bare handle.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                              BOOL bOnlyPerm);
  // Passes the message being handled to DefWindowProc with its original parameters. Changing a
  // handler's arguments therefore has no effect on it: call DefWindowProc directly to pass other
  // values.
  LRESULT Default();
  // The virtual entry for a window's messages. OnWndMsg searches the message map first, and a
  // message that it leaves unhandled goes to DefWindowProc. An override sees messages before their
  // handlers, and must return the result of the base call for those it does not take.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The low word of wParam is the command id, the high word the notification code, and lParam the
  // control's window, or 0 for menus and accelerators. From here the command goes on to OnCmdMsg.
  // Returning TRUE ends the processing.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Offers a notification that was sent to the parent to the control itself. TRUE means that the
  // control has dealt with it and the parent's own handling is skipped. The standard controls
  // override this to reach their DrawItem and similar members.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
  // Sees a queued message before it is translated and dispatched, and returns TRUE to consume it.
  // Sent messages do not pass here, because they do not go through the queue.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Walks from the window of the message up through its parents to hWndStop, asking
  // PreTranslateMessage on the way. The innermost window is asked first, so a control can take a
  // key before its dialog does.
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  // Text of the message being handled (the one Default passes on).
  static const MSG* PASCAL GetCurrentMessage();

  // Window text, size and position.
  void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  // nMaxCount counts the closing null character, and longer text is cut. A buffer for the whole
  // text needs GetWindowTextLength() + 1 characters.
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount); }
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  // The window keeps the handle without owning the font. The CFont must live as long as the window
  // uses it, so it is usually a member and not a local variable. A null pFont goes back to the
  // system font.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE) { SendMessage(WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw); }
  CFont* GetFont() const { return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
  }
  // A null pWndInsertAfter becomes handle 0, which is HWND_TOP. To leave the z-order alone, pass
  // SWP_NOZORDER and not just a null pointer.
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
  }
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    // Windows refuses the call unless length is set. SetWindowPlacement does not set it, so a
    // structure filled by hand needs the same assignment from the caller.
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
  }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount);
  }
  // Maps the rectangle as two points in one call. With a count of 2, Windows can swap left and
  // right between mirrored windows, which mapping the corners separately would miss. A null pwndTo
  // means screen coordinates.
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), (LPPOINT)lpRect, 2); }
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // State.
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  // Returns whether the window was visible before, not whether the call worked.
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // Returns nonzero if the window was disabled before the call. A nested caller can use that to
  // put the old state back instead of enabling the window in any case.
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
  static CWnd* PASCAL GetActiveWindow() { return CWnd::FromHandle(::GetActiveWindow()); }
  CWnd* SetActiveWindow() { return CWnd::FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* PASCAL GetForegroundWindow() { return CWnd::FromHandle(::GetForegroundWindow()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  static CWnd* PASCAL GetCapture() { return CWnd::FromHandle(::GetCapture()); }
  CWnd* SetCapture() { return CWnd::FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* PASCAL GetFocus() { return CWnd::FromHandle(::GetFocus()); }
  CWnd* SetFocus() { return CWnd::FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* PASCAL GetDesktopWindow() { return CWnd::FromHandle(::GetDesktopWindow()); }
  static CWnd* PASCAL FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
    return CWnd::FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
  }
  BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
  // TRUE and FALSE match ICON_BIG (1) and ICON_SMALL (0), so the flag goes straight into the
  // message. The previous icon is returned and not destroyed.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) { return (HICON)SendMessage(WM_SETICON, bBigIcon, (LPARAM)hIcon); }
  HICON GetIcon(BOOL bBigIcon) const { return (HICON)SendMessage(WM_GETICON, bBigIcon, 0); }
  void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
  BOOL SetWindowContextHelpId(DWORD dw) { return ::SetWindowContextHelpId(m_hWnd, dw); }

  // Relatives.
  CWnd* GetParent() const { return CWnd::FromHandle(::GetParent(m_hWnd)); }
  // A null pWndNewParent makes the desktop the parent. Windows does not adjust WS_CHILD and
  // WS_POPUP by itself, so change the style to suit the new role.
  CWnd* SetParent(CWnd* pWndNewParent) { return CWnd::FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
  // Asks Windows for the owner and does not look at m_hWndOwner. Child windows have a parent but
  // no owner, so they give null here. GetTopLevelOwner and GetParentOwner cover other cases.
  CWnd* GetOwner() const { return CWnd::FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  CWnd* GetTopWindow() const { return CWnd::FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetWindow(UINT nCmd) const { return CWnd::FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return CWnd::FromHandle(::GetWindow(m_hWnd, nFlag)); }
  CWnd* GetLastActivePopup() const { return CWnd::FromHandle(::GetLastActivePopup(m_hWnd)); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;
  class CFrameWnd* GetParentFrame() const;
  class CFrameWnd* GetTopLevelFrame() const;
  // Searches direct children only. The pointer may be a temporary wrapper of plain CWnd type, so a
  // cast to CEdit* gives its inline message helpers but no overridden behaviour. For controls
  // nested deeper use GetDescendantWindow.
  CWnd* GetDlgItem(int nID) const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, nID)); }
  // A child with the id, else the first descendant with it (depth first).
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  // Gives the bare handle without making a wrapper object, which is enough when the control is
  // just passed on to Win32.
  void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
  }
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return CWnd::FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
  }
  CWnd* ChildWindowFromPoint(POINT point) const { return CWnd::FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
  CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const {
    return CWnd::FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags));
  }
  static CWnd* PASCAL WindowFromPoint(POINT point) { return CWnd::FromHandle(::WindowFromPoint(point)); }
  static CWnd* PASCAL GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);

  // Dialog items.
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
  // A result of 0 can mean the number 0 or text that is not a number. Pass lpTrans to tell them
  // apart: it is set to FALSE when the conversion fails.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
  }
  void SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const { return (int)::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount); }
  int GetDlgItemText(int nID, CString& rString) const;
  void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
  UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
  }
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
  }

  // Painting.
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  // Must be matched by ReleaseDC on the same window, as must GetDC. CWindowDC and CClientDC do
  // that in their destructors and are easier to get right when a function has several exits.
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  int ReleaseDC(CDC* pDC);
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
  void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  // While redrawing is off, changes to the window are not painted, which avoids flicker when a
  // list is filled. Switching it on again does not repaint by itself, so follow it with
  // Invalidate.
  void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE) { ::InvalidateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle(), bErase); }
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  // A given region takes precedence over the rectangle, and without both the whole client area is
  // redrawn. The default flags repaint at once, before the call returns, while Invalidate waits
  // for the next WM_PAINT.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)prgnUpdate->GetSafeHandle(), flags);
  }
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
  }
  int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
  }
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  // The caller has to set cbSize and fMask in the structure. Leaving a field out of fMask keeps
  // its old value, so a position can be changed without touching the range.
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  }
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }

  // Timers, menus, clipboard.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  // Removes the timer, but a WM_TIMER already in the queue is still delivered. OnTimer should
  // therefore tolerate one more call.
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
  // A null pMenu removes the menu bar. The menu that was there before is not destroyed by Windows
  // and remains the caller's to clean up.
  BOOL SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  // With bRevert TRUE the menu goes back to its default and the result is null. Use FALSE to get a
  // copy that can be changed.
  CMenu* GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
  BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // Dialog data and command states.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // One function describes both directions: m_bSaveAndValidate in pDX says whether data moves from
  // the controls to the variables or back. Overrides list DDX and DDV calls and call the base
  // class first. Run it through UpdateData and not directly, since that sets up pDX.
  virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
  // Runs the update handlers of every child control with pTarget as command target; with
  // bDisableIfNoHndler, push buttons that have no command handler are disabled (edits,
  // lists, combos, check boxes, radio buttons and group boxes are left alone).
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  BOOL ExecuteDlgInit(LPCSTR lpszResourceName);
  BOOL ExecuteDlgInit(LPVOID lpResource);

  // Modal loops.
  virtual int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  // Asks the loop to stop and leaves nResult as the value that RunModalLoop returns. The loop ends
  // when control gets back to it, so the code after this call still runs and the window still
  // exists.
  virtual void EndModalLoop(int nResult);

  // Tool tips: with tool tips enabled, WM_NOTIFY TTN_NEEDTEXT asks OnToolHitTest's tools.
  BOOL EnableToolTips(BOOL bEnable = TRUE);
  // Returns the id of the tool under the point, or -1 when there is none. An override fills pTI so
  // that the tip control knows the tool's area and text.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const;
  void FilterToolTipMessage(MSG* pMsg);
  static void PASCAL CancelToolTips(BOOL bKeys = FALSE);

  // Hands a notification to this control, which can take it in OnChildNotify or, as a reflected
  // message, in its own map. A FALSE result returns the message to the parent's normal handling.
  BOOL SendChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Lets DefWindowProc and the subclassing code reach the slot with the underlying procedure. The
  // default is the slot in the object. Being virtual, it lets a class share a slot of its own
  // among its instances.
  virtual WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

  // Handlers with the class library's default behaviour (each ends in Default unless said).
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  // WM_NCDESTROY is the last message of a window, so this handler is where the link between object
  // and handle ends. An override must call the base class, and after that call the object may
  // already have been deleted.
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  // Returning TRUE says that the background is painted and keeps Windows from erasing it. A window
  // that fills its whole area in OnPaint can do just that to avoid flicker.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnMoving(UINT nSide, LPRECT lpRect);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnEnterSizeMove();
  afx_msg void OnExitSizeMove();
  afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
  afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // Unlike the other mouse messages here, this one gives pt in screen coordinates, so convert it
  // with ScreenToClient. zDelta comes in multiples or fractions of WHEEL_DELTA (120). Add up small
  // steps instead of dividing each one, or a fine wheel does not move anything.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  // The position is in screen coordinates, and (-1, -1) when the menu was asked for with the
  // keyboard. Choose a place near the selection in that case.
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  // Windows uses the four low bits of nID itself. Compare (nID & 0xFFF0) with the SC_ values, or a
  // command started with the mouse can be missed.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  // The brush returned is used after the handler has ended and is not deleted by the caller. Keep
  // it in a member: creating one per call leaks a handle with each repaint.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);  // reflects to the control first
  afx_msg HCURSOR OnQueryDragIcon();
  // pScrollBar is null when the message comes from the window's own scroll bar. While the thumb is
  // dragged, nPos is limited to 16 bits, so read nTrackPos with GetScrollInfo when the range
  // exceeds 65535.
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);  // reflects
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);  // reflects
  // The answer tells the list box what to do: -1 asks for its default action, -2 says that the key
  // has been dealt with, and 0 or more gives an item on which to do the default action.
  afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);     // reflects
  afx_msg int OnCharToItem(UINT nKey, CListBox* pListBox, UINT nIndex);     // reflects
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);          // reflects
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);  // reflects
  afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);   // reflects
  afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);     // reflects
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  // DefWindowProc creates WM_SIZE and WM_MOVE out of this message. A handler that does not pass it
  // on also stops OnSize and OnMove from being called.
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnCancelMode();
  afx_msg void OnSysColorChange();
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);

 public:
  // Filled when the window is created through this object or subclassed. Replacing it while
  // messages are running sends the rest of the default processing to another procedure.
  WNDPROC m_pfnSuper;  // the procedure under ours (DefWindowProc passes messages to it)
  UINT m_nFlags;
  // Carries the argument of EndModalLoop to the return value of RunModalLoop. It has a meaning
  // just after the loop has ended.
  int m_nModalResult;
  HWND m_hWndOwner;

 protected:
  BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  // Written out instead of using DECLARE_MESSAGE_MAP, which would leave the access at private for
  // the declarations that follow.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class CWinThread;

 private:
  // Stores a special value as the handle, for wndTop and its companions. It is private so that
  // other code uses Attach or FromHandle, which keep the handle maps right.
  CWnd(HWND hWnd);  // for the z-order constants
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// The next window created on this thread is attached to pWnd (through a CBT hook) so its
// first messages (WM_NCCREATE, WM_CREATE, WM_INITDIALOG) reach the object.
void AfxHookWindowCreate(CWnd* pWnd);
// Ends what AfxHookWindowCreate began. Call it after the creation call whether that worked or not:
// if the hook stayed in place after a failure, it would catch the next, unrelated window of the
// thread.
BOOL AfxUnhookWindowCreate();
// Returns a class name to be passed to Create or CreateEx. A background brush given here is used
// by windows of that class for as long as the class exists, so it must not be deleted early.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass);

// ---------------------------------------------------------------------------------------------
// Data exchange.  A failed check shows its message, puts the focus back on the offending
// control and marks the exchange failed: the remaining exchanges of DoDataExchange do
// nothing and UpdateData answers FALSE.  No exception leaves the library.
class CDataExchange {
 public:
  // TRUE moves data from the controls into the variables and checks it, FALSE fills the controls
  // from the variables. UpdateData has the same meaning for its argument.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control of the latest exchange, noted by PrepareCtrl and PrepareEditCtrl. Fail uses it for
  // the focus, so a DDV check must follow the DDX call for the same control directly. With another
  // DDX between them, the focus would land on the wrong control.
  HWND m_hWndLastControl;
  // Tells Fail that the control is an edit field, so that its text can be selected for retyping
  // along with setting the focus.
  BOOL m_bEditLastControl;
  // Takes the place of an exception: after a failure the functions below look at it and return
  // early. Code of its own in a DoDataExchange still runs, so it has to test this flag before it
  // trusts the values read.
  BOOL m_bFailed;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  void Fail();
};

// Ties rControl to the control in the dialog by subclassing it, which has to happen once. Later
// exchanges find the window in place. List it before other code of the same exchange that uses
// rControl.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// The form for a plain character buffer. nMaxLen has to match the size of that buffer, since the
// function cannot find it out from the pointer.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC names the first button of a group, which needs WS_GROUP, as does the control after the last
// button. The value is the position in the group and not an id: 0 for the first button, 2 for the
// third, -1 for no button checked. Inserting a button shifts the numbers after it.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// Needs an item equal to the whole string, where DDX_LBString accepts one that begins with it.
// With the items "Page 10" and "Page 1", looking for "Page 1" by prefix can stop at "Page 10". The
// comparison ignores case in both.
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
// The limits belong to the permitted range, so 1 to 10 accepts both 1 and 10. The check protects
// data coming from the user and therefore matters when values are saved from the controls.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);

// ---------------------------------------------------------------------------------------------
// Dialogs.
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless.
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Builds the dialog from a template in memory instead of a named resource. lpDialogInit points
  // to initial data for the controls, such as the entries of combo boxes, in the form that
  // ExecuteDlgInit reads.
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
  virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
  // Modal: from the template named at construction or by InitModalIndirect.
  BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
  BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
  // Disables the parent, runs the modal loop and returns the value given to EndDialog. The window
  // is gone when it returns, so read results from member variables and not from controls. A dialog
  // that could not be created gives a value of its own, so compare with IDOK and not with "not
  // IDCANCEL".
  virtual INT_PTR DoModal();
  // Ends a modal dialog with the given result. The window stays until the loop has noticed, so the
  // calling handler can finish normally. A modeless dialog is closed with DestroyWindow instead.
  void EndDialog(int nResult);

  // Converts dialog units to pixels for this dialog's font. Four horizontal units make one average
  // character width and eight vertical units one character height. With a font of 6 by 13 pixels,
  // 40 by 16 units become 60 by 26 pixels.
  void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  // The last argument of 1 says that wParam is a window handle. With 0, as in NextDlgCtrl and
  // PrevDlgCtrl, wParam just gives the direction. Going through the dialog also keeps the default
  // button's frame right, which a bare SetFocus does not.
  void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1); }
  void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
  // The low word is the id, and the high word is DC_HASDEFID when a default button exists. Take
  // LOWORD before comparing with a control id.
  DWORD GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
  void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

  // Return TRUE to let Windows put the focus on the first control, and FALSE after setting it to
  // another one. Call the base class first: it runs the first data exchange, and before that the
  // members tied by DDX_Control have no window.
  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont) { (void)pFont; }
  // The defaults of OnOK and OnCancel end a modal dialog. A modeless dialog must override both and
  // destroy its window, since the default would just hide it and leave the object behind.
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  virtual BOOL CheckAutoCenter();
  BOOL CreateDlgIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);

  // A name or a numeric id packed into a pointer, so do not print or measure it as a string
  // without testing it with IS_INTRESOURCE first.
  LPCSTR m_lpszTemplateName;
  HGLOBAL m_hDialogTemplate;
  LPCDLGTEMPLATEA m_lpDialogTemplate;
  void* m_lpDialogInit;
  CWnd* m_pParentWnd;
  HWND m_hWndTop;
  UINT m_nIDHelp;

 protected:
  // PreModal and PostModal bracket a modal run: the first finds the owner window and the second
  // undoes its preparations. Code that overrides DoModal has to call both, or the top window can
  // stay disabled.
  virtual HWND PreModal();
  virtual void PostModal();
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  afx_msg LRESULT HandleSetFont(WPARAM, LPARAM);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Standard controls.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  CStatic() {}
  // The default id 0xffff is IDC_STATIC (-1) cut to 16 bits. It marks a control that is not looked
  // up later, so give a real id to text that changes.
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
  HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon, 0); }
  HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON, 0, 0); }
  // Returns the bitmap shown before, which the caller deletes if it made it. The control does not
  // own the new one, so keep that alive while it is displayed.
  HBITMAP SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0); }
  HCURSOR SetCursor(HCURSOR hCursor) { return (HCURSOR)SendMessage(STM_SETIMAGE, IMAGE_CURSOR, (LPARAM)hCursor); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  CButton() {}
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
  void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
  int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, nCheck); }
  // The low 16 bits of a window style belong to the window class, here the BS_ values. The upper
  // half holds general bits such as WS_VISIBLE.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xffff; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
  HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
  HICON GetIcon() const { return (HICON)SendMessage(BM_GETIMAGE, IMAGE_ICON, 0); }
  HBITMAP SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Called for a button with BS_OWNERDRAW by way of OnChildNotify. This default draws nothing, so
  // such a button stays blank unless a derived class overrides it.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  CListBox() {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Like the other list calls it returns LB_ERR (-1) on failure, so test for a negative value
  // before using the result as an index or a count.
  int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
  int GetHorizontalExtent() const { return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
  void SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, cxExtent); }
  int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
  int SetTopIndex(int nIndex) { return (int)SendMessage(LB_SETTOPINDEX, nIndex); }
  // A failed call gives LB_ERR cast to an unsigned value, which looks the same as stored data of
  // -1. Check the index first if -1 can be real data.
  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, nIndex); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(LB_SETITEMDATA, nIndex, (LPARAM)dwItemData); }
  void* GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  int GetItemRect(int nIndex, LPRECT lpRect) const { return (int)SendMessage(LB_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  int GetSel(int nIndex) const { return (int)SendMessage(LB_GETSEL, nIndex); }
  // The buffer must hold GetTextLen(nIndex) + 1 characters, because the message carries no size.
  // The CString form avoids the question.
  int GetText(int nIndex, LPSTR lpszBuffer) const { return (int)SendMessage(LB_GETTEXT, nIndex, (LPARAM)lpszBuffer); }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return (int)SendMessage(LB_GETTEXTLEN, nIndex); }
  void SetColumnWidth(int cxWidth) { SendMessage(LB_SETCOLUMNWIDTH, cxWidth); }
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops) { return (BOOL)SendMessage(LB_SETTABSTOPS, nTabStops, (LPARAM)rgTabStops); }
  // In a list with rows of equal height the index has to be 0 and applies to the whole list. With
  // LBS_OWNERDRAWVARIABLE it names a single item.
  int SetItemHeight(int nIndex, UINT cyItemHeight) { return (int)SendMessage(LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)); }
  int GetItemHeight(int nIndex) const { return (int)SendMessage(LB_GETITEMHEIGHT, nIndex); }
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const { return (int)SendMessage(LB_FINDSTRINGEXACT, nIndexStart, (LPARAM)lpszFind); }
  int GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) { return (int)SendMessage(LB_SETCARETINDEX, nIndex, bScroll); }
  int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
  // An index of -1 clears the selection, and the message then returns LB_ERR although it worked.
  // It is meant for single-selection lists and sends no LBN_SELCHANGE, so call the code that
  // reacts to the choice yourself.
  int SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, nSelect); }
  // The message takes the flag first and the index second, the reverse of this function. It
  // applies to multiple-selection lists, where an index of -1 addresses all items.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return (int)SendMessage(LB_SETSEL, bSelect, nIndex); }
  int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
  int GetSelItems(int nMaxItems, LPINT rgIndex) const { return (int)SendMessage(LB_GETSELITEMS, nMaxItems, (LPARAM)rgIndex); }
  // Returns the index at which the string went in, which in a sorted list need not be the end. Use
  // that result for SetItemData instead of GetCount() - 1.
  int AddString(LPCSTR lpszItem) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)lpszItem); }
  int DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex); }
  // Puts the string at the given place even when the list has LBS_SORT, and at the end for an
  // index of -1. Mixing it with AddString in a sorted list can break the order.
  int InsertString(int nIndex, LPCSTR lpszItem) { return (int)SendMessage(LB_INSERTSTRING, nIndex, (LPARAM)lpszItem); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int Dir(UINT attr, LPCSTR lpszWildCard) { return (int)SendMessage(LB_DIR, attr, (LPARAM)lpszWildCard); }
  int FindString(int nStartAfter, LPCSTR lpszItem) const { return (int)SendMessage(LB_FINDSTRING, nStartAfter, (LPARAM)lpszItem); }
  int SelectString(int nStartAfter, LPCSTR lpszItem) { return (int)SendMessage(LB_SELECTSTRING, nStartAfter, (LPARAM)lpszItem); }
  // The answer packs two values: the low word is the nearest item and the high word is 1 when the
  // point lies outside the client area. So 0x00010005 means item 5, with the point outside. The
  // index is limited to 16 bits.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = (BOOL)HIWORD(r);
    return LOWORD(r);
  }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // Used for owner-drawn sorted lists that do not store strings. A negative, zero or positive
  // result orders two items. The default of 0 calls them equal, so the order is not defined until
  // it is overridden.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  // The -1 asks the list box to carry out its usual action for the key. CharToItem follows the
  // same convention.
  virtual int VKeyToItem(UINT nKey, UINT nIndex) { (void)nKey; (void)nIndex; return -1; }
  virtual int CharToItem(UINT nKey, UINT nIndex) { (void)nKey; (void)nIndex; return -1; }
};

// A list box whose items carry a check box (owner-drawn, fixed or variable height); a click
// on a check sends WM_COMMAND CLBN_CHKCHANGE to the parent.
#define CLBN_CHKCHANGE 40
// Keeps a check state and an enabled state beside each item. The OnLB handlers sit between the
// callers and the list box's own storage, so SetItemData and GetItemData go on working with the
// caller's value. Code that reads the items by another route than these messages would not see
// that value.
class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)
 public:
  CCheckListBox();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Just stores the value and does not repaint, so set it before the list is shown and filled. It
  // takes the styles of check boxes, such as BS_AUTOCHECKBOX or BS_AUTO3STATE.
  void SetCheckStyle(UINT nStyle) { m_nStyle = nStyle; }
  UINT GetCheckStyle() { return m_nStyle; }
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex);
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex);
  // Decides where in a row the check box goes. An override has to keep the box inside rectItem,
  // since both drawing and hit testing depend on its position.
  virtual CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox);
  // Paints the text area of a row (the check box is already drawn; the record's rectangle
  // is that area and its item data the caller's).
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  // Comes when an item goes away, which is the time to release what is stored with it. An override
  // has to leave the check data to this class.
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  // Covers a list that comes from a dialog template and is subclassed later, while PreCreateWindow
  // covers one made by Create. The template has to carry the owner-draw styles itself, because
  // they cannot be added to an existing list box.
  void PreSubclassWindow() override;

 protected:
  UINT m_nStyle;
  void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // Returns the item at a point and reports through bInCheck whether its check box was hit. A
  // click on the text must just select, and a click on the box must also change the state.
  int CheckFromPoint(CPoint point, BOOL& bInCheck);
  void SetSelectionCheck(int nCheck);
  int CalcMinimumItemHeight();
  void InvalidateCheck(int nIndex);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnLBAddString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLBInsertString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLBGetItemData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLBSetItemData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLBFindStringExact(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  CComboBox() {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
  int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
  int SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, nSelect); }
  DWORD GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
  BOOL LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, nMaxChars); }
  // Packs both positions into one value of two 16-bit halves. (0, -1) becomes 0xFFFF0000 and
  // selects the whole text, while a start of -1 removes the selection.
  BOOL SetEditSel(int nStartChar, int nEndChar) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)); }
  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, nIndex); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(CB_SETITEMDATA, nIndex, (LPARAM)dwItemData); }
  void* GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  int GetLBText(int nIndex, LPSTR lpszText) const { return (int)SendMessage(CB_GETLBTEXT, nIndex, (LPARAM)lpszText); }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return (int)SendMessage(CB_GETLBTEXTLEN, nIndex); }
  // An index of -1 sets the height of the selection field and 0 that of the rows in the list.
  // Single rows can differ with CBS_OWNERDRAWVARIABLE.
  int SetItemHeight(int nIndex, UINT cyItemHeight) { return (int)SendMessage(CB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)); }
  int GetItemHeight(int nIndex) const { return (int)SendMessage(CB_GETITEMHEIGHT, nIndex); }
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const { return (int)SendMessage(CB_FINDSTRINGEXACT, nIndexStart, (LPARAM)lpszFind); }
  int SetExtendedUI(BOOL bExtended = TRUE) { return (int)SendMessage(CB_SETEXTENDEDUI, bExtended); }
  BOOL GetExtendedUI() const { return (BOOL)SendMessage(CB_GETEXTENDEDUI); }
  // Gives the rectangle in screen coordinates and for the dropped-down state, even while the list
  // is closed.
  void GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect); }
  BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
  int SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth); }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
  int AddString(LPCSTR lpszString) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)lpszString); }
  int DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex); }
  int InsertString(int nIndex, LPCSTR lpszString) { return (int)SendMessage(CB_INSERTSTRING, nIndex, (LPARAM)lpszString); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int Dir(UINT attr, LPCSTR lpszWildCard) { return (int)SendMessage(CB_DIR, attr, (LPARAM)lpszWildCard); }
  int FindString(int nStartAfter, LPCSTR lpszString) const { return (int)SendMessage(CB_FINDSTRING, nStartAfter, (LPARAM)lpszString); }
  int SelectString(int nStartAfter, LPCSTR lpszString) { return (int)SendMessage(CB_SELECTSTRING, nStartAfter, (LPARAM)lpszString); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  CEdit() {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  void GetRect(LPRECT lpRect) const { SendMessage(EM_GETRECT, 0, (LPARAM)lpRect); }
  // Packs start and end into 16 bits each, so it is good for text up to 65535 characters. The form
  // with two references gets full 32-bit positions.
  DWORD GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
  void GetSel(int& nStartChar, int& nEndChar) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    nStartChar = (int)s;
    nEndChar = (int)e;
  }
  // EM_GETLINE reads the buffer's size from its first WORD, which the caller has to store there
  // before this call. The form with nMaxLength does it itself.
  int GetLine(int nIndex, LPSTR lpszBuffer) const { return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer); }
  int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
    // The size is written into the first two bytes of the buffer, so a smaller buffer is turned
    // away with 0. The copied line has no closing null character: with a buffer of 80, ask for at
    // most 79 and set buffer[result] = 0.
    if (nMaxLength < (int)sizeof(WORD)) return 0;
    *(WORD*)lpszBuffer = (WORD)nMaxLength;
    return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
  }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  BOOL FmtLines(BOOL bAddEOL) { return (BOOL)SendMessage(EM_FMTLINES, bAddEOL); }
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, nChars); }
  void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
  UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
  // The default of -1 means the line with the caret, or the start of the selection if there is
  // one. LineIndex also takes -1 for the caret's line.
  int LineFromChar(int nIndex = -1) const { return (int)SendMessage(EM_LINEFROMCHAR, nIndex); }
  int LineIndex(int nLine = -1) const { return (int)SendMessage(EM_LINEINDEX, nLine); }
  // The value reaches EM_LINELENGTH, which reads it as the index of a character in the line and
  // not as a line number. For line n, pass LineIndex(n).
  int LineLength(int nLine = -1) const { return (int)SendMessage(EM_LINELENGTH, nLine); }
  // The message takes the horizontal distance first, the reverse of this function. Both are
  // relative amounts, and negative values scroll back.
  void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, nChars, nLines); }
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) { SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText); }
  // The cast to BYTE stops sign extension, since a character such as 0xB7 would otherwise reach
  // the control as a large negative value. A value of 0 shows the text itself again.
  void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, (BYTE)ch); }
  void SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, (LPARAM)lpRect); }
  // Takes start and end packed as GetSel() returns them. The halves are read as unsigned numbers,
  // so 0xFFFF0000 selects from 0 to 65535. To reach the end of longer text, use the form with two
  // integers and an end of -1.
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
    SendMessage(EM_SETSEL, LOWORD(dwSelection), HIWORD(dwSelection));
    // EM_SETSEL moves the caret without scrolling to it. The second message brings it into view,
    // unless the caller asked to keep the visible part.
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
  }
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
    SendMessage(EM_SETSEL, nStartChar, nEndChar);
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
  }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, bReadOnly); }
  int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
  char GetPasswordChar() const { return (char)SendMessage(EM_GETPASSWORDCHAR); }
  void SetMargins(UINT nLeft, UINT nRight) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight)); }
  CPoint PosFromChar(UINT nChar) const { return CPoint((DWORD)SendMessage(EM_POSFROMCHAR, nChar)); }
  int CharFromPos(CPoint pt) const { return (int)SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
};

// Wraps a scroll bar that is a window of its own. The functions here hide those of CWnd with the
// same names and pass SB_CTL, so a call through a CWnd* addresses the window's built-in bars
// instead.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  CScrollBar() {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
  void ShowScrollBar(BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw); }
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    // Both fields are needed for the call to succeed, so the caller can pass a structure that is
    // not filled in. The fields selected by nMask are valid afterwards, the others keep what they
    // had.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
  }
};

// ---------------------------------------------------------------------------------------------
// Threads and the application.
class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  ~CWinThread() override;
  CWnd* m_pMainWnd;
  CWnd* m_pActiveWnd;
  // Says whether the object deletes itself when its thread ends. Set it to FALSE before reading
  // m_hThread or waiting on it, because otherwise the object may be gone by then.
  BOOL m_bAutoDelete;
  HANDLE m_hThread;
  DWORD m_nThreadID;
  // The message last taken from the queue by the thread's loop. A nested modal loop overwrites it,
  // so copy what is needed before opening a dialog.
  MSG m_msgCur;

  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  // Runs before the message loop, and FALSE means that the loop is not entered. That is the
  // default here, while CWinApp returns TRUE. A thread class with windows must override it and
  // return TRUE.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Takes one message, offers it to PreTranslateMessage and dispatches it if nobody consumed it.
  // It returns FALSE on WM_QUIT, which is how the loops learn that the program is ending.
  virtual BOOL PumpMessage();
  // Idle work: count 0 updates the main window's command states (WM_IDLEUPDATECMDUI), later
  // counts delete the temporary handle objects; returns TRUE while more idle work remains.
  virtual BOOL OnIdle(LONG lCount);
  // Decides whether a message should start another round of idle work. Mouse moves without a
  // change of position and caret blinking would otherwise update the command states again and
  // again.
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
  virtual LRESULT ProcessWndProcException(CObject*, const MSG*) { return 0; }
};

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

// Holds the result of parsing the command line, with defaults set by the constructor.
// ParseCommandLine fills it through ParseParam, and ProcessShellCommand acts on it. In between, a
// program can change m_nShellCommand, for example to FileNothing to start without a new document.
class CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo();
  ~CCommandLineInfo() override {}
  // Called by CWinApp::ParseCommandLine for each argument (the flag character '-' or '/'
  // removed), bLast set for the last one.
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash;
  BOOL m_bRunEmbedded;
  BOOL m_bRunAutomated;
  // FileNothing is -1 and the others count up from 0, so FileNew is 0. Do not test this field as a
  // truth value.
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 } m_nShellCommand;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  // ParseParam sends an argument to this function or to ParseParamNotFlag, depending on bFlag, and
  // ParseLast finishes the work after the last one. An override that handles its own switches
  // should pass the rest to the base class.
  void ParseParamFlag(const char* pszParam);
  void ParseParamNotFlag(const char* pszParam);
  void ParseLast(BOOL bLast);
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Strings owned by the application (allocated with malloc; callers that replace one free
  // the old value with free).
  LPCSTR m_pszAppName;
  // Decides where settings go: null means the ini file, otherwise the registry. Call
  // SetRegistryKey early in InitInstance, since values read before it come from the other place.
  LPCSTR m_pszRegistryKey;
  LPCSTR m_pszProfileName;
  LPCSTR m_pszExeName;
  LPCSTR m_pszHelpFilePath;
  HINSTANCE m_hInstance;
  HINSTANCE m_hPrevInstance;
  LPSTR m_lpCmdLine;
  int m_nCmdShow;
  UINT m_nNumPreviewPages;
  // The depth of nested wait-cursor sections. The cursor saved in m_hcurWaitCursorRestore can come
  // back when the count returns to 0.
  int m_nWaitCursorCount;
  HCURSOR m_hcurWaitCursorRestore;
  DWORD m_dwPromptContext;

  virtual BOOL InitApplication() { return TRUE; }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  // Shows a message box for AfxMessageBox; a test seam (tests override it to answer boxes).
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  virtual void DoWaitCursor(int nCode);  // 1 begin, -1 end, 0 restore
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

  // Registry settings: HKEY_CURRENT_USER\Software\<key>\<profile>\<section>; without a
  // registry key, the ini file named by m_pszProfileName.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCSTR lpszSection);
  // nDefault comes back when the entry is missing, so a stored value equal to it cannot be told
  // from no value.
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  // Binary values: *ppData is allocated with new[] (the caller deletes it).
  BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  // Looks in the module that AfxGetResourceHandle names. LoadStandardCursor passes a null module
  // instead and finds the system's cursors, such as IDC_ARROW. The icon functions below are split
  // in the same way.
  HCURSOR LoadCursor(LPCSTR lpszResourceName) const { return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName); }
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
  HCURSOR LoadOEMCursor(UINT nIDCursor) const { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(nIDCursor)); }
  HICON LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName); }
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
  HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
  HICON LoadOEMIcon(UINT nIDIcon) const { return ::LoadIconA(nullptr, MAKEINTRESOURCEA(nIDIcon)); }

  // This and the next two functions do nothing. They exist so that start-up code that calls them
  // still compiles.
  void Enable3dControls() {}
  void Enable3dControlsStatic() {}
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0)) {
    (void)clrCtlBk;
    (void)clrCtlText;
  }
  // Document templates: the application owns them (deleted with it).  OpenDocumentFile and
  // OnFileNew use the first template.
  void AddDocTemplate(CDocTemplate* pTemplate);
  // Returns null for an empty list. Loop while the position is not null: GetNextDocTemplate
  // returns the template at that position and moves the position on.
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const { return (CDocTemplate*)m_templateList.GetNext(pos); }
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  void CloseAllDocuments(BOOL bEndSession);
  // The printer defaults without asking (the preset device context when one is set).
  BOOL GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg);
  virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
  afx_msg void OnFileNew();
  afx_msg void OnFilePrintSetup();
  afx_msg void OnAppExit();
  UINT m_nMaxMRU;
  // Holds untyped pointers, which GetNextDocTemplate casts back to CDocTemplate. Add through
  // AddDocTemplate and nothing but templates made with new, since the application deletes them.
  CPtrList m_templateList;

 protected:
  void SetAppName_();
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Documents, views and frames.  A frame holds control bars (afxext.h) and views (or a splitter
// of views); the active view routes commands first, then its document and the document's
// template, then the frame, then the application.  Frames and views delete themselves after
// WM_NCDESTROY; a document deletes itself when its last view goes (unless told not to).
// Implemented in afx_frame.cpp, afx_doc.cpp, afx_view.cpp and afx_print.cpp.
class CDocument;
class CView;
class CDocTemplate;
class CFrameWnd;
class CControlBar;
class CPrintInfo;
class CPreviewView;
struct CPrintPreviewState;

// Frame-window styles, kept among the window's style bits as the class library does (so
// FWS_PREFIXTITLE shares its bit with WS_THICKFRAME).
#define FWS_ADDTOTITLE 0x00008000L
// WS_OVERLAPPEDWINDOW contains WS_THICKFRAME (0x00040000), so the default style of LoadFrame has
// this bit set together with FWS_ADDTOTITLE. Its title is then built as "doc - title". Removing
// the sizing border from such a frame also changes the order of the title.
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS 0x00020000L

// What a frame's creation needs to make its views.
struct CCreateContext {
  // LoadFrame hands this structure to OnCreateClient, and CreateView makes the view from this
  // class. The class needs DECLARE_DYNCREATE, because the object is made from its run-time class
  // without arguments.
  CRuntimeClass* m_pNewViewClass;
  CDocument* m_pCurrentDoc;
  CDocTemplate* m_pNewDocTemplate;
  CView* m_pLastView;
  CFrameWnd* m_pCurrentFrame;
  // Starts with null pointers, so a caller fills in just what it has. Code that receives the
  // structure must be ready for a missing document or template.
  CCreateContext()
      : m_pNewViewClass(nullptr), m_pCurrentDoc(nullptr), m_pNewDocTemplate(nullptr), m_pLastView(nullptr),
        m_pCurrentFrame(nullptr) {}
};

// A document: a title, a path and its views.  Documents here are never stored or loaded
// through an archive; OnOpenDocument only empties the contents (derived documents read).
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  // Keeps the path and makes the title from its last part.
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  // Stores the flag and does nothing else. Drawing code must not call it, and a document clears it
  // after saving or loading.
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  virtual void AddView(CView* pView);
  // Can lead to the deletion of the document when the last view goes and m_bAutoDelete is set. Do
  // not touch the document after this call unless another view is known to remain.
  virtual void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  // Moves the position on before it returns the view, so the loop survives the removal of the view
  // just returned. The position becomes null after the last one.
  CView* GetNextView(POSITION& rPosition) const { return (CView*)m_viewList.GetNext(rPosition); }
  // Calls OnUpdate of every view but the sender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
  // Lets every frame of the document bring its title up to date.
  virtual void UpdateFrameCounts();

  // Empties the document without destroying it. It can be called on a document that is already
  // empty, so an override has to release its data and reset the pointers.
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  // Destroys the frames of the views, empties the contents and, with auto-delete, deletes the
  // document.
  virtual void OnCloseDocument();
  // Asks SaveModified, which here agrees without looking at m_bModified. A document with data
  // worth keeping must override SaveModified, ask the user there and return FALSE to keep the
  // frame open.
  virtual BOOL CanCloseFrame(CFrameWnd*) { return SaveModified(); }
  virtual BOOL SaveModified() { return TRUE; }
  virtual void PreCloseFrame(CFrameWnd*) {}
  virtual void OnChangedViewList();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate;
  CPtrList m_viewList;
  BOOL m_bModified;
  // Set it to FALSE for a document that is a member of another object, is on the stack or is to
  // outlive its views. The framework would otherwise delete it along with the last view.
  BOOL m_bAutoDelete;
  BOOL m_bEmbedded;

 protected:
  DECLARE_MESSAGE_MAP()
};

// A document template: the resource id of the frame (its menu, accelerators, icon and the
// template string "window title\ndocument name\nnew-file name\nfilter name\nfilter
// extension\nfile type id\nfile type name"), and the classes of document, frame and view.
class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The values follow the order of the parts in the template string, separated by line breaks and
  // counted from 0. In "App\nDoc\nNew file", docName (1) gives "Doc". A new value can just go at
  // the end, or existing strings are read wrongly.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  ~CDocTemplate() override;
  virtual void LoadTemplate();
  virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  // Makes the document from m_pDocClass and adds it to the template, without a frame.
  // CreateNewFrame follows, and InitialUpdateFrame comes last, when the views exist and can do
  // their first update.
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void CloseAllDocuments(BOOL bEndSession);

  UINT m_nIDResource;
  // The three run-time classes must describe classes with DECLARE_DYNCREATE, since objects are
  // made from them by name of class alone. They are static data of the program and are not owned
  // here.
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

// One document at a time in one frame.  After the frame has closed the next open makes a new
// document and a new frame.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  // There is at most one document, so the position is a mere token: 1 says that there is one, null
  // that there is none. It is not an address, and GetNextDoc is the one place to use it.
  POSITION GetFirstDocPosition() const override { return m_pOnlyDoc ? (POSITION)1 : nullptr; }
  CDocument* GetNextDoc(POSITION& rPos) const override;
  // Makes (or reuses) the document and its frame, opens the path (null: a new document) and
  // shows the frame; on failure a frame made here is destroyed and null answered.
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* pDocument) override;

  // Points to the current document or is null. AddDocument and RemoveDocument maintain it, so that
  // after the frame has closed the next open starts from nothing.
  CDocument* m_pOnlyDoc;
};

// A view: a child window of a frame (or of a splitter) that shows a document.
class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  // Returns the plain base type. Derived views usually offer their own version with a cast. It is
  // null for a view that was made without a document, so test it where that can happen.
  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  virtual BOOL IsSelected(const CObject*) const { return FALSE; }

  // Draws for the screen, and by default for the printer and the preview too. Use pDC for
  // measuring and not the window, and ask pDC->IsPrinting() where paper needs a different output.
  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnInitialUpdate();  // OnUpdate(nullptr, 0, nullptr)
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);  // repaints
  // Called on activation and on deactivation, told apart by bActivate. The two other pointers can
  // be the same view, for instance when the whole frame changes its state.
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  // Without print information nothing; with it, a document of unknown length (maximum page
  // 0xFFFF) prints its first page only unless the view says otherwise.
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

  // Printing: OnPreparePrinting (default: DoPreparePrinting), OnBeginPrinting, OnPrint per
  // page (default: OnDraw), OnEndPrinting, and OnEndPrintPreview when the preview closes.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  // The place to create fonts and to work out page breaks, because the printer context is known
  // from here on. Release those objects in OnEndPrinting, which pairs with it.
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  // Shows the print preview of pPrintView in this view's frame: the frame's views and bars are
  // hidden, the bar dialog nIDResource goes on top and a preview view of the class given fills
  // the frame.  The preview view owns pState from then on.
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      CPrintPreviewState* pState);

  // Set when the view is added to a document and cleared when it is removed. The view does not own
  // the document. The document may go when its last view goes, so do not use this pointer after
  // that.
  CDocument* m_pDocument;

  // Print commands (57607 and 57608, with the abort dialog) and print preview (57609); views
  // put them in their message maps.
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();

 protected:
  // Deletes the view, so views must be made with new. Do not declare one as a member or a local
  // variable.
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnPaint();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// A view that scrolls a drawing of a given size (MM_TEXT only; a size of 0 is allowed and
// shows no scroll bars).
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  // Stands for "not given" as the default argument of SetScrollSizes, which then picks the page
  // and line steps itself.
  static const SIZE sizeDefault;
  CScrollView();
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;
  CSize GetTotalSize() const { return m_totalLog; }
  // pt is a position in the drawing that moves to the top left corner of the window. Use this
  // instead of ScrollWindow, so that the scroll bars and the drawing origin stay together.
  void ScrollToPosition(POINT pt);
  // Moves the window origin by the scroll position (not when printing).
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

  int m_nMapMode;
  // The total size is in logical units and the two steps are in device units. They compare
  // directly because just MM_TEXT is supported, where both units are one pixel.
  CSize m_totalLog, m_pageDev, m_lineDev;

 protected:
  void UpdateBars();
  // Turns a scroll code into a new position and answers whether anything moved. OnHScroll and
  // OnVScroll share it and differ in the value of nBar.
  BOOL OnScroll(int nBar, UINT nSBCode, UINT nPos);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  // Asks Create to let Windows choose the position and size, in place of a real rectangle. Do not
  // do arithmetic with it.
  static const CRect rectDefault;
  CFrameWnd();
  ~CFrameWnd() override;
  // Creates the frame from resource nIDResource: the title is the first part of its string
  // ("title\n..."), and a menu, an icon and an accelerator table of that id are used when
  // they exist.  pContext (a CCreateContext) reaches OnCreateClient, which makes the views.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, void* pContext = nullptr);
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Shows the frame (-1: normal, or restored when minimised) and brings it to the top.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Print preview: on entry the menu, the accelerators, the views and the control bars are
  // put away (the state remembers them); on exit they come back.
  virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
  // Where accelerator keys are turned into commands, before the message reaches the window with
  // the focus. A key that is an accelerator therefore does not arrive as WM_KEYDOWN.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

  // Views and documents.
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  // The default id AFX_IDW_PANE_FIRST matters for the layout: RecalcLayout gives the space left by
  // the control bars to the pane with that id. A view with another id would not be resized along
  // with the frame.
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  CView* GetActiveView() const { return m_pViewActive; }
  // Tells the old and the new view about the change if bNotify is TRUE. The active view is the
  // first stop for commands, so a view that has lost this role no longer gets menu commands.
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  // The title: with FWS_ADDTOTITLE the document's title joined to the frame's ("doc - title"
  // with FWS_PREFIXTITLE, else "title - doc"); with neither style the document's title alone.
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
  CString GetTitle() const { return m_strTitle; }
  // A null title is stored as an empty string. This changes the stored part and not the caption:
  // OnUpdateFrameTitle builds the visible text from it.
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

  // Control bars: laid out at the top and bottom of the client area, the pane
  // AFX_IDW_PANE_FIRST getting the rest.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // Asks the windows with ids from nIDFirst to nIDLast for their place, then gives the rest to
  // nIDLeftOver. An optional rectangle replaces the client area as the starting space.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, LPRECT lpRectClient = nullptr);
  // Records the permitted sides and does nothing else. Bars are laid out at the top and bottom.
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  CControlBar* GetControlBar(UINT nID);
  // Bars put themselves on this list and have to leave it through RemoveControlBar before they are
  // destroyed, since the layout walks the pointers in m_listControlBars.
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  // Bar visibility kept in the profile: "<profile>-Summary" holds "Bars", each bar i its
  // "BarID" and "Visible" in "<profile>-Bar<i>".
  void LoadBarState(LPCSTR lpszProfileName);
  void SaveBarState(LPCSTR lpszProfileName) const;
  // The message pane of the status bar: a text, or the first part of a string resource.
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  virtual void GetMessageString(UINT nID, CString& rMessage) const;
  CWnd* GetMessageBar();
  // The close procedure doubles as the sign that a preview is running, so it must be set on entry
  // and cleared on exit. Setting it for another purpose would make the frame believe that it shows
  // a preview.
  BOOL IsInPreview() const { return m_lpfnCloseProc != nullptr; }

  HACCEL m_hAccelTable;
  CString m_strTitle;
  UINT m_nIDHelp;
  CView* m_pViewActive;
  CPtrList m_listControlBars;
  DWORD m_dwDockStyle;
  // The message id to show and, in the next field, the one shown last. Comparing the two lets the
  // frame skip an update of the status bar that would change nothing.
  UINT m_nIDTracking;
  UINT m_nIDLastMessage;
  BOOL (*m_lpfnCloseProc)(CFrameWnd* pFrameWnd);
  // Remembers the normal menu, so that it can come back after the menu bar was taken away or
  // replaced.
  HMENU m_hMenuDefault;

 protected:
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  // Updates the items of a menu just before it opens, through CCmdUI and the command route. An
  // item whose command has no handler is shown disabled for that reason, even when the resource
  // enables it.
  afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // Serves the commands that show or hide a bar. The command id equals the window id of the bar:
  // ID_VIEW_TOOLBAR and AFX_IDW_TOOLBAR are both 0xE800. A bar with a new id works the same way
  // once the map has an entry for it.
  afx_msg BOOL OnBarCheck(UINT nID);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
  afx_msg void OnNextPaneCmd(UINT nID);
  afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Global functions.
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
void AfxSetInstanceHandle_(HINSTANCE hInstance);
LPCSTR AfxGetAppName();
// This form takes the text and the next one a string resource id. The result is the id of the
// button pressed, such as IDYES. The box is shown through CWinApp::DoMessageBox, so a program can
// change it in one place.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// Records the arguments of WinMain before code that needs the instance or the resources runs.
// AfxWinMain covers the whole sequence of start-up, InitInstance, Run and AfxWinTerm.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
void AfxWinTerm();
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
void AfxPostQuitMessage(int nExitCode);
BOOL AfxInitRichEdit();
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// Keeps the temporary wrappers alive while a nested message loop goes through idle time. Pair it
// with AfxUnlockTempMaps, or they pile up. Pointers from FromHandle held by the outer code would
// otherwise be deleted under it.
void AfxLockTempMaps();
BOOL AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);
HWND AfxSetLockoutNotifyWindow_(HWND hWnd);
// Loads a string of the class library's own resource script (afx.rc, invariant language) even
// when the program's own script fills other strings of the same block; false when absent.
BOOL AfxLoadString(UINT nID, CString& rString);
// Pumps one message the way the thread object does (works without an application object).
BOOL AfxPumpMessage();

// Rich edit and OLE helpers are offered by afxcmn.h / not at all.

#endif
