// OrderKit: the order windows' own controls, built once and linked by OrderDesk, LadderDesk and the later
// order windows (which extend them by settings or overrides, never by a copy):
//   CPriceEdit       the price edit: a numeric edit with the order boxes' rules and the price-level list
//                    (QuickFind's drop-down of kind KR_SEARCH_PRICE) under it;
//   CButton_Ext      the trade button: a four-state strip, a selected image, one caption or a trade title
//                    with a price, drawn off screen;
//   CKR_EntrustSure  the modal order confirmation with the contract's risk warning and its tick; its
//                    template (23015) is OrderKit's own, whichever module shows it.
// The rules without windows are OrderKitCore (KrOrderKitCore.h). User-interface thread only.
#pragma once

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGdiPlus.h"
#include "KrOrderKitCore.h"
#include "KrPngButton.h"
#include "KrQuickFind.h"
#include "KrShellWidgets.h"

#ifdef ORDERKIT_BUILD
#define ORDERKIT_API KR_DLL_EXPORT
#else
#define ORDERKIT_API KR_DLL_IMPORT
#endif

// ---- price edit

// A numeric edit (the order boxes' rule set; the owner sets decimal mode and the digit limits) with the
// price-level list under it. A click shows the list (as wide as the edit, 130 pixels high, right under
// it, not activated); a pick writes the price name into the edit; every change of the text reaches the
// parent as the ordinary EN_CHANGE. While the list is shown, Enter, Escape and a double click close it
// (Enter then sends no IDOK to the dialog) and Down moves the focus into the list.
class ORDERKIT_API CPriceEdit : public CNumEdit {
 public:
  CPriceEdit();
  ~CPriceEdit() override;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Makes the price-level list with this edit as its owner (once; the edit window must exist). The list
  // may also be made by the owner and stored in m_pDropDown; the edit deletes it either way. TRUE when the
  // list window exists.
  BOOL CreatePriceList();
  // Hides a shown list, clears the flag, focus to the edit with the caret at the start of the text.
  // Nothing while the list is closed.
  void CloseDropDown();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nListShown;              // 1 while the list is shown
  CKR_DropDownWnd* m_pDropDown;  // owned: deleted with the edit

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnSearchPick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDropClosed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void HideList();
};

// ---- trade button

// Picture paths of the order boxes (beside the program).
#define KR_ORDER_IMAGE_ORDER L"config\\icon\\Ordinary_order.png"
#define KR_ORDER_IMAGE_TRADE L"config\\icon\\Ordinary_bs.png"
#define KR_ORDER_IMAGE_BUY L"config\\icon\\Ordinary_buy.png"
#define KR_ORDER_IMAGE_SELL L"config\\icon\\Ordinary_sell.png"

// The trade button: PngButton's strip, mouse tracking and double click as a second press, drawn over a
// grey background into an off-screen DC. The owner writes the colours, flags and caption directly.
// Side -1 draws the caption centred (in the highlight colour); side 1 (buy) or any other (sell) draws the
// title in Arial 25 bold at the bottom and the price text at the top left (buy) or right (sell).
class ORDERKIT_API CButton_Ext : public PngButton {
 public:
  CButton_Ext();
  ~CButton_Ext() override;

  // second 0: the four-state strip, and the button takes one frame's size; otherwise the selected image
  // (drawn instead of the strip while m_bSelected), no sizing. A relative path is taken beside the
  // program; a file that cannot be read leaves no image (a zero-size button for the strip).
  void SetImageFile(const wchar_t* path, int second);
  // Stores the side and the three texts (the quantity is kept, not drawn); the caller invalidates.
  void SetTradeInfo(int side, CString title, CString price, CString quantity);
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  BOOL m_bHeldDown;  // picture 3 whatever the mouse does: the chosen button of a group
  Gdiplus::Bitmap* m_pSelectedImage;
  COLORREF m_crHighlight;  // trade texts while hovered, pressed or held down; the single caption
  COLORREF m_crNormal;     // trade texts otherwise
  BOOL m_bSelected;        // the selected image and the side's own text colour
  int m_nSide;             // KR_TRADE_SIDE_*
  CString m_strTitle, m_strPrice, m_strQuantity;
  int m_nCaptionWeight;    // the large single caption's weight (FW_NORMAL; the strategy builder's FW_BOLD)

  // What the last DrawItem chose (tests).
  COLORREF GetLastTextColour() const { return m_crLastText; }
  BOOL GetLastDrewSelected() const { return m_bLastSelected; }

 private:
  void DrawTexts(HDC dc, bool highlighted);
  COLORREF m_crLastText;
  BOOL m_bLastSelected;
};

// ---- client tag

// The client tag of an order box's 140202 and 140200 rows (24 bytes: 11 bytes and zeros): the last four
// characters of the terminal's adapter text (the adapter whose first IP address is 127.0.0.1, else the
// first with an IP address and a gateway), or *counter as "%04d" (then raised) when there is none; then
// the year's low byte, month, day, hour, minute, second and the milliseconds' low byte of one local clock
// reading, each kept in 1..255 by ToolBox's reference builder. The number of tag bytes (11). The adapter
// text is read from the adapter walk with the first tag and kept for the later ones.
ORDERKIT_API int KR_OrderClientTag(int* counter, char tag[24]);
// The same tag over the adapter of the other fallback: the adapter whose first IP address is 127.0.0.1, else
// the first whose first mask and first gateway are both set and not "0.0.0.0" (the builder's order box).
ORDERKIT_API int KR_OrderClientTagMask(int* counter, char tag[24]);
// Forgets the kept adapter text: the next tag walks the adapters again (an adapter added or changed).
ORDERKIT_API void KR_OrderClientTagRefresh();

// ---- order confirmation

enum : UINT {
  KR_IDD_ENTRUSTSURE = 23015,
  KR_IDC_ENTRUST_TEXT = 23061,
  KR_IDC_ENTRUST_WARN = 23063,
  KR_IDC_ENTRUST_TICK = 23064,
  KR_IDC_ENTRUST_TICKLABEL = 23066,
};

// The modal confirmation of one order: the summary, and unless m_nNoWarning the contract's risk warning
// with the tick "不再提示该合约的风险" (a click on its label toggles it). After DoModal returned IDOK,
// m_nDontRemind is 1 when the tick was set; Cancel leaves it 0.
class ORDERKIT_API CKR_EntrustSure : public CKR_DialogExt {
 public:
  explicit CKR_EntrustSure(CWnd* pParent = nullptr);
  ~CKR_EntrustSure() override;

  void SetTitle(CString text) { m_strTitle = text; }
  void SetEntrustText(CString text) { m_strEntrust = text; }
  void SetWarnText(CString text) { m_strWarn = text; }
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  int m_nDontRemind;  // written by the dialog on OK
  int m_nNoWarning;   // set by the caller: 1 hides the warning line and the tick

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnTickLabel();
  DECLARE_MESSAGE_MAP()

  CStatic m_stText;
  CBrush m_brBack;
  CString m_strTitle;
  CString m_strEntrust;
  COLORREF m_crBack;
  CFont m_font;
  CString m_strWarn;
  CStatic m_stWarn;
  CButton m_btnTick;
  CStatic m_stTickLabel;
};

// ---- the order-answer log

// One LogSink line (level 7, the given module) per 140200 answer row (rows: count CKROptionAnsFun0200):
// "委托失败,合约编码:...,市场:...,..." for a refused row, the "委托成功..." line of its price type for a
// taken one (QueryKitCore's answer lines under the caller's krquery::EntrustLineRule: 0 every price type, 1
// the ladder's). Nothing for null rows or a count of 0 or less.
ORDERKIT_API void WriteOrderLog(int count, char* rows, int module, int lineRule = 0);
