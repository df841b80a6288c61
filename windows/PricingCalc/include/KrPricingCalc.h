// PricingCalc: the option calculator "期权计算器" (hub key 10000/10002). The user picks contracts with the
// shared picker; the page fills strike, expiry and underlying from the option basic information, follows
// the underlying's price from its snapshot (the last price or one of five bid or ask levels), takes a typed
// volatility and rate (per cent) and shows the price and sensitivities of the pricing model (PricingModel),
// once or on every snapshot of the last price. It reads and requests market data only (1012, 1032, 1101).
// The arithmetic and the field rules are PricingModel's; these classes move messages and data between the
// market data layer, the controls and those functions.
#pragma once

#include <vector>

#include "FeedRows.h"
#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrExport.h"
#include "KrMarketCodes.h"
#include "KrPngButton.h"
#include "KrPricingModel.h"
#include "KrSettingsWidgets.h"

#ifdef PRICINGCALC_BUILD
#define PRICINGCALC_API KR_DLL_EXPORT
#else
#define PRICINGCALC_API KR_DLL_IMPORT
#endif

extern "C" {
// Registers the calculator with the window hub (10000, 10002, "期权计算器"); the hub's result.
PRICINGCALC_API int KR_RegistInit();
PRICINGCALC_API int KR_Exit();  // 0
}

// The calculator page (template 101).
class PRICINGCALC_API CDlgTheoPrice : public CDialogEx {
 public:
  explicit CDlgTheoPrice(CWnd* pParent = nullptr);
  ~CDlgTheoPrice() override;

  // One picked contract.
  struct Contract {
    CString code;       // trade code
    CString strike;     // "%0.4f"
    CString underName;  // underlying name and code
    CString underCode;
    int expiry = 0;     // yyyymmdd
    int market = 0;     // 1 Shanghai, -1 otherwise
  };

  // ---- state ---------------------------------------------------------------------------------------
  CString m_rowName[krpricing::KR_PRICING_ROWS], m_rowValue[krpricing::KR_PRICING_ROWS];
  PngButton m_btnPick;
  CListCtrl m_list;
  CEditEx m_editVol, m_editRate;
  CComboBox m_combo;
  CLinkCtrl m_link;
  std::vector<Contract> m_picked;
  int m_optionServer = -1, m_stockServer = -1;
  std::vector<KRMD_struOptionBasicInfo> m_basic;      // fetched once
  std::vector<CKRDCM_struOptionMarketCode> m_codes;   // fetched once
  bool m_haveCodes = false;
  CKRDCM_struStockMarketCode m_item;                  // the underlying request item
  CKRDCM_struStockMarketData m_quote;                 // the last underlying snapshot
  Contract m_current;
  double m_S = 0, m_r = 0, m_sigma = 0, m_K = 0;
  int m_expiry = 0, m_count = 0, m_source = krpricing::KR_PRICING_SOURCE_LAST, m_auto = 0, m_put = 0;

  // ---- the page's operations -----------------------------------------------------------------------
  void GetMarketAccountInfo();
  void FindOptionInfo(const CString& code);
  void ReqUnderlyingMarketData();
  void SendMarketRequest();
  void UpdateFollowPrice();
  void ShowContractItem(const Contract& c);
  BOOL CheckInput();
  void ShowResult();
  static const char* SourceName(int source);
  // The modal tip "期权计算器" with 确定 only.
  void Tip(const char* text);

  afx_msg void OnBtnSelect();
  afx_msg void OnCbnSelchangeContract();
  afx_msg void OnPriceTypeLink(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBtnCalc();
  afx_msg void OnBtnAutoCalc();
  afx_msg void OnBtnReset();
  afx_msg void OnLvnGetdispinfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnMarketAnswer(WPARAM wParam, LPARAM lParam);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void FetchBasicInfo();
  void CalculateAndShow();
  void SetAuto(int on);
  DECLARE_MESSAGE_MAP()
};

// The host "期权计算器": the frame, one tab "常用指标" and the page.
class PRICINGCALC_API CTargetCalc : public CKR_DialogExt {
  DECLARE_DYNCREATE(CTargetCalc)
 public:
  explicit CTargetCalc(CWnd* pParent = nullptr);
  ~CTargetCalc() override;
  CTabCtrl m_tab;
  CDlgTheoPrice m_page;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void Layout();
  DECLARE_MESSAGE_MAP()
};
