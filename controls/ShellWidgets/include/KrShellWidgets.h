// The shell's small widgets that windows of other libraries link instead of compiling copies: the numeric
// edit, the transparent red label and the record lists' popup commands (32500 copies a list to the
// clipboard as tab-separated text, any other command of 32500..32600 goes to the list's parent). The
// typing and tidy rules of the numeric edit are pure functions.
#pragma once

#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrGdiPlus.h"
#include "KrExport.h"
#include "KrNumEditRule.h"

#ifdef SHELLWIDGETS_BUILD
#define SHELLWIDGETS_API KR_DLL_EXPORT
#else
#define SHELLWIDGETS_API KR_DLL_IMPORT
#endif

// ---- numeric edit rules

// The rule sets, the rules and the one judge of a typed key (KrNumEditJudgeKey) are in KrNumEditRule.h; the
// functions below are the windows' views of it.

// Whether a typed character passes, for the text and selection it is typed into: KrNumEditJudgeKey's
// acceptance without a text limit.
SHELLWIDGETS_API BOOL KrNumEditAccepts(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                       const KrNumEditRules& rules);
// Why KrNumEditAccepts refuses a typed character, as the tip under the field says it ("只能输入数字", "最多3位小数",
// "整数部分最多4位", ...): KrNumEditJudgeKey's reason, from the rule that refused it. Empty when the character passes.
SHELLWIDGETS_API std::string KrNumEditKeyRefusal(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                                 const KrNumEditRules& rules);
// The same reason, for callers written before the judge: empty when the kit's rule takes the character. A field
// with a rule of its own judges with KrNumEditJudgeKey (or KrNumEditTyped), so that what it says is what refused.
SHELLWIDGETS_API std::string KrNumEditRefusalReason(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                                    const KrNumEditRules& rules);
// What a number field does with a typed character (its WM_CHAR), for any edit window: the character judged over
// the edit's text, selection and text limit (EM_LIMITTEXT) by KrNumEditJudgeKey. Taken: a tip standing under the
// field goes, and the caller lets the edit have the key. Refused: a printable character is said at the field
// (KrRefuseKey with the verdict's reason), other control characters do nothing, and the caller drops the key.
SHELLWIDGETS_API KrNumEditVerdict KrNumEditTyped(HWND edit, UINT ch, const KrNumEditRules& rules);
// What a number edit does with a key it refuses: the refusal beep, and the reason in the tip under the field
// (KrShowEditTip), as a refused paste is said; never only a beep.
SHELLWIDGETS_API void KrRefuseKey(HWND edit, const std::string& reason);
// A printable character the edit's text limit (EM_LIMITTEXT) leaves no room for, typed over the selection: the
// reason ("本栏最多N个字符"), else empty (KrNumEditLimitReason over the edit).
SHELLWIDGETS_API std::string KrEditLimitRefusal(HWND edit, UINT ch);
// Whether a pasted text passes as a whole, held to the typing rules: each of its characters, typed in turn from
// the selection on (the first over the selection), passes KrNumEditAccepts, and the text that results is no
// longer than limit characters (0: no limit). A backspace, a line break or any other refused character refuses
// the whole paste, as does an empty one; a paste is never cut into another number.
SHELLWIDGETS_API BOOL KrNumEditPasteAccepts(const std::string& text, int selStart, int selEnd,
                                            const std::string& pasted, const KrNumEditRules& rules, int limit);
// The clipboard's text (CF_TEXT, up to its first zero), the clipboard opened by owner; empty when there is none
// or the clipboard cannot be opened. What an edit's own paste handling reads.
SHELLWIDGETS_API std::string KrClipboardText(HWND owner);
// A pasted text without the blanks, tabs and line ends around it, as a number copied from a spreadsheet's cell
// comes ("1000\r\n", " 9.80 "); what lies between them stays.
SHELLWIDGETS_API std::string KrPasteTrim(const std::string& pasted);
// Why KrNumEditPasteAccepts refuses a paste, as the refusal tip says it: a character the field never takes, a
// text past the field's length, or a number the field's digits or form refuse. Empty when the paste passes.
SHELLWIDGETS_API std::string KrNumEditPasteRefusal(const std::string& text, int selStart, int selEnd,
                                                   const std::string& pasted, const KrNumEditRules& rules, int limit);
// What a number field's own judge says of a paste (the pasted text already trimmed by KrPasteTrim) over its text
// and selection: taken (whole false: the pasted text replaces the selection; whole true: text is the field's whole
// new text and caret where the caret goes), or refused with the reason its tip shows.
struct KrPasteVerdict {
  bool taken = false;
  bool whole = false;
  std::string text;
  int caret = 0;
  std::string reason;
};
// A paste typed in turn from the selection on (the first character over the selection), each character passing
// accepts(the text as typed so far, the caret, the character): -1 when all pass and the text that results is no
// longer than limit characters (0: no limit), -2 when it is longer, else the index of the first refused character
// (a control character is always refused). What a field's own judge builds on.
SHELLWIDGETS_API int KrPasteTypedInTurn(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                        int limit,
                                        bool (*accepts)(const std::string& now, int selStart, int selEnd,
                                                        unsigned char ch, const void* context),
                                        const void* context);
// The pasted text as a refusal names it: "粘贴的“...”", cut to 16 bytes (never half a character) with "...".
SHELLWIDGETS_API std::string KrPasteQuoted(const std::string& pasted);
// The control characters a number edit's WM_CHAR hands on before its typing rule: Ctrl+V is sent on as WM_PASTE,
// so it meets the paste rule (1); Ctrl+C, Ctrl+X, Ctrl+Z and Ctrl+A are the edit's own (2: the caller lets the edit
// handle them; a cut or an undo only ever gives back a text the edit held); 0 for any other character.
SHELLWIDGETS_API int KrNumEditControlChar(HWND edit, UINT ch);
// Shift+Insert (no Ctrl) in an edit's WM_KEYDOWN: sends WM_PASTE to the edit, so the paste meets its paste handler
// (the edit control would paste by itself), and says so; any other key: false.
SHELLWIDGETS_API bool KrShiftInsertPastes(HWND edit, UINT vk);
typedef KrPasteVerdict (*KrPasteJudge)(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                       const void* context);
// The one paste rule of every edit that takes a number (Ctrl+V, Shift+Insert and the context menu's WM_PASTE all
// come here): the clipboard's text, less the blanks, tabs and line ends around it (KrPasteTrim, so a spreadsheet
// cell's "1000\r\n", " 9.80 " and "1000\t" come as the number), goes in whole when the field's rule passes it,
// else the field keeps its text and a tip under it says why (KrShowEditTip): a paste is never cut into another
// number, never lost without a word. 1 pasted, 0 nothing to paste (or a read-only edit), -1 refused (the caller
// may beep as well). This form holds the paste to the numeric edit's typing rules (KrNumEditPasteAccepts) at the
// edit's text limit and, when given, within(the text that results); the judge's form to a field's own rule.
SHELLWIDGETS_API int KrNumEditPasteInto(HWND edit, const KrNumEditRules& rules,
                                        bool (*within)(const std::string& result, const void* context) = nullptr,
                                        const void* context = nullptr);
SHELLWIDGETS_API int KrNumEditPasteInto(HWND edit, KrPasteJudge judge, const void* context);
// The refusal tip: a balloon under the edit with the reason, shown until the edit loses the focus, a paste is
// taken, another tip is shown or five seconds pass. One tip at a time on a thread.
SHELLWIDGETS_API void KrShowEditTip(HWND edit, const std::string& reason);
SHELLWIDGETS_API void KrHideEditTip();
// The reason the tip shows under the edit now, empty when it shows none.
SHELLWIDGETS_API std::string KrEditTipText(HWND edit);
// The prefix test for typing a digit over a selection: FALSE refuses.
SHELLWIDGETS_API BOOL KrNumEditPrefixOk(const std::string& prefix, const KrNumEditRules& rules);
// The grouping of integer mode when the focus leaves: commas and leading zeros removed, then regrouped.
SHELLWIDGETS_API std::string KrNumEditGroup(const std::string& text);
// The shell's tidy rule when the focus leaves: no leading zeros ("0" when nothing else), no trailing zeros after a
// point, no point at the end, "0" before a leading point; a lone "-" becomes "0" when negatives are allowed.
// A text of zeros with a point ("0.0", "0.", ".") becomes "0" too, never an empty text.
SHELLWIDGETS_API std::string KrNumEditTidy(const std::string& text, BOOL bNegative);
// The tidy rule of the rule set: the shell's as above; the order boxes' and the ladder's: an all-zero text
// gives "0", else the leading zeros go, then a point at the end, then "0" goes before a leading point (a
// lone point gives "0"); trailing decimal zeros stay. An empty text stays empty.
SHELLWIDGETS_API std::string KrNumEditTidy(const std::string& text, const KrNumEditRules& rules);

// An edit that takes numbers only, under the digit limits, and tidies the number when the focus leaves it for another
// control of its window (a switch to another window or a box leaves the text as the trader typed it).
// The owner sets the public members after construction; the rule set is chosen at construction (the
// ladder's set starts with negatives allowed) and may be changed before the edit is used. Every paste (Ctrl+V,
// Shift+Insert, the context menu's WM_PASTE) goes in only when KrNumEditPasteAccepts passes it, held to the edit's
// text limit, else the edit keeps its text: a paste is never cut into another number. A refused typed character
// or paste is not dropped silently: the edit beeps (MB_OK's sound), and a tip under the field says why
// (KrNumEditTyped: the rule that refused the key, its text limit included; KrNumEditPasteRefusal); a key taken
// afterwards takes the tip away.
class SHELLWIDGETS_API CNumEdit : public CEdit {
 public:
  explicit CNumEdit(int ruleSet = KR_NUMEDIT_SHELL);
  BOOL m_bDecimal;
  int m_nIntDigits;
  int m_nDecDigits;
  BOOL m_bGrouping;
  BOOL m_bNegative;
  int m_nRuleSet;  // KrNumEditRuleSet
  KrNumEditRules Rules() const;
  // Inputs refused so far (typed characters and pastes), each signalled by the beep.
  int Refusals() const { return m_nRefusals; }

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  void Refuse(const std::string& reason);
  int m_nRefusals = 0;
  DECLARE_MESSAGE_MAP()
};

// A static text drawn in red on a transparent background; a new text first clears the old one from the
// parent.
class SHELLWIDGETS_API CStaticEx : public CStatic {
 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

// ---- tab strip

enum : UINT { KR_TAB_TOP = 1, KR_TAB_BOTTOM = 2, KR_TAB_EQUAL = 4, KR_TAB_SLIDE = 8 };
enum : UINT { KR_WM_TAB_CLICKED = WM_USER + 687, KR_TAB_CTRL_ID = 32000 };
// The tab rectangles of a row (left, right, top, bottom in client pixels) for the tabs' natural widths.
SHELLWIDGETS_API std::vector<RECT> KrTabRects(const std::vector<int>& naturalWidths, const RECT& row, UINT nStyle);
// The row the tabs sit in, from the client rectangle; the page area below or above it.
SHELLWIDGETS_API RECT KrTabRow(const RECT& client, UINT nStyle);
SHELLWIDGETS_API RECT KrTabPageArea(const RECT& client, UINT nStyle);
// The side-tab layout (the strategy builder's strip): tabs on the left (0x10) or right (0x20) of a 28-pixel
// strip, stacked from its top, each from 3 pixels inside the strip to its outer edge and as long as its caption
// plus 27 pixels with an icon or 9 without, plus 10; tabs at the top or bottom lie along the strip the same
// way (at the bottom inset 6 pixels at both ends, ending 1 pixel above the client bottom). The page area is
// the client less 28 pixels at the bottom (bit 2), 29 at the top (bit 1), 29 at the left (0x10) or 27 at the
// right (0x20).
enum : UINT { KR_TAB_LEFT = 0x10, KR_TAB_RIGHT = 0x20 };
SHELLWIDGETS_API RECT KrSideTabPageArea(const RECT& client, UINT nStyle);
SHELLWIDGETS_API std::vector<RECT> KrSideTabRects(const std::vector<int>& captionWidths, const std::vector<bool>& icons,
                                                  const RECT& client, UINT nStyle);
// Where a tab at the top is drawn, from its rectangle and the caption font's height: from one font height plus
// 5 above its bottom to 1 below it. The family's look moves the first tab's left edge 1 right and the others'
// 1 left; the account windows' wide look moves every left edge 1 left and the first tab's right edge 1 right.
enum KrTopTabLook { KR_TOPTAB_FAMILY = 0, KR_TOPTAB_WIDE = 1 };
SHELLWIDGETS_API RECT KrTopTabDrawArea(const RECT& item, int fontHeight, int index, int look);

// The flat look of a tab strip (the strategy window's): tabs filled in plain colours with a one-pixel frame
// and cut corners, a band of tabHeight at the top, captions in the look's font, cut to fit; activating a
// page posts pageMsg (index, strip) to pageWnd, and specialPage decides who shows the new page: -2 the
// strip, -1 nobody, n the strip except for page n (its owner does it on the notice).
struct KrCoolTabFlatLook {
  CString fontFace = "宋体";
  int fontHeight = 13;
  int fontWeight = FW_NORMAL;
  int tabHeight = 23;
  COLORREF caption = 0;
  COLORREF back = ::GetSysColor(COLOR_BTNFACE);
  COLORREF stripBack = ::GetSysColor(COLOR_BTNFACE);
  COLORREF activeCaption = 0;
  COLORREF activeBack = RGB(255, 0, 0);  // 0x0000FF
  COLORREF framePen = 0;
  int frameStyle = 1;  // 1 single frame, 2 double
  UINT pageMsg = 0;
  HWND pageWnd = nullptr;
  int specialPage = -2;
};
// A caption cut to fit: while fits() refuses it, its last whole character (two bytes for a GBK character,
// one for a single byte) goes, at most ten times; a caption that was cut loses one more character and ends
// in "...". An empty caption stays empty.
SHELLWIDGETS_API std::string KrTabCutCaption(const std::string& caption, bool (*fits)(const std::string&, void*),
                                             void* context);
struct KrTabDeskLook;

// A row of tabs that shows the page window of the active one; tabs at the top are drawn from two images
// beside the program (config\icon\imag_cx.png, imag_cx2.png), read once and kept.
class SHELLWIDGETS_API CCoolTabCtrl : public CWnd {
  DECLARE_DYNCREATE(CCoolTabCtrl)

 public:
  struct Item {
    CWnd* pPage;
    BOOL bCallerOwns;
    CString strCaption;
    HICON hIcon;
    RECT rc;
    CString strImage[2];  // the framed look's image tabs: inactive, active (taken when the page is added)
    CString strShown;  // flat look: the caption as drawn
  };
  CCoolTabCtrl();
  ~CCoolTabCtrl() override;
  BOOL Create(const RECT& rc, CWnd* pParent);
  // The same with the owner's control id (the form above gives KR_TAB_CTRL_ID).
  BOOL Create(const RECT& rc, CWnd* pParent, UINT nId);
  // The same window with another control id and tab position style (the strategy builder's strip: 43321,
  // tabs on the left), for a strip whose subclass lays the tabs out itself.
  BOOL Create(const RECT& rc, CWnd* pParent, UINT nID, UINT nStyle);
  Item* AddPage(CWnd* pPage, LPCSTR lpszCaption);
  void SetActivePage(int nIndex);
  void Relayout();
  int GetActiveIndex() const { return m_nActive; }
  int GetPageCount() const { return static_cast<int>(m_items.size()); }
  const Item* GetItem(int i) const { return m_items[i]; }
  void SetStyle(UINT n) { m_nStyle = n; }
  UINT GetStyle() const { return m_nStyle; }
  void SetBorder(int n) { m_nBorder = n; }
  // Fills the whole strip with cr before the tabs are drawn (by default nothing is filled).
  void SetStripFill(COLORREF cr) {
    m_bStripFill = TRUE;
    m_crStripFill = cr;
  }
  // The fill set, CLR_INVALID when none is.
  COLORREF GetStripFill() const { return m_bStripFill ? m_crStripFill : CLR_INVALID; }
  // Times the tab images were read from their files (tests).
  static int ImageLoads();
  // The look of the tabs at the top (KrTopTabLook; the family's by default).
  void SetTopTabLook(int look) { m_nTopTabLook = look; }
  int GetTopTabLook() const { return m_nTopTabLook; }
  // Switches the strip to the flat look (before or after Create; the font follows the look).
  void SetFlatLook(const KrCoolTabFlatLook& look);
  BOOL IsFlatLook() const { return m_bFlat; }
  const KrCoolTabFlatLook& GetFlatLook() const { return m_flat; }
  // The caption as the flat look draws it in a tab (tests).
  CString ShownCaption(int i) const { return i >= 0 && i < GetPageCount() ? m_items[i]->strShown : CString(); }

  // The framed look (off by default), as the stock trade window shows it: tabs on top in a strip of
  // kFramedStripHeight pixels in a 15-pixel regular font over a framed page area, drawn in the colours below
  // on m_crBack; after SetTabImages, image tabs: each as wide as its active image plus 1, drawn from its own
  // two images with the caption over them. Images are decoded once per path and kept for the process.
  enum { kFramedStripHeight = 23 };
  void SetFramedLook(BOOL on);
  BOOL GetFramedLook() const { return m_bFramed; }
  // Both paths kept and the image mode on, unless the inactive path is empty (nothing changes then). Pages
  // take the paths when they are added.
  void SetTabImages(CString inactive, CString active);
  bool ImageMode() const { return m_bImageMode; }
  // The image paths a page took when it was added.
  CString PageImage(int index, bool active) const;
  // The framed look's page area and the placing of its tabs and pages.
  CRect GetPageRect() const;
  void Layout();
  // The width and height of the image at a path (a relative path is read beside the program); false when it
  // cannot be read. Tests may put another source in place (null: the files again).
  typedef bool (*ImageSizeSource)(const CString& path, int* width, int* height);
  static void SetImageSizeSource(ImageSizeSource source);
  static int ImageDecodes();  // images decoded from files by the framed look so far (each path once)
  COLORREF m_crInactiveText, m_crInactive, m_crActiveText, m_crActive, m_crFrame, m_crBack, m_crExtra;
  int m_nFrameStyle;  // 1 single frame, 2 double frame

 protected:
  // Places the tabs and moves the pages into the page area; a strip of another layout overrides it.
  virtual void CalcItemRects();
  // The pages' area in a client rectangle (KrTabPageArea by the style): where AddPage puts a page and where
  // the slide ends; a strip of another height overrides it.
  virtual RECT TabPageArea(const RECT& client) const { return KrTabPageArea(client, m_nStyle); }
  // Draws one tab; a strip of another look overrides it.
  virtual void DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnSizing(UINT nSide, LPRECT rc);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nId);
  DECLARE_MESSAGE_MAP()

  Gdiplus::Image* TabImage(BOOL bActive);
  void SetFramedFont();
  void PaintFramed(CDC& dc);
  void DrawFramedImageItem(CDC& dc, Item* p, BOOL bActive, int nIndex);
  void DrawFramedColourItem(CDC& dc, Item* p, BOOL bActive);
  void DrawFramedFrame(CDC& dc);

  CFont m_font;
  Gdiplus::Image* m_pImages[2];
  BOOL m_bImagesRead;
  int m_nActive;
  UINT m_nStyle;
  int m_nBorder;
  BOOL m_bStripFill;
  COLORREF m_crStripFill;
  std::vector<Item*> m_items;
  int m_nTopTabLook = KR_TOPTAB_FAMILY;
  BOOL m_bFramed = FALSE;
  bool m_bImageMode = false;
  CString m_strImage[2];  // inactive, active
  BOOL m_bFlat = FALSE;
  KrCoolTabFlatLook m_flat;
  CFont m_flatFont;
  void DrawFlatItem(CDC& dc, Item* p, BOOL bActive);

  // ---- the hot-key desks' look (KrTabDeskLook.h) ----
 public:
  // Turns the desks' look on (with its defaults and font) and returns it for the owner to set.
  KrTabDeskLook& UseDeskLook();
  const KrTabDeskLook* DeskLook() const { return m_pDesk; }
  // The page rectangle of the desks' look (client coordinates).
  void GetPageRect(RECT* rc);

 protected:
  void DeskCalcItemRects();
  void DeskSetActivePage(int nIndex);
  void DeskPaint();
  void DeskDrawItem(CDC& dc, Item* p, BOOL bActive);
  void DeskSlide();
  KrTabDeskLook* m_pDesk = nullptr;
};

// ---- record lists' popup commands

enum : UINT { KR_LIST_CMD_COPY = 32500, KR_LIST_CMD_FIRST = 32500, KR_LIST_CMD_LAST = 32600 };
// The copied text: the titles, then each row's shown texts, every one followed by a tab, each line "\r\n".
SHELLWIDGETS_API std::string KrListCopyLines(const std::vector<std::string>& titles,
                                             const std::vector<std::vector<std::string>>& rows);
// Copies a report list's columns and shown rows to the clipboard (AfxSetClipboardText). FALSE when it has
// no columns or no rows (the clipboard is left alone) or the clipboard refused.
SHELLWIDGETS_API BOOL KrCopyListToClipboard(CListCtrl* pList);
// A popup command of a record list: 32500 copies, any other id is posted (0, 0) to the list's parent, or to
// the thread's queue when the list has none.
SHELLWIDGETS_API void KrRouteListCommand(CListCtrl* pList, UINT nId);
// The record lists' right-click menu "复制" (32500) and "刷新" (refreshId), popped at a point of the list's
// client area; the chosen command comes back to the list as WM_COMMAND (route it with KrRouteListCommand).
SHELLWIDGETS_API void KrShowCopyRefreshMenu(CListCtrl* pList, CPoint clientPoint, UINT refreshId);

// ---- operation tip

enum : UINT {
  KR_IDD_OPERTIP = 113,
  KR_IDC_OPERTIP_TEXT = 1024,
  KR_IDC_OPERTIP_CHECK = 1026,
  WM_KRTIP_DONTSHOW = WM_USER + 17,  // to the notify window on OK: wParam 1 when "不再提示" is ticked
};

// A modal tip: the text, "确定", "取消" unless hidden, and "不再提示" when asked for. The caller sets the
// members before DoModal; OK posts WM_KRTIP_DONTSHOW to the notify window when there is one.
class SHELLWIDGETS_API CKR_OperTip_Dlg : public CKR_DialogExt {
 public:
  CKR_OperTip_Dlg();
  ~CKR_OperTip_Dlg() override;
  void SetTipText(LPCSTR text) { m_strTip = text; }
  const CString& TipText() const { return m_strTip; }
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  COLORREF m_crBack;
  CString m_strTitle;
  int m_nShowCancel;     // 0: one "确定" where "取消" would be
  int m_nShowCheck;      // not 0: the "不再提示" box is shown
  HWND m_hNotify;
  int m_nKeepTextPlace;  // 0: the text sits 15 pixels lower

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnOkButton();
  DECLARE_MESSAGE_MAP()

  CString m_strTip;
  CBrush m_brBack;
  CFont m_font;
};

// ---- owner-drawn popup menu

enum : UINT { WM_KRMENU_CLOSED = WM_USER + 21 };  // posted to the owner when the menu object goes

struct KR_CustomMenuItem {
  CString strText;
  int nId = 0;  // 0: a separator
  int nImage = -1;
  int nExtra = -1;  // 0 or more: measured 30 pixels wider
  int nReserved = -1;
  CImageList* pImages = nullptr;
  int nReserved2 = 0;
};

// The looks of the menu, which its owner selects: the main frame's themes (m_nTheme 0 or 1), or the query
// windows' look (a blue strip, a purple-over-white separator, a blue highlight frame, items 22 high).
enum { KR_MENU_LOOK_THEME = 0, KR_MENU_LOOK_QUERY = 1 };

// A popup menu whose items are all owner-drawn: a strip down the left in the theme's colour (theme 0 or 1),
// a framed highlight, "√" or an image before the text, etched separators. Built on the stack around one
// TrackPopupMenu; its destructor posts WM_KRMENU_CLOSED to the owner window.
class SHELLWIDGETS_API CCustomMenu : public CMenu {
 public:
  CCustomMenu();
  ~CCustomMenu() override;
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  const std::vector<KR_CustomMenuItem*>& Items() const { return m_items; }
  // Selects the query windows' look (m_nLook KR_MENU_LOOK_QUERY, item height 22, so items measure 26).
  void SetQueryLook();
  // The text twice, single line, centred vertically, tabs expanded: in white in the rectangle whose left and
  // top edges move one pixel right and down, then in RGB(127,127,127) in the rectangle itself.
  static void DrawEmbossedText(CDC* pDC, int left, int top, int right, int bottom, LPCSTR text);

  int m_nTheme;
  HWND m_hOwner;
  int m_nSeparatorHeight;
  CBitmap m_bitmap;
  int m_bOwnsBitmap;
  COLORREF m_crBack;
  COLORREF m_crSelectedText;
  CImageList m_images;
  COLORREF m_crText;
  int m_nStripWidth;
  int m_nItemHeight;
  int m_nLook;  // KR_MENU_LOOK_*

 private:
  std::vector<CCustomMenu*> m_subMenus;
  std::vector<KR_CustomMenuItem*> m_items;
};
