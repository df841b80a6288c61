// A small price box of the stock window's library (template 1095 of KrQuickPrice.rc).
#pragma once
#include <windows.h>

#include "KrShellWidgets.h"
#include "KrStockDeskRes.h"

class CKrQuickPriceBox : public CDialogEx {
 public:
  CKrQuickPriceBox() : CDialogEx(1095, nullptr) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  CNumEdit m_price;
};
