// The self-help strategy builder's widgets (ComboBuilder.dll), used by its grids, views and window:
//   cells of its grids that draw themselves and report presses to the grid's parent by posted messages
//   (the show-settings check and radio cells, the cancel and delete image cells, the leg grid's price-type,
//   market-type, side and spin cells, the order button cell, the header and plain board cells);
//   two in-place editors for the spin cells (quantity, price);
//   the explanation panel of a strategy kind, shown while the pointer rests on a kind button;
//   the builder's forms of the shared controls: kind button (ShellWidgets' PngButton), price edit with the
//   price list (OrderKit's CPriceEdit on the builder's CNumEdit rule set), trade button look (OrderKit's
//   CButton_Ext), and the left-tabbed strip (ShellWidgets' CCoolTabCtrl).
// Geometry and texts come from ComboBuilderCore (KrComboBuilderCore.h). Images beside the program are
// read through the MFC layer's process-wide image cache. User-interface thread only.
//
// Messages to the grid's parent (a grid without a parent posts nothing): WM_USER+364 check cell and
// WM_USER+362 radio cell (wParam row, lParam column); WM_USER+368 side arrow (row, column); WM_USER+369
// price-mode arrow (0, packed id); WM_USER+402 quantity spin and WM_USER+404 price spin (1 up / 0 down,
// packed id). The packed id is (column << 16) | (row & 0xFFFF).
#pragma once

#include "GridBox.h"
#include "KrAfx.h"
#include "KrComboBuilderCore.h"
#include "KrExport.h"
#include "KrGdiPlus.h"
#include "KrOrderKit.h"
#include "KrPngButton.h"
#include "KrQueryGrid.h"
#include "KrShellWidgets.h"

#ifdef COMBOBUILDER_BUILD
#define COMBOBUILDER_API KR_DLL_EXPORT
#else
#define COMBOBUILDER_API KR_DLL_IMPORT
#endif

class COMBOBUILDER_API CKRStrategyExplain;

#define WM_KR_RADIOCELL (WM_USER + 362)
#define WM_KR_CHECKCELL (WM_USER + 364)
#define WM_KR_SIDEARROW (WM_USER + 368)
#define WM_KR_PRICEMODEARROW (WM_USER + 369)
#define WM_KR_QUANTITYSPIN (WM_USER + 402)
#define WM_KR_PRICESPIN (WM_USER + 404)

// Images of the cells and the strip, beside the program.
#define KR_COMBO_IMAGE_DELETE "config\\icon\\dele.png"
#define KR_COMBO_IMAGE_ORDER "config\\icon\\b.png"
#define KR_COMBO_IMAGE_TAB_ACTIVE "config\\icon\\TabActive.png"
#define KR_COMBO_IMAGE_TAB_INACTIVE "config\\icon\\TabNoActive.png"
#define KR_COMBO_IMAGE_BUYDEF "config\\icon\\buydef.png"
#define KR_COMBO_IMAGE_BUYCHECK "config\\icon\\buycheck.png"
#define KR_COMBO_IMAGE_SELLDEF "config\\icon\\selldef.png"
#define KR_COMBO_IMAGE_SELLCHECK "config\\icon\\sellcheck.png"
#define KR_COMBO_IMAGE_DISABLE "config\\icon\\disable.png"

// An image beside the program for one drawing: the cached one, or, while the cells are told to decode at
// every paint (for the paint measurement that compares both ways), a fresh decode freed with the object.
class COMBOBUILDER_API KrComboImage {
 public:
  explicit KrComboImage(LPCSTR lpszRelPath);
  ~KrComboImage();
  Gdiplus::Bitmap* Get() const { return m_pImage; }
  KrComboImage(const KrComboImage&) = delete;
  KrComboImage& operator=(const KrComboImage&) = delete;
  // FALSE (the default): cached. TRUE: decoded at every drawing.
  static void SetDecodeEachPaint(BOOL bEach);

 private:
  Gdiplus::Bitmap* m_pImage;
  BOOL m_bOwned;
};
// Draws an image at its own size centred in rect (nothing for a missing image).
COMBOBUILDER_API void KrComboDrawCentredImage(CDC* pDC, const CRect& rect, LPCSTR lpszRelPath);

// ---------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------

// A flat check box centred in the cell over the cell's own drawing. A press in the box of an editable cell
// flips the tick and posts WM_USER+364.
class COMBOBUILDER_API CGridCellCheck : public CGridCell {
  DECLARE_DYNCREATE(CGridCellCheck)
 public:
  CGridCellCheck();
  // Stores the tick, returns the old one, repaints the cell once it has been drawn.
  int SetCheck(int nCheck);
  int GetCheck() const { return m_nCheck; }
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  CSize GetCellExtent(CDC* pDC) override;
  BOOL GetTextRect(LPRECT pRect) override;
  const CRect& GetDrawnRect() const { return m_rect; }
  // The tick is the value: no text editor opens over the cell.
  BOOL Edit(int, int, CRect, CPoint, UINT, UINT) override { return FALSE; }

 protected:
  void OnClickDown(CPoint point) override;
  int m_nCheck;
  CRect m_rect;
};

// A radio button over the cell's drawing; a row whose cells carry state bit 0x100 is framed in blue. A
// press in the button of an editable cell that is neither checked nor inactive checks it and posts
// WM_USER+362; the owner unchecks the others of its group.
class COMBOBUILDER_API CGridCellRadio : public CGridCell {
  DECLARE_DYNCREATE(CGridCellRadio)
 public:
  CGridCellRadio();
  // Frame-control state bits (DFCS_BUTTONRADIO, DFCS_CHECKED, DFCS_INACTIVE).
  void SetRadioState(int nState);
  int GetRadioState() const { return m_nRadioState; }
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
  const CRect& GetDrawnRect() const { return m_rect; }
  // The tick is the value: no text editor opens over the cell.
  BOOL Edit(int, int, CRect, CPoint, UINT, UINT) override { return FALSE; }

 protected:
  void OnClickDown(CPoint point) override;
  int m_nRadioState;
  CRect m_rect;
};

// The cancellable-order view's first column: grid lines at the right and bottom and the delete image.
class COMBOBUILDER_API CKRCancelGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKRCancelGridCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// The leg grid's delete column: the delete image only.
class COMBOBUILDER_API CKRDeleteGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKRDeleteGridCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// The shared part of the cells with a drop-down or spin button at the right: the cell rectangle of the
// last drawing, the button(s) and the centred text line left of them.
class COMBOBUILDER_API CKR_ButtonCellBase : public CGridCell {
  DECLARE_DYNAMIC(CKR_ButtonCellBase)
 public:
  CKR_ButtonCellBase();
  const CRect& GetDrawnRect() const { return m_rect; }
  const CRect& GetButtonRect() const { return m_rcButton; }

 protected:
  // The drop-down button from the rectangle (stored with it), drawn flat.
  void DrawDropButton(CDC* pDC, const CRect& rect);
  // One centred line in the rectangle cut at the button (transparent, the cell's font and format).
  void DrawCentredText(CDC* pDC, const CRect& rect, LPCSTR text);
  // The point of a press (relative to the cell) in the grid's client coordinates.
  CPoint Absolute(CPoint point) const { return CPoint(point.x + m_rect.left, point.y + m_rect.top); }
  // The leg grid's row record for a drawn grid row (1 + index); null without such a row.
  krbuilder::KR_struLegGridRow* LegRow(int nGridRow) const;
  // Posts to the grid's parent; nothing without one.
  void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) const;
  CRect m_rcButton;
  CRect m_rect;
};

// The market order type of a market-mode leg: "FAK" (4) or "FOK" (6); a press in the button swaps them.
class COMBOBUILDER_API CMarketPriceTypeGridCell : public CKR_ButtonCellBase {
  DECLARE_DYNCREATE(CMarketPriceTypeGridCell)
 public:
  CMarketPriceTypeGridCell();
  int GetMarketPriceType() const { return m_nMarketPriceType; }
  void SetMarketPriceType(int nType) { m_nMarketPriceType = nType; }
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

 protected:
  void OnClickDown(CPoint point) override;
  int m_nMarketPriceType;
};

// The leg's price mode ("限价", "市价", "对手盘" from its row); a press in the button posts WM_USER+369.
class COMBOBUILDER_API CPriceTypeGridCell : public CKR_ButtonCellBase {
  DECLARE_DYNCREATE(CPriceTypeGridCell)
 public:
  CPriceTypeGridCell();
  int GetLastCell() const { return m_nLastCell; }
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

 protected:
  void OnClickDown(CPoint point) override;
  int m_nLastCell;
};

// The leg's side: the cell's own text left of the button; a press in the button posts WM_USER+368.
class COMBOBUILDER_API CTradeTypeGridCell : public CKR_ButtonCellBase {
  DECLARE_DYNCREATE(CTradeTypeGridCell)
 public:
  CTradeTypeGridCell();
  int GetLastRow() const { return m_nLastRow; }
  int GetLastCol() const { return m_nLastCol; }
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

 protected:
  void OnClickDown(CPoint point) override;
  int m_nLastRow, m_nLastCol;
};

// The two spin cells: up and down buttons at the right, a display text, an in-place editor of their own.
// A press that ends an open editor posts nothing for that press.
class COMBOBUILDER_API CKR_SpinCellBase : public CKR_ButtonCellBase {
  DECLARE_DYNAMIC(CKR_SpinCellBase)
 public:
  CKR_SpinCellBase();
  const CRect& GetUpRect() const { return m_rcUp; }
  const CRect& GetDownRect() const { return m_rcDown; }
  // Frame-control states of the buttons (DFCS_FLAT, DFCS_INACTIVE; the down button has DFCS_SCROLLDOWN).
  int m_nUpState;
  int m_nDownState;
  int GetLastCell() const { return m_nLastCell; }
  const CString& GetShowText() const { return m_strShow; }
  void SetShowText(LPCSTR text) { m_strShow = text ? text : ""; }
  // Starts typing in the cell: an open editor gets the character; otherwise the cell's editor is made over
  // rect with the display text. FALSE (and no editor kept) when it cannot be created.
  BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar) override;
  void EndEdit() override;

 protected:
  void OnEndEdit() override;
  // Makes the editor (a window on success).
  virtual CWnd* CreateEditor(CRect rect, DWORD dwStyle, UINT nID, int nRow, int nCol, UINT nChar) = 0;
  void DrawSpin(CDC* pDC, const CRect& rect);
  // Posts msg with 1 (up) or 0 (down) and the packed id for a press in a button of a valid cell.
  void PressSpin(CPoint point, UINT msg);
  // Whether this press is the one that ended the editor (the grid ends an open editor before it hands the
  // press to the cell): the message being handled then and now are the same.
  bool PressEndedEditor();
  CRect m_rcUp, m_rcDown;
  int m_nLastCell;
  CString m_strShow;
  LONG m_nEndTime;
  DWORD m_dwEndPos;
  BOOL m_bEndSeen;
};

// The leg quantity: the row's quantity (below 1 it becomes 1 in the row); WM_USER+402 from the buttons;
// edited in a CNumberEdit.
class COMBOBUILDER_API CNumSpinCtrlButtonCell : public CKR_SpinCellBase {
  DECLARE_DYNCREATE(CNumSpinCtrlButtonCell)
 public:
  CNumSpinCtrlButtonCell();
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

 protected:
  void OnClickDown(CPoint point) override;
  CWnd* CreateEditor(CRect rect, DWORD dwStyle, UINT nID, int nRow, int nCol, UINT nChar) override;
};

// The leg price: the display text, a zero text replaced by the row's price; WM_USER+404 from the buttons
// (not while the editor is open); edited in the builder's price editor.
class COMBOBUILDER_API CPriceSpinCtrlButtonCell : public CKR_SpinCellBase {
  DECLARE_DYNCREATE(CPriceSpinCtrlButtonCell)
 public:
  CPriceSpinCtrlButtonCell();
  int m_nFourDecimals;
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

 protected:
  void OnClickDown(CPoint point) override;
  CWnd* CreateEditor(CRect rect, DWORD dwStyle, UINT nID, int nRow, int nCol, UINT nChar) override;
};

// The leg grid's order button: b.png centred.
class COMBOBUILDER_API CKROrderGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKROrderGridCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// The builder's header cells: QueryKit's header cell with darker border lines.
using CKR_BuilderHeadGridCell = CKR_DarkHeadGridCell;

// What a board grid tells its plain cells about the marked half-row: the first group is F columns, G columns
// are left out, the second group is the next S columns. The board grid implements it.
class COMBOBUILDER_API IKrHalfRowGroups {
 public:
  virtual ~IKrHalfRowGroups() {}
  virtual void GetHalfRowGroups(int& nFirst, int& nGap, int& nSecond) const = 0;
};

// The board's plain cell: its own or the default colours, right and bottom edges, the part of the marked
// half-row frame (state bit 0x100) its column carries, and the text centred up and down (format 0: 23
// pixels in from the left).
class COMBOBUILDER_API CKR_NormalGridCell : public CKR_GridCtrlItem {
  DECLARE_DYNCREATE(CKR_NormalGridCell)
 public:
  BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;
};

// ---------------------------------------------------------------------------------------------
// In-place editors
// ---------------------------------------------------------------------------------------------

// The quantity editor: the grid's in-place edit, three characters at most, on white.
class COMBOBUILDER_API CNumberEdit : public CInPlaceEdit {
 public:
  CNumberEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
              UINT nFirstChar);
  ~CNumberEdit() override;
  // Pastes refused so far, each signalled by the edits' beep.
  int Refusals() const { return m_nRefusals; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  CBrush m_brWhite;
  int m_nRefusals = 0;
};

namespace krbuilder {

// The price editor: the grid's in-place edit with the price filter (3 integer digits, 4 decimals, one
// point), ten characters at most, no border painted, on white; page keys and arrows end it unless it was
// opened by a click; the character that opened it is posted to it (WM_IME_CHAR above 127). A paste (Ctrl+V,
// Shift+Insert, the context menu) goes in whole under the same filter and limit, or not at all.
class COMBOBUILDER_API CPriceEdit : public CInPlaceEdit {
 public:
  CPriceEdit(CRect& rect, CWnd* pParent, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
             UINT nFirstChar);
  ~CPriceEdit() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL ExitsOnArrows() const { return m_bExitOnArrows; }
  int m_nDecimals;   // 4
  int m_nIntDigits;  // 3
  // Pastes refused so far, each signalled by the edits' beep.
  int Refusals() const { return m_nRefusals; }

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnTextChanged();
  afx_msg void OnNcPaint() {}
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  CBrush m_brWhite;
  int m_nRefusals = 0;
};

// The builder's numeric edit: ShellWidgets' edit with the builder's rule set.
class COMBOBUILDER_API CNumEdit : public ::CNumEdit {
 public:
  CNumEdit() : ::CNumEdit(KR_NUMEDIT_BUILDER) {}
};

// The strategy kind button: PngButton with the builder's look (grey fill, one strip frame per draw state,
// 宋体 13 caption) that shows the explanation panel for its kind on the first mouse move and hides it on
// leave or press.
class COMBOBUILDER_API PngButton : public ::PngButton {
 public:
  PngButton();
  int m_nKind;                // the strategy kind it stands for
  ::CKRStrategyExplain* m_pExplain;  // the window's panel, or null

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void HidePanel();
};

// The trade button's builder look: a large bold caption when no side is set.
COMBOBUILDER_API void SetBuilderLook(CButton_Ext& button);

// The left-tabbed strip: tabs stacked on the left from the two tab images stretched over each tab, wrapped
// bold captions, the page area beside them.
class COMBOBUILDER_API CCoolTabCtrl : public ::CCoolTabCtrl {
 public:
  CCoolTabCtrl();
  // The builder's strip: tabs on the left, the given control id (the builder's is 43321).
  BOOL Create(const RECT& rc, CWnd* pParent, UINT nID = 43321);
  void CalcItemRects() override;

 protected:
  void DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) override;
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  CFont m_fontTab;  // 宋体 14 bold, the captions
};

}  // namespace krbuilder

// The price edit of the builder's order box: OrderKit's price edit (with the price list) on the builder's
// rule set: digits only until the owner turns decimals on, four integer digits, three decimals, no grouping,
// a minus sign allowed. Text changes reach the parent as EN_CHANGE.
class COMBOBUILDER_API CPriceEditExt : public ::CPriceEdit {
 public:
  CPriceEditExt();
};

// ---------------------------------------------------------------------------------------------
// Explanation panel
// ---------------------------------------------------------------------------------------------

// A 180 x 95 rounded pop-up beside a kind button with the kind's title and text. It hides itself at the
// first key, press or move that reaches it and hands that input on: keys to the owner, presses and moves to
// the window under the point (client or non-client form; a second left press within the double-click time
// arrives as a double click). It never shows while no window of the thread has the focus.
class COMBOBUILDER_API CKRStrategyExplain : public CWnd {
 public:
  CKRStrategyExplain();
  ~CKRStrategyExplain() override;
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The pop-up, once; non-zero when the window exists. The owner hides it at once.
  virtual BOOL Create(CWnd* pOwner);
  // Shows the panel for the current kind with its top-left at the rectangle's top-right (parent's client
  // coordinates). Nothing for an empty rectangle, a shown panel or a thread without a focus window.
  void ShowExplain(CWnd* pParent, const CRect& rect);
  void GetExplainText(CString& title, CString& text) const;
  // Hides the panel, releasing the mouse capture when it holds it.
  void HideExplain();
  int m_nKind;  // written by the kind button before it asks the panel to show
  CWnd* GetOwnerWnd() const { return m_pOwner; }
  static const char* ClassName() { return "ZSTRATEGYTIP"; }

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
  // White face, grey rounded frame, the bold title and the wrapped text.
  void PaintPanel(HDC dc);
  // Posts a press or move to the window under the screen point (the owner when it is the panel itself).
  void HandOn(UINT msg, WPARAM wParam, POINT screen);
  CWnd* m_pOwner;
  HWND m_hCreated;
  BOOL m_bRegion;
  LONG m_nLastPress;  // message time of the last left press, -1 none
  UINT m_nDblTime;
  CFont m_fontText, m_fontTitle;
};
