// AssetPanel: the window "资产查询" (hub key 50000/50002). The option account's dynamic equity, available
// funds, used margin and frozen funds, option position value, two risk degrees (AccountStore's kept 140301)
// and the estimate of the funds needed to deliver on in-the-money short puts (140302, QuoteStore's 1032 and
// 1101), in one of two layouts: a vertical panel of read-only edits inside the host dialog, or a painted
// strip that floats on top in place of the host. ">> 横版" and ">> 竖版" switch; the layout in use is kept in
// the data folder's funddata.data. The texts, the estimate and the file are AssetPanelCore's; these classes
// move messages and data between the data layers, the windows and those functions.
#pragma once

#include <set>
#include <string>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrAssetPanelCore.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrGdiPlus.h"
#include "KrQuoteStore.h"

#ifdef ASSETPANEL_BUILD
#define ASSETPANEL_API KR_DLL_EXPORT
#else
#define ASSETPANEL_API KR_DLL_IMPORT
#endif

extern "C" {
// Registers the window with the hub (50000, 50002, 1, "资产查询"); 0.
ASSETPANEL_API int KR_RegistInit();
// The host's run-time class, the module and template 9001; 0.
ASSETPANEL_API int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId);
}

// What both layouts read from the data layers: the option trade server with its account, the kept funds and
// position rows, the market servers, the option basic information (indexed once per load) and the
// underlyings' snapshots. Every array is a new[] array the layers hand out; freed here.
class ASSETPANEL_API CKRFundSource {
 public:
  CKRFundSource() = default;
  ~CKRFundSource();
  CKRFundSource(const CKRFundSource&) = delete;
  CKRFundSource& operator=(const CKRFundSource&) = delete;

  // Finds the option trade server (kind 10114) in the trade server list, read when none is held. 1 found;
  // 0 not (id and index unchanged). The account text is that server's first login row's account, or empty.
  // A list without the option server or without its login rows is read again next time, so an account
  // that logs in after the window opened is found; so is a list whose option server has ended (a lost link
  // and a new login on a new server, KrHeldServerStale).
  int FindTradeServer();
  // Whether the option trade server held has ended: the window looks it up again.
  bool TradeServerEnded() const;
  // Reads the market server list again: the last option (10213) and stock (10211) servers. 1 when the
  // option market server is known.
  int FindMarketServers();
  // The kept 140301 rows of the option server into the funds buffer; the row count (0 without).
  int ReadFunds();
  // The estimate (yuan): false when there are no basic records or no positions. findServer: a position
  // read without the option server looks for it first (the strip), else keeps the rows it has (the panel).
  bool PutDeliveryFund(bool findServer, double& yuan);
  // The underlying snapshot of a code record from the stock market server. A code without one is
  // subscribed once (notify gets the market layer's notices), so the next estimate has it.
  bool Snapshot(const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out);

  const CKROptionAnsFun0301* Funds() const { return reinterpret_cast<const CKROptionAnsFun0301*>(m_pFunds); }
  const CKRZIVeravServerAccountInfo* OptionEntry() const;

  HWND m_notify = nullptr;  // the window the snapshot subscriptions answer to
  CKRZIVeravServerAccountInfo* m_pServers = nullptr;
  int m_nServers = 0;
  int m_nOptionServer = -1, m_nOptionIndex = -1;
  CString m_strAccount;  // the account alone; empty without the option server's login rows
  char* m_pFunds = nullptr;
  int m_nFunds = 0, m_nFundBytes = 0;
  char* m_pPositions = nullptr;
  int m_nPositions = 0, m_nPositionBytes = 0;
  CKRRADorivuServerAccountInfo* m_pMarkets = nullptr;
  int m_nMarkets = 0;
  int m_nOptionMarket = -1, m_nStockMarket = -1;
  char* m_pBasic = nullptr;
  int m_nBasic = 0;
  krasset::BasicIndex m_index;
  std::set<std::string> m_subscribed;  // underlyings asked for

 private:
  void LoadOptionBasicInfo();
  void LoadPositions(bool findServer);
  void FreeServers();
};

// The vertical panel (template 9000): seven read-only edits, the account and currency over them and the
// switch ">> 横版". Funds every second while visible (asked of the trade server while the layer has no
// rows), the estimate every 5 seconds.
class ASSETPANEL_API CKRDialog_QueryFund : public CDialogEx {
 public:
  enum { kTimerFunds = 1000, kTimerEstimate = 10000 };
  explicit CKRDialog_QueryFund(CWnd* pParent = nullptr);
  ~CKRDialog_QueryFund() override;
  BOOL OnInitDialog() override;
  // Enter and Esc go no further: as a control of the host the dialog manager would close the host with them.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int FindTradeServer();
  // The funds rows into the edits: the first row only (amounts and per cents for renminbi, "0.00" and "-"
  // for another currency); nothing without rows. Edit 1015 is not touched.
  void ShowFunds(int count, const CKROptionAnsFun0301* rows);
  // The 225-byte 140301 request: the option server's first login row's first 220 bytes, int32 5 at 220,
  // '0' at 224.
  void PrepareData0301();
  // The estimate as the panel shows it ("0.00" when there is nothing to compute).
  CString CalPutDeliveryFund();
  // One funds refresh: kept rows shown, or the request sent when there are none. Requests sent so far.
  void RefreshFunds();
  int RequestsSent() const { return m_nRequests; }

  CEdit m_edit[7];
  CString m_strAccount;  // "账号:..."
  CRect m_rcSwitch;      // ">> 横版", relative to the window's top-left corner
  BOOL m_bBusy = FALSE;
  CKRFundSource m_src;
  char* m_pRequest = nullptr;
  int m_nRequest = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Enter and Esc end neither layout: the host alone closes.
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnMsgKRTradeCenter(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void ShowDelivery();

  int m_nRequests = 0;
  Gdiplus::Bitmap* m_pTitle = nullptr;
};

// The horizontal strip (template 1000): a captionless popup painted whole, dragged by any point, with a
// close button (hover frame) and the switch ">> 竖版". Funds every 3 seconds while visible, the estimate
// every 5 seconds.
class ASSETPANEL_API CDialog_FundH : public CDialogEx {
 public:
  enum { kTimerFunds = 1000, kTimerEstimate = 10000 };
  explicit CDialog_FundH(CWnd* pParent = nullptr);
  ~CDialog_FundH() override;
  BOOL OnInitDialog() override;

  // The funds texts from the first renminbi row (kept without one); then a repaint.
  void RefreshFund();
  // The estimate as the strip shows it ("%.2f", "0.00" when there is nothing to compute).
  CString CalPutDeliveryFund();

  CString m_strAccount, m_strEquity, m_strAvailable, m_strMargin, m_strRisk2, m_strOptionValue, m_strRisk1,
      m_strEstimate;
  CWnd* m_pOwner = nullptr;  // the host, set when the strip is shown
  CRect m_rcClose, m_rcSwitch;  // relative to the window's top-left corner, set when painted
  CKRFundSource m_src;
  int m_nCloseFrame = 0;  // the close button's frame drawn last: 0 normal, 1 hover

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  DECLARE_MESSAGE_MAP()
  void DrawClose(CDC* pDC, int frame);

  Gdiplus::Bitmap* m_pBkg = nullptr;
  Gdiplus::Bitmap* m_pLeft = nullptr;
  Gdiplus::Bitmap* m_pRight = nullptr;
  Gdiplus::Bitmap* m_pClose = nullptr;
};

// The host "资产查询 " (template 9001): both layouts, the saved flag, commands 5120 (to the strip) and 5121
// (to the panel); Enter and Esc do not close it. Its destructor saves the layout in use.
class ASSETPANEL_API CKRDialog_CallFundQuery : public CKR_DialogExt {
  DECLARE_DYNCREATE(CKRDialog_CallFundQuery)

 public:
  CKRDialog_CallFundQuery();
  ~CKRDialog_CallFundQuery() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // funddata.data in the hub's data folder.
  static std::string LayoutFilePath();

  CKRDialog_QueryFund m_panel;
  CDialog_FundH m_strip;
  int m_nFlag = krasset::kLayoutPanel;  // 1 the strip, 0 the panel

 protected:
  afx_msg void OnToStrip();
  afx_msg void OnToPanel();
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanged(WINDOWPOS* pPos);
  DECLARE_MESSAGE_MAP()
};
