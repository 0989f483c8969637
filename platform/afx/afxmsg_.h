// afxmsg_.h - message-map entries of our class-library stand-in: the handler signatures the
// dispatcher knows (AfxSig), and the ON_* macros that build a class's table of entries.
// Included by afxwin.h; the dispatcher that calls through these entries is in afx_wnd.cpp.
#ifndef TB_AFXMSG_H
#define TB_AFXMSG_H

// Handler signatures: the dispatcher casts the stored member pointer back to the type named
// here (the letters: v void, b BOOL, i int, w UINT, l LPARAM/LRESULT, p CPoint, W CWnd*,
// D CDC*, ...).
enum AfxSig {
  // No macro below stores zero as a signature, so it stays distinct from every real handler type.
  // The enumerators after it count up from 1, and inserting one renumbers those that follow, so
  // all users of the enum must be rebuilt together.
  AfxSig_end = 0,
  // commands and notifications
  AfxSigCmd_v,      // void ()
  AfxSigCmd_b,      // BOOL ()            reflected _EX
  AfxSigCmd_RANGE,  // void (UINT)
  // Serves both ON_COMMAND_EX and ON_COMMAND_EX_RANGE: the handler receives the command ID either
  // way, so a range needs no signature of its own.
  AfxSigCmd_EX,     // BOOL (UINT)
  AfxSigCmdUI,      // void (CCmdUI*)
  AfxSigCmdUI_RANGE,  // void (CCmdUI*, UINT)
  AfxSigNotify_v,   // void (NMHDR*, LRESULT*)
  AfxSigNotify_b,   // BOOL (NMHDR*, LRESULT*)
  AfxSigNotify_RANGE,  // void (UINT, NMHDR*, LRESULT*)
  // Shared by the single-ID and the range form, as with AfxSigCmd_EX.
  AfxSigNotify_EX,  // BOOL (UINT, NMHDR*, LRESULT*)
  // window messages
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
  // Takes and returns the same as AfxSigCmd_v, but the macros cast this one to a CWnd member
  // pointer and the command one to a CCmdTarget member pointer, so the two must not be exchanged.
  AfxSig_vv,        // void ()
  AfxSig_bv,        // BOOL ()
  AfxSig_is,        // int (LPCREATESTRUCT)
  AfxSig_bD,        // BOOL (CDC*)
  AfxSig_vwww,      // void (UINT, UINT, UINT)
  AfxSig_vwp,       // void (UINT, CPoint)
  AfxSig_vwii,      // void (UINT, int, int)
  AfxSig_vii,       // void (int, int)
  AfxSig_vWp,       // void (CWnd*, CPoint)
  AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)
  AfxSig_vwl,       // void (UINT, LPARAM)
  AfxSig_vW,        // void (CWnd*)
  AfxSig_vb,        // void (BOOL)
  AfxSig_vh,        // void (HDROP)
  AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)
  // The reflected forms drop the CWnd* of the parent's version, because the control that the
  // message concerns is the object handling it.
  AfxSig_hDw,       // HBRUSH (CDC*, UINT)          reflected
  AfxSig_hv,        // HCURSOR ()
  AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)
  AfxSig_vww,       // void (UINT, UINT)            reflected scroll
  AfxSig_iwWw,      // int (UINT, CListBox*, UINT)
  AfxSig_iww,       // int (UINT, UINT)             reflected key-to-item
  AfxSig_vwR,       // void (UINT, LPRECT)
  AfxSig_vMMI,      // void (MINMAXINFO*)
  AfxSig_vbdw,      // void (BOOL, DWORD)
  // The timer ID is pointer-sized, so on 64-bit Windows it must not be narrowed to UINT on the way
  // to the handler.
  AfxSig_vp,        // void (UINT_PTR)
  AfxSig_vbw,       // void (BOOL, UINT)
  AfxSig_vDI,       // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMI,       // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_iCI,       // int (int, LPCOMPAREITEMSTRUCT)
  AfxSig_vDEL,      // void (int, LPDELETEITEMSTRUCT)
  AfxSig_vDIr,      // void (LPDRAWITEMSTRUCT)       reflected
  AfxSig_vMIr,      // void (LPMEASUREITEMSTRUCT)    reflected
  AfxSig_iCIr,      // int (LPCOMPAREITEMSTRUCT)     reflected
  AfxSig_vDELr,     // void (LPDELETEITEMSTRUCT)     reflected
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)
  AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)
  AfxSig_vwwh,      // void (UINT, UINT, HMENU)
  AfxSig_wv,        // UINT ()
  // The short keeps the sign of the wheel movement: one notch toward the user arrives as -120.
  AfxSig_bwsp,      // BOOL (UINT, short, CPoint)
  AfxSig_vws,       // void (UINT, LPCSTR)
  AfxSig_vPOS,      // void (WINDOWPOS*)
  AfxSig_lwwM,      // LRESULT (UINT, UINT, CMenu*)
  AfxSig_wp,        // LRESULT (CPoint)
  AfxSig_vwpw,      // void (UINT, CPoint) non-client alias kept for clarity
  AfxSig_vwwx,      // void (UINT, LPARAM) parent notify
};

// BN_CLICKED and STN_CLICKED are zero too, so ON_COMMAND and ON_BN_CLICKED with the same ID and
// handler build identical entries, and a button click looks the same as a menu choice.
#define CN_COMMAND 0
// As a 32-bit 0xFFFFFFFF this cannot equal a notification code taken from the high word of
// WM_COMMAND's wParam, which ends at 0xFFFF. That lets update entries share the WM_COMMAND message
// number with real commands.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-2))
#define CN_NOTIFY ((UINT)(-3))
// Added to a parent's message to form the number its control sees: WM_NOTIFY 0x004E becomes 0xBC4E
// and WM_COMMAND 0x0111 becomes 0xBD11. These results fall within the WM_APP range, so private
// messages of the program must keep clear of them.
#define WM_REFLECT_BASE 0xBC00

// Builds one table entry, with the trailing comma included so that the macros can be listed
// without separators. The static_cast rejects a handler of the wrong signature at compile time,
// picks the right overload, and turns the derived class's member pointer into a base-class one;
// calling that is valid only on an object that really has the handler's class. The signature is
// widened to UINT_PTR because registered messages keep a pointer in the same field. ThisClass must
// name the class that owns the map.
#define _TB_MSG(msg, code, id, last, sig, type, fn) \
  { msg, (UINT)(code), (UINT)(id), (UINT)(last), (UINT_PTR)(sig), AfxMsgPtr(static_cast<type>(fn)) },

// Commands and control notifications.
#define ON_COMMAND(id, memberFxn) \
  _TB_MSG(WM_COMMAND, CN_COMMAND, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), &ThisClass::memberFxn)
// The handler receives the ID, so one function can serve several entries.
#define ON_COMMAND_EX(id, memberFxn) \
  _TB_MSG(WM_COMMAND, CN_COMMAND, id, id, AfxSigCmd_EX, BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn)
// Single-ID macros store the ID as both first and last, so the bounds have to be read as
// inclusive: 100 to 103 covers four commands.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  _TB_MSG(WM_COMMAND, CN_COMMAND, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  _TB_MSG(WM_COMMAND, CN_COMMAND, id, idLast, AfxSigCmd_EX, BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn)
// Message and ID match those of the command's own entry; only the code field separates enabling a
// command from running it.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  _TB_MSG(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AfxSigCmdUI, void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                  \
  _TB_MSG(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AfxSigCmdUI_RANGE, void (CCmdTarget::*)(CCmdUI*, UINT), \
          &ThisClass::memberFxn)
// The code is stored as given and shares its field with CN_COMMAND, so a wNotifyCode of 0 makes
// the entry match plain commands as well.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  _TB_MSG(WM_COMMAND, wNotifyCode, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), &ThisClass::memberFxn)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  _TB_MSG(WM_COMMAND, wNotifyCode, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), &ThisClass::memberFxn)
// Common-control codes are negative, and the WORD cast keeps their low 16 bits: NM_CLICK, -2, is
// stored as 0xFFFE. Uncut it would be 0xFFFFFFFE, the value of CN_EVENT. Whoever searches the
// table must cut the incoming code in the same way.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                   \
  _TB_MSG(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, id, AfxSigNotify_v, void (CCmdTarget::*)(NMHDR*, LRESULT*), \
          &ThisClass::memberFxn)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                  \
  _TB_MSG(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, idLast, AfxSigNotify_RANGE,               \
          void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)
// The BOOL result is separate from the LRESULT that the handler writes through its pointer; the
// second is the answer meant for the control.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                             \
  _TB_MSG(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, id, AfxSigNotify_EX,                      \
          BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                               \
  _TB_MSG(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, idLast, AfxSigNotify_EX,                  \
          BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn)
// Reflected notifications: handled by the control itself.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                              \
  _TB_MSG(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_v,         \
          void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)
// Both ID fields are zero, since a control handling its own notification has no need to be told
// apart by ID. The BOOL signature is what distinguishes this entry from the plain reflected form.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                           \
  _TB_MSG(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_b,         \
          BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn)
// Stores the code unconverted, unlike the WM_NOTIFY forms, because WM_COMMAND codes are already
// unsigned 16-bit values.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  _TB_MSG(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_v, void (CCmdTarget::*)(), &ThisClass::memberFxn)
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  _TB_MSG(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_b, BOOL (CCmdTarget::*)(), &ThisClass::memberFxn)
// The code here is 0xFFFF, not the 32-bit CN_UPDATE_COMMAND_UI, so a lookup for a reflected update
// has to use this narrower value.
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                                   \
  _TB_MSG(WM_COMMAND + WM_REFLECT_BASE, 0xFFFF, 0, 0, AfxSigCmdUI,                  \
          void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn)

// User and registered messages.
#define ON_MESSAGE(message, memberFxn) \
  _TB_MSG(message, 0, 0, 0, AfxSig_lwl, LRESULT (CCmdTarget::*)(WPARAM, LPARAM), &ThisClass::memberFxn)
// RegisterWindowMessage gives out the number at run time, too late for a constant table. The entry
// therefore holds the marker 0xC000, where the registered range begins, and puts the address of
// the variable where other entries keep their signature. The argument must be a UINT variable that
// lives as long as the table; the handler type is fixed as LRESULT (WPARAM, LPARAM).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                       \
  { 0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&nMessageVariable),                                       \
    AfxMsgPtr(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)) },

// Button, edit, list-box and combo-box notifications.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Buttons send their focus notifications only when created with BS_NOTIFY; without it these
// entries are never reached.
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// EN_UPDATE comes before the edit control redraws the changed text, EN_CHANGE after it, so
// resizing the control to fit belongs here.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
// The list box needs LBS_NOTIFY, and a selection set by LB_SETCURSEL does not raise this, so code
// that selects an item must call the handler's work itself.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
// Raised by the user's choice, not by CB_SETCURSEL.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
// Comes before the altered text is shown, ON_CBN_EDITCHANGE after; a combo box of the
// CBS_DROPDOWNLIST style has no edit field and sends neither.
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Static controls report clicks only with the SS_NOTIFY style, and need an ID of their own to be
// matched here.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Window messages with cracked parameters.
#define _TB_WM(msg, sig, type, fn) _TB_MSG(msg, 0, 0, 0, sig, type, &ThisClass::fn)
// The ON_WM_ macros take no argument because the handler's name is fixed: the class must have an
// accessible OnCreate of exactly this signature, or the map does not compile. Windows reads -1 as
// the answer to WM_CREATE as a refusal to create the window.
#define ON_WM_CREATE() _TB_WM(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() _TB_WM(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
// This is the last message a window receives, after its children are gone, which makes it later
// than OnDestroy.
#define ON_WM_NCDESTROY() _TB_WM(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() _TB_WM(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_PAINT() _TB_WM(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_ERASEBKGND() _TB_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() _TB_WM(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() _TB_WM(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
// The rectangle is the proposed window position in screen coordinates, and Windows uses what the
// handler leaves in it.
#define ON_WM_SIZING() _TB_WM(WM_SIZING, AfxSig_vwR, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVING() _TB_WM(WM_MOVING, AfxSig_vwR, void (CWnd::*)(UINT, LPRECT), OnMoving)
#define ON_WM_GETMINMAXINFO() _TB_WM(WM_GETMINMAXINFO, AfxSig_vMMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_ENTERSIZEMOVE() _TB_WM(WM_ENTERSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() _TB_WM(WM_EXITSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnExitSizeMove)
#define ON_WM_ENTERMENULOOP() _TB_WM(WM_ENTERMENULOOP, AfxSig_vb, void (CWnd::*)(BOOL), OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() _TB_WM(WM_EXITMENULOOP, AfxSig_vb, void (CWnd::*)(BOOL), OnExitMenuLoop)
#define ON_WM_KEYDOWN() _TB_WM(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() _TB_WM(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() _TB_WM(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() _TB_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() _TB_WM(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() _TB_WM(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
// The point is in client coordinates and may be negative while the mouse is captured.
#define ON_WM_LBUTTONDOWN() _TB_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() _TB_WM(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
// Windows sends double clicks only to windows whose class has CS_DBLCLKS; others get a second
// button-down.
#define ON_WM_LBUTTONDBLCLK() _TB_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() _TB_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() _TB_WM(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() _TB_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() _TB_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MOUSEMOVE() _TB_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
// Unlike the button messages, the wheel reports its point in screen coordinates, so it needs
// converting before it is compared with client positions.
#define ON_WM_MOUSEWHEEL() _TB_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
// Shares its signature with the client-area buttons, but the UINT is a hit-test code instead of
// key flags and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() _TB_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCHITTEST() _TB_WM(WM_NCHITTEST, AfxSig_wp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
// A menu asked for from the keyboard arrives with the point (-1,-1), so the handler must choose a
// position itself.
#define ON_WM_CONTEXTMENU() _TB_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_ACTIVATE() _TB_WM(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() _TB_WM(WM_ACTIVATEAPP, AfxSig_vbdw, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
// Windows uses the low four bits of the command internally; compare with (nID & 0xFFF0), so that
// 0xF012 is recognised as SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND() _TB_WM(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
// The argument is the window losing the focus, while for OnKillFocus it is the one gaining it.
#define ON_WM_SETFOCUS() _TB_WM(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() _TB_WM(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_ENABLE() _TB_WM(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_DROPFILES() _TB_WM(WM_DROPFILES, AfxSig_vh, void (CWnd::*)(HDROP), OnDropFiles)
// Win32 sends a separate message for each kind of control, 0x0132 to 0x0138, so those have to be
// mapped to this one number before the table is searched; the handler's UINT carries the kind.
#define ON_WM_CTLCOLOR() _TB_WM(0x0019 /* WM_CTLCOLOR, split by type */, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_QUERYDRAGICON() _TB_WM(WM_QUERYDRAGICON, AfxSig_hv, HCURSOR (CWnd::*)(), OnQueryDragIcon)
#define ON_WM_HSCROLL() _TB_WM(WM_HSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() _TB_WM(WM_VSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// Windows reads the result as -1 for the default action, -2 for fully handled, and 0 or more as
// the item on which to perform the default action.
#define ON_WM_VKEYTOITEM() _TB_WM(WM_VKEYTOITEM, AfxSig_iwWw, int (CWnd::*)(UINT, CListBox*, UINT), OnVKeyToItem)
#define ON_WM_CHARTOITEM() _TB_WM(WM_CHARTOITEM, AfxSig_iwWw, int (CWnd::*)(UINT, CListBox*, UINT), OnCharToItem)
#define ON_WM_TIMER() _TB_WM(WM_TIMER, AfxSig_vp, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_SHOWWINDOW() _TB_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_DRAWITEM() _TB_WM(WM_DRAWITEM, AfxSig_vDI, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() _TB_WM(WM_MEASUREITEM, AfxSig_vMI, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// The result orders two items for a sorted owner-drawn list: -1, 0 or 1.
#define ON_WM_COMPAREITEM() _TB_WM(WM_COMPAREITEM, AfxSig_iCI, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM() _TB_WM(WM_DELETEITEM, AfxSig_vDEL, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_SETCURSOR() _TB_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_INITMENUPOPUP() _TB_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// When a menu closes, the flags are 0xFFFF and the menu handle is null, so the handler must test
// for that before using the item.
#define ON_WM_MENUSELECT() _TB_WM(WM_MENUSELECT, AfxSig_vwwh, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_MENUCHAR() _TB_WM(WM_MENUCHAR, AfxSig_lwwM, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
#define ON_WM_GETDLGCODE() _TB_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_SETTINGCHANGE() _TB_WM(WM_SETTINGCHANGE, AfxSig_vws, void (CWnd::*)(UINT, LPCSTR), OnSettingChange)
// The handler may edit the WINDOWPOS to alter the pending move; in OnWindowPosChanged the change
// has already happened.
#define ON_WM_WINDOWPOSCHANGING() _TB_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// WM_SIZE and WM_MOVE are produced by the default handling of this message, so a handler that
// skips it also silences OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED() _TB_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_CANCELMODE() _TB_WM(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() _TB_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_QUERYNEWPALETTE() _TB_WM(WM_QUERYNEWPALETTE, AfxSig_bv, BOOL (CWnd::*)(), OnQueryNewPalette)
// The argument is the window that caused the change; realizing a palette in answer to one's own
// change would start an endless loop, so compare it with this window first.
#define ON_WM_PALETTECHANGED() _TB_WM(WM_PALETTECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_PARENTNOTIFY() _TB_WM(WM_PARENTNOTIFY, AfxSig_vwwx, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
// Reflected window messages (owner draw, colours, scrolling, key-to-item).
#define ON_WM_CTLCOLOR_REFLECT() \
  _TB_MSG(0x0019 + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::CtlColor)
// Reflected handlers are named without the On prefix, so a control can have both DrawItem for
// itself and OnDrawItem for its children. The number is 0x002B + 0xBC00 = 0xBC2B.
#define ON_WM_DRAWITEM_REFLECT() \
  _TB_MSG(WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vDIr, void (CWnd::*)(LPDRAWITEMSTRUCT), &ThisClass::DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                               \
  _TB_MSG(WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vMIr, void (CWnd::*)(LPMEASUREITEMSTRUCT), \
          &ThisClass::MeasureItem)
// The control ID of the parent's version is dropped; the result keeps the same -1, 0, 1 ordering.
#define ON_WM_COMPAREITEM_REFLECT()                                                               \
  _TB_MSG(WM_COMPAREITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_iCIr, int (CWnd::*)(LPCOMPAREITEMSTRUCT), \
          &ThisClass::CompareItem)
#define ON_WM_DELETEITEM_REFLECT()                                                                \
  _TB_MSG(WM_DELETEITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vDELr, void (CWnd::*)(LPDELETEITEMSTRUCT), \
          &ThisClass::DeleteItem)
// Only the scroll code and position remain, as the scroll bar is the handling object.
#define ON_WM_HSCROLL_REFLECT() \
  _TB_MSG(WM_HSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vww, void (CWnd::*)(UINT, UINT), &ThisClass::HScroll)
#define ON_WM_VSCROLL_REFLECT() \
  _TB_MSG(WM_VSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vww, void (CWnd::*)(UINT, UINT), &ThisClass::VScroll)
// The list box pointer is left out for the same reason, leaving the key and the caret index; the
// result has the meaning given for OnVKeyToItem.
#define ON_WM_VKEYTOITEM_REFLECT() \
  _TB_MSG(WM_VKEYTOITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_iww, int (CWnd::*)(UINT, UINT), &ThisClass::VKeyToItem)
#define ON_WM_CHARTOITEM_REFLECT() \
  _TB_MSG(WM_CHARTOITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_iww, int (CWnd::*)(UINT, UINT), &ThisClass::CharToItem)

#endif
