// QuickFind: the code-search edit CKR_SmartSearchEdit. While the user types the start of a code, a
// borderless top-most pop-up (CKR_DropDownWnd) under the edit lists every option and stock whose code
// begins with the text - options first, each in the order of its code table - in the virtual-mode grid
// CKR_SpecialGridCtrl. Arrows move the highlight, Enter or a double click picks, and a completed code
// (six characters of a stock list, eight of an option code) picks by itself: the edit then sends its
// parent WM_KRSEARCH_PICK (wParam: the code text, valid during the call; lParam: the market number).
//
// The code tables come from the market data layer: the option code list (kind 1012) of the option market
// server and the stock code list (kind 1010) of the stock market server, as the list's kind searches them.
// The list takes what the layer has when it is made and again before every filter, and asks every 500 ms
// while one is missing; a code completed before its table came is picked once it is there. The market
// servers follow the one server rule (KrServerHeld.h): a server the layer no longer knows is looked up
// again and its table read anew. The list opens under its edit, or above it where the work area ends
// below (KrAfxPlace.h).
//
// The same pop-up with the list kind KR_SEARCH_PRICE is the order boxes' price-level list: one head
// "盘口价位" over the four names "对手价", "涨停价", "跌停价", "最新价", no code tables, no edit of this
// library. Its owner is any window: a pick sends the owner WM_KRSEARCH_PICK (wParam the name, lParam 0)
// and every close the list makes itself (a pick, Escape, the focus leaving the list) sends it
// WM_KRDROP_CLOSED. A click on a row or Enter on the highlighted row picks; Up and Down wrap.
#pragma once
#include "GridBox.h"
#include "KrAfx.h"
#include "KrExport.h"
#include "KrMarketCodes.h"

#ifdef QUICKFIND_BUILD
#define QUICKFIND_API KR_DLL_EXPORT
#else
#define QUICKFIND_API KR_DLL_IMPORT
#endif

#define WM_KRSEARCH_PICK (WM_USER + 101)  // to the edit's parent: wParam const char* code, lParam market
#define WM_KRDROP_PICK (WM_USER + 271)    // to the pop-up: wParam the picked grid row
#define WM_KRDROP_CLOSED (WM_USER + 272)  // to an owner that is not a search edit: the list closed itself

// List kinds of OnCreate_Drop: which tables are searched (bit 0 stocks, bit 1 options); KR_SEARCH_PRICE
// is the price-level list.
enum { KR_SEARCH_STOCK = 1, KR_SEARCH_OPTION = 2, KR_SEARCH_BOTH = 3, KR_SEARCH_PRICE = 4 };
// The owner-list kind: stocks only, from a list the owner hands in (CKR_DropDownWnd::SetCodeList) instead of
// the layer's tables. Its edit never picks by itself: an empty or complete (six-character) text only hides
// the list; a row chosen in the list (double click, Enter) is sent to the edit's parent as WM_KRSEARCH_PICK
// with lParam 0 and the edit's text is left to the parent. While the list is shown, Down in the edit moves
// the focus into the list (its first row highlighted), Enter and a double click hide it, Escape hides it
// with the caret at the end of the text. The focus leaving the edit for anything but the list hides the list
// and keeps the shown state (Down brings the list back). Its grid shows the query grid's coded texts with the
// markets 0 "深A" and 1 "沪A" (other market numbers as they are), only the business kind 1 "买入" in red, and
// every data row on the grid's background.
enum { KR_SEARCH_OWNER_STOCK = 8 };
// The price-level list's rows: NUL-terminated names of this many bytes.
enum { KR_PRICE_LEVEL_SIZE = 20, KR_PRICE_LEVEL_COUNT = 4 };

// Value type code of the market column: the market number's name.
#define KR_GRIDTYPE_MARKETNAME 31013

// The list's rows: 76-byte option code records; stocks are turned into that form.
// Filters the tables by the text's prefix into rows (count rows in use, capacity rows allocated with new[]).
// Without text the count becomes 0 and nothing else changes. Options of the kind's bit 2, then stocks of
// bit 1, each in table order; the array is replaced only when it must grow. Returns the count.
QUICKFIND_API int KR_FilterCodes(const char* text, int kind, const CKRDCM_struOptionMarketCode* options,
                                 int optionCount, const CKRDCM_struStockMarketCode* stocks, int stockCount,
                                 CKRDCM_struOptionMarketCode*& rows, int& count, int& capacity);
// A stock record as a list row: code (16 bytes) in the code and trade code fields, the name cut to 16
// bytes before a split double-byte character, the market number.
QUICKFIND_API void KR_StockToListRow(const CKRDCM_struStockMarketCode& stock, CKRDCM_struOptionMarketCode& row);
// The list's name of a market number: 0 "深A", 1 "沪A", 6 "沪市", 7 "深市"; null for any other.
QUICKFIND_API const char* KR_MarketName(int market);

// The market data calls every pop-up makes; null puts back the layer's own exports.
QUICKFIND_API void KR_QuickFindSetMarketCalls(const KR_MarketCalls* calls);

class CKR_DropDownWnd;
class CKR_SmartSearchEdit;

// The code list grid: virtual mode over fixed-size records described by column heads, market names,
// a wrapping row highlight on the arrow keys, picks posted to its parent.
class QUICKFIND_API CKR_SpecialGridCtrl : public CKR_GridCtrlExt {
  DECLARE_DYNCREATE(CKR_SpecialGridCtrl)
 public:
  CKR_SpecialGridCtrl();
  ~CKR_SpecialGridCtrl() override;

  void InitGridAppearance();
  // Moves the highlight one row up (-1) or down (+1), wrapping at both ends.
  void MoveHighLight(int step);
  int GetPickRow() const { return m_nPickRow; }

  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText, unsigned long& crBack,
                   unsigned int& nFormat, LOGFONTA*& pFont, unsigned long& nState) override;
  int OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText, unsigned long& crText,
                              unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont) override;

 protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  DECLARE_MESSAGE_MAP()

  void Pick(int row);
  void KeyDownToParent(UINT vk);
  CKR_DropDownWnd* DropParent() const;
  bool PriceList() const;
  bool OwnerList() const;
  int OwnerListItem(KRGRIDCTRL_HEAD* pHead, char* pText, unsigned long& crText);

  int m_nPickRow;
};

// The pop-up list; reached through its owner (a search edit, or the price edit of an order box).
class QUICKFIND_API CKR_DropDownWnd : public CWnd {
 public:
  explicit CKR_DropDownWnd(int kind);
  ~CKR_DropDownWnd() override;

  virtual int CreateDropDown(CWnd* pOwner);
  // Shows the list at the screen rectangle, topmost and not activated. The code lists filter by the text
  // first (and show only while some window has the focus); the price list shows its four rows.
  void ShowDropDown(RECT rcScreen, CWnd* pOwner, const char* text = nullptr);
  void HideDropDown();
  // The focus into the grid; the row picked last is highlighted again when it is a list row.
  void FocusList();
  // Tells the owner the list closed itself: a search edit's list-shown state is cleared, any other owner
  // is sent WM_KRDROP_CLOSED.
  void TellOwnerClosed();
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The owner-list kind's stocks: a copy of n 60-byte code records (none or n of 0 empties the list).
  void SetCodeList(const CKRDCM_struStockMarketCode* records, int n);

  CKR_SpecialGridCtrl& GetGrid() { return m_grid; }
  CWnd* GetOwnerWnd() const { return m_pOwner; }
  // The owner when it is a search edit, else null.
  CKR_SmartSearchEdit* GetOwnerEdit() const;
  int GetKind() const { return m_nKind; }
  const CKRDCM_struOptionMarketCode* GetRows() const { return m_pRows; }
  int GetRowCount() const { return m_nRows; }
  int GetOptionCount() const { return m_nOptions; }
  int GetStockCount() const { return m_nStocks; }
  // The option and stock market servers found; -1 until found.
  long long GetOptionHandle() const { return m_nOptionHandle; }
  long long GetStockHandle() const { return m_nStockHandle; }
  // Runs the filter alone, as a keystroke does.
  int FilterCodes(const char* text);
  // Whether the load timer (1000) still runs: until the code tables of the list's kind are there, or for the
  // price list until its first tick.
  BOOL IsLoading() const { return m_bLoadTimer; }
  // Whether the code tables the list's kind searches are there (always for the price and owner lists).
  bool HasTables() const;
  // Whether a market server of the list's kind was found.
  bool HasServer() const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnDropPick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg LRESULT OnGiveBack(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The market servers by the one server rule, then the missing tables; the timer again while one is missing.
  void LoadTables();
  void HoldServers();

  CKR_SpecialGridCtrl m_grid;
  KRGRIDCTRL_HEAD m_heads[40];
  int m_nHeads;
  CWnd* m_pOwner;
  int m_bCreated;
  CKRDCM_struOptionMarketCode* m_pOptions;
  int m_nOptions;
  CKRDCM_struStockMarketCode* m_pStocks;
  int m_nStocks;
  CKRDCM_struOptionMarketCode* m_pRows;
  int m_nRows, m_nCapacity;
  CKRRADorivuServerAccountInfo* m_pServers;
  int m_nServers;
  long long m_nOptionHandle, m_nStockHandle;
  int m_nKind;
  char m_priceRows[KR_PRICE_LEVEL_COUNT][KR_PRICE_LEVEL_SIZE];
  BOOL m_bLoadTimer;
  bool m_bTakingFocus = false;  // FocusList is moving the focus into the rows
};

class QUICKFIND_API CKR_SmartSearchEdit : public CEdit {
  DECLARE_DYNAMIC(CKR_SmartSearchEdit)
 public:
  CKR_SmartSearchEdit();
  ~CKR_SmartSearchEdit() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int OnCreate_Drop(int kind);
  // change -1: the text is set without a search or a notice.
  void SetEditText(CString text, int change);
  void SetIsMsgChangeEdit(int change) { m_nChange = change; }
  int GetIsMsgChangeEdit() const { return m_nChange; }
  void SetName(CString name) { m_strName = name; }
  CString GetName() const { return m_strName; }
  void SetMarketType(int market) { m_nMarketType = market; }
  int GetMarketType() const { return m_nMarketType; }
  int GetTipShowState() const { return m_nShown; }
  void SetTipShowState(int shown) { m_nShown = shown; }
  void SetTipWndShow();
  void SetTipWndHide();
  CKR_DropDownWnd* GetDropDown() const { return m_pDrop; }
  // The module-wide flag: the next left click into any search edit selects all its text.
  static int GetSelectAllOnClick();
  // When the list is shown: hides it, clears the shown state and gives the edit the focus with the caret at
  // the end of its text.
  void HideDropDownAndFocus();
  // A code completed while the list's tables were still on their way is picked now that they are there
  // (the list's timer calls it); nothing when no code waits or the text changed since. When the focus has left
  // the edit meanwhile, it stays where it went and the list stays closed.
  void TakeWaitingPick();
  // The screen rectangle a list of this size opens at: under the edit from its left edge to right, or above
  // it where the work area ends below; kept inside the work area.
  CRect DropRect(int right, int height) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg BOOL OnEditChanged();
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);

 protected:
  afx_msg void OnMoving(UINT fwSide, LPRECT pRect);
  DECLARE_MESSAGE_MAP()

  void Notify(const CString& code, int market);
  void PlaceDrop(int right);
  void PickCompleted();
  bool OwnerList() const { return m_pDrop && m_pDrop->GetKind() == KR_SEARCH_OWNER_STOCK; }
  BOOL OwnerListChanged();
  BOOL OwnerListKey(MSG* pMsg);
  void OwnerListKillFocus(CWnd* pNewWnd);

  int m_nShown;
  CKR_DropDownWnd* m_pDrop;
  CString m_strText;
  CString m_strName;
  RECT m_rcDrop;
  int m_nMarketType;
  int m_nChange;
  CString m_strWaiting;  // a completed code waiting for the list's tables
};
