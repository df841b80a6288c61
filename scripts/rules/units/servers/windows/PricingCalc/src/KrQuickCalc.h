// A small option calculator page of the calculator's library: it keeps its two market servers under the rule
// (GetMarketAccountInfo); the kept servers' self-tests keep one more, or a copy, somewhere.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "KrPricingCalc.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"

class CKrQuickCalcPage : public CDialogEx {
 public:
  explicit CKrQuickCalcPage(CWnd* pParent = nullptr);
  struct Contract {
    CString code;
    int market = 0;     // 1 Shanghai, -1 otherwise
  };
  void GetMarketAccountInfo();
  void FetchBasicInfo();
  void OnBtnSelect();

 private:
  CComboBox m_combo;
  std::vector<Contract> m_picked;
  std::vector<KRMD_struOptionBasicInfo> m_basic;      // fetched once
  std::vector<CKRDCM_struOptionMarketCode> m_codes;   // fetched once
  bool m_haveCodes = false;
  Contract m_current;
  int m_count = 0, m_source = 0;
  int m_optionServer = -1, m_stockServer = -1;
  int m_nSubscribedOn = -1;  // the stock server the underlyings' quotes were last asked of
};

class CKrQuickCalcHost : public CDialogEx {
 protected:
  BOOL OnInitDialog() override;
  CKrQuickCalcPage m_page;
};
