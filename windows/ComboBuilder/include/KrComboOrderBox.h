// The builder's order box ("下单盒", template 7006): the modal box through which one leg of a strategy is
// ordered. The builder window constructs it over itself, hands it the leg with SetOrderInfo and runs it with
// DoModal; the box keeps the contract's quote, phase and openable/closable quantity (140202) current and
// places the order on buy, sell or Enter in the quantity edit (form checks, per-order bounds, rows, RiskGate,
// confirmation, split, 140200). The order's answer goes to the builder window; the box closes after a send.
//
// It runs the ordinary trade window's order road: OrderKit's order entry (CKR_OrderEntry, its controls and
// looks from CKR_OrderBoxBase) over OrderKit's rules, with the builder's differences as the entry's settings
// and overrides: the leg's price type chosen on the first load, the answer window, five integer digits of
// price, the client tag over the mask-and-gateway adapter, closing after a send. Window thread only.
#pragma once

#include "KrComboBuilderWidgets.h"
#include "KrOrderEntry.h"

enum : UINT {
  KR_IDD_COMBO_ORDERBOX = 7006,
  KR_IDD_COMBO_VERIFYSELECT = 7004,  // the option chooser run by "换"
  KR_IDC_CBOX_CODE_LABEL = 7075,
  KR_IDC_CBOX_CODE = 7076,
  KR_IDC_CBOX_CHANGE = 7077,
  KR_IDC_CBOX_NAME_LABEL = 7078,
  KR_IDC_CBOX_NAME = 7079,
  KR_IDC_CBOX_KIND_LABEL = 7080,
  KR_IDC_CBOX_PRICE_LABEL = 7088,
  KR_IDC_CBOX_PRICETYPE = 13007,
  KR_IDC_CBOX_PRICE = 7087,
  KR_IDC_CBOX_PRICE_SPIN = 7113,
  KR_IDC_CBOX_QTY_LABEL = 7052,
  KR_IDC_CBOX_QTY = 7085,
  KR_IDC_CBOX_QTY_SPIN = 7086,
  KR_IDC_CBOX_VALUE_LABEL = 7089,
  KR_IDC_CBOX_VALUE = 7091,
  KR_IDC_CBOX_PHASE = 7104,
  KR_IDC_CBOX_OPEN = 7105,
  KR_IDC_CBOX_CLOSE = 7106,
  KR_IDC_CBOX_AUTO = 7108,
  KR_IDC_CBOX_COVERED = 7109,
  KR_IDC_CBOX_SPLIT = 7110,
  KR_IDC_CBOX_BUY = 7102,
  KR_IDC_CBOX_SELL = 7103,
};

namespace krbuilder {

class CKR_OrderBoxEntry;

class COMBOBUILDER_API CKR_OrderBox : public CKR_OrderBoxBase {
  DECLARE_DYNAMIC(CKR_OrderBox)
 public:
  enum { IDD = KR_IDD_COMBO_ORDERBOX };
  explicit CKR_OrderBox(CWnd* pParent = nullptr);
  ~CKR_OrderBox() override;

  // The leg: nothing for an empty trade code; sellFlag 1 sells, anything else buys; quantity and price
  // (1/10000 yuan) as the leg has them, priceType the leg's price-type code.
  void SetOrderInfo(const CString& tradeCode, int sellFlag, __int64 quantity, int priceType, __int64 price);
  // Runs the box with this library's resources current (the modeless form too, for hosts and tests).
  INT_PTR DoModal() override;
  using CKR_OrderBoxBase::Create;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL OnInitDialog() override;

  // Loads a contract by trade code with the leg's price type, quantity and open mode (the code search too).
  void LoadContract(const char* tradeCode);

  CKR_OrderEntry& Entry() override;
  CPriceEditExt& BoxPriceEdit() { return m_priceExt; }
  // The leg as SetOrderInfo kept it.
  const CString& LegTradeCode() const { return m_legCode; }

 protected:
  void OnCancel() override;
  void OnQuantityEnter() override;
  void CloseDropDowns();

  afx_msg LRESULT OnCodePick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChange();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMove(int x, int y);
  DECLARE_MESSAGE_MAP()

  friend class CKR_OrderBoxEntry;
  CKR_OrderBoxEntry* m_entry;
  CPriceEditExt m_priceExt;
  CString m_legCode;
  int m_nLegSide;          // 1 buy, 2 sell
  int m_nLegPriceType;     // -1 none
  __int64 m_llLegQuantity;
  __int64 m_llLegPrice;
};

}  // namespace krbuilder
