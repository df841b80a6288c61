// StockDesk's trade window: the frame "股票交易" (hub key 40000/40008) with the price board of DepthBoard at
// the left, the order box in the middle and the query window at the right, and the library's stock account
// block. In namespace stockdesk: OrderDesk's frame has a class of the same name.
//   CKRDialog_StockTrade   the frame (template 7000): builds and lays out the children, hands the box's code to
//                          the board (WM_KR_STOCKDESK_CODE), takes codes from other windows (WM_USER+709, after
//                          the stock login check) and from the position pane (WM_KR_STOCKDESK_HOLDROW);
//   CKRDialog_NormalTrade  the order box (template 321): code entry, followed or typed price, price sources from
//                          the menus 330/340 and from board clicks, quick quantities, buyable/sellable/held
//                          shares from its own 110301/110302 queries, and EntrustOrder (checks, confirmation,
//                          the split above 1,000,000 shares, one 110200 request, answers and log lines).
#pragma once

#include <string>
#include <vector>

#include "KrDepthBoard.h"
#include "KrDialogExt.h"
#include "KrPngButton.h"
#include "KrStockDesk.h"
#include "KrStockDeskBoxCore.h"
#include "KrStockTradeLines.h"

#define WM_KR_STOCKDESK_CODE (WM_USER + 1000)        // box to frame: wParam {box window, message}, lParam the code record
#define WM_KR_STOCKDESK_TAKECODE (WM_USER + 709)     // from other windows: wParam the code text
#define WM_KR_STOCKDESK_BOARDPICK (WM_USER + 29017)  // board to box (30041): wParam the snapshot, lParam the level

namespace stockdesk {

// What WM_KR_STOCKDESK_CODE's wParam points to: where the board posts its clicks.
struct NotifyPair {
  HWND wnd;
  UINT_PTR message;
};

// ---- the stock account block --------------------------------------------------------------------------------

// What the library keeps of the logged-in stock account: the first stock trade server (its login, shareholder
// and item rows copied) and the first stock market server. Filled when the library starts, again after each
// passed login check and whenever its server no longer names a logged-in stock server; emptied (ids -1) when
// the library unloads. UI thread only.
struct StockAccountBlock {
  int server = 0;  // 0 none found, -1 after unload
  int market = 0;  // market server handle
  std::vector<char> logins;   // 244-byte rows
  std::vector<char> holders;  // 119-byte rows
  std::vector<int> items;
  int holderIndex = 0;
};
StockAccountBlock& AccountBlock();
// Fills the block from the data layers (false, block unchanged, when a server list cannot be read).
bool FillAccountBlock();
// Refills the block when its server no longer names a stock server with a logged-in account.
void RefreshAccountBlock();
void ReleaseAccountBlock();
// The stock login check of the frame (LoginBatch's, then the block refreshed when it passed). Tests may put
// another check in place (null: LoginBatch's).
typedef int (*StockLoginCheck)();
void SetStockLoginCheck(StockLoginCheck check);
int CheckStockAccountLogin();

// ---- the order box ------------------------------------------------------------------------------------------

class CKRDialog_NormalTrade : public CKRDialog {
 public:
  CKRDialog_NormalTrade();
  ~CKRDialog_NormalTrade() override;

  // Makes a code of the list the box's code, as if typed; other texts change nothing.
  void SelectCode(const char* code);
  // Places an order: 1 buy, 2 sell.
  void EntrustOrder(int side);

  int m_bTenLevel;  // the price-source menu and the board's clicks take ten levels

  // Read-outs for the frame and tests.
  const std::string& Code() const { return m_strCode; }
  int PriceSource() const { return m_nPriceSource; }
  int PriceType() const { return m_nPriceType; }
  int Decimals() const { return m_nDecimals; }
  bool Following() const { return m_bFollow != 0; }
  bool LimitMode() const { return m_bLimitMode != 0; }
  int TradeServer() const { return m_nTradeServer; }
  int MarketServer() const { return m_nMarketServer; }
  int CodeCount() const { return (int)m_codes.size(); }
  const char* LastOrderRef() const { return m_szOrderRef; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBoardPick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBuy() { EntrustOrder(1); }
  afx_msg void OnSell() { EntrustOrder(2); }
  afx_msg void OnCodeChange();
  afx_msg void OnConfirmClicked();
  afx_msg void OnModeChange();
  afx_msg void OnMarketTypeChange();
  afx_msg void OnSpin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnQueryAgain();
  afx_msg void OnSourceCommand(UINT id);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnHelpMsg(WPARAM, LPARAM) { return TRUE; }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void LoadServers();
  // Binds the first stock server with a logged-in account (again when the bound one has ended).
  void BindTradeServer();
  const CKRZIVeravServerAccountInfo* Account() const;
  const CKRDCM_struStockMarketCode* FindCode(const std::string& code) const;
  void ClearCode();
  void RequestSnapshot();
  bool ReadSnapshot();
  void RefreshSnapshot();
  void ShowBuyable();
  void SendQueries(bool positions, bool funds);
  void FillMarketList();
  void SetFollow(bool follow);
  void SetPriceText(int64_t price);
  void SetPriceDecimals(int decimals);
  // Whether a click at lParam (client point) sent to target is one on a greyed control of the box.
  bool GreyedControlAt(HWND target, LPARAM lParam) const;
  void FocusQuantity();
  void ReadyNextOrder();
  int HoverIdAt(CPoint point) const;
  bool ServerReady(bool trade) const;
  std::string MakeOrderRef();
  void ShowAnswerRows(const char* rows, int count, bool failed);
  void LogError(int line, const char* text);

  // Servers and lists.
  CKRZIVeravServerAccountInfo* m_pAccounts;
  int m_nAccounts;
  int m_nTradeServer, m_nTradeIndex;
  int m_nMarketServer;
  std::vector<CKRDCM_struStockMarketCode> m_codes;
  CKRDCM_struStockMarketCode m_record;  // the chosen code's row
  bool m_bHasRecord;
  CKRDCM_struStockMarketData m_snapshot;
  bool m_bHasSnapshot;
  std::vector<char> m_funds;      // 98-byte rows
  std::vector<char> m_positions;  // 237-byte rows
  std::vector<char> m_answers;    // 216-byte rows
  NotifyPair m_notify;            // {box window, 30041}

  std::string m_strCode, m_strName;
  std::string m_strSentCode;  // the code of the last order sent
  krstock::WaitedOrders m_waited;  // the orders sent whose answers are still awaited
  int m_nMarketKind;
  int m_nDecimals;
  int m_bFollow;
  int m_nPriceSource;
  int m_bLimitMode;
  int m_nPriceType;
  int m_bBuyableDone;
  int m_bConfirm;
  int64_t m_nQuantity, m_nPrice;
  uint32_t m_nLimitUp, m_nLimitDown;
  int m_nHoverId;
  CRect m_rcHover;
  bool m_bTracking;
  int m_nRefCounter;
  char m_szAdapter[13];
  char m_szOrderRef[24];

  CBrush m_brush;
  CFont m_font;
  CKRStockCodeEdit m_code;
  CNumEdit m_price;
  CKRAmountEdit m_quantity;
  CKRComboBox m_mode, m_marketType;
  PngButton m_buy, m_sell;
};

// ---- the frame ----------------------------------------------------------------------------------------------

class CKRDialog_StockTrade : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_StockTrade)

 public:
  CKRDialog_StockTrade();
  ~CKRDialog_StockTrade() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  CKRDialog_NormalTrade& Box() { return m_box; }
  CStockDeskQueryWnd& Query() { return m_query; }
  CKRWnd_BSHQ& Board() { return m_board; }
  const CString& IniPath() const { return m_strIniPath; }
  bool LayoutReady() const { return m_bLayoutReady != 0; }
  // The least client: the board and the box with every control of theirs whole, and a query window of some
  // columns beside them.
  CSize LeastClientSize() const override;
  enum { kQueryLeastWidth = 260 };

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  afx_msg LRESULT OnBoxCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTakeCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHoldRow(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnHelpMsg(WPARAM, LPARAM) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  void Layout();

  int m_bLayoutReady;
  CString m_strConfigFolder, m_strIniPath;
  CKRDialog_NormalTrade m_box;
  CStockDeskQueryWnd m_query;
  CKRWnd_BSHQ m_board;
};

}  // namespace stockdesk
