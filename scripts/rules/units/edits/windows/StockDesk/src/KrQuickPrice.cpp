// The small price box's code (KrQuickPrice.h).
#include "KrQuickPrice.h"

void CKrQuickPriceBox::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_BOX_PRICE, m_price);
}
