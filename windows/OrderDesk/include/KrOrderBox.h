// OrderDesk's order box CKR_OrderBox: the ordinary trade window's box on template 7016 over OrderKit's order
// entry (KrOrderEntry.h: the steps, the send, the boxes' shared part). Window thread only.
#pragma once

#include "KrOrderEntry.h"

// The ordinary trade window's order box (template 7016), a child of the trade frame.
class CKR_OrderBox : public CKR_OrderBoxBase {
  DECLARE_DYNCREATE(CKR_OrderBox)
 public:
  enum { IDD = 7016 };
  CKR_OrderBox(CWnd* pParent = nullptr);
  ~CKR_OrderBox() override;

  // The frame's calls.
  void SetContractCode(const char* tradeCode) { m_entry->SetContractCode(tradeCode); }
  void FillFromPosition(const CKROptionAnsFun0302& row) { m_entry->FillFromPosition(row); }

  CKR_OrderEntry& Entry() override { return *m_entry; }

  BOOL OnInitDialog() override;

 protected:
  // The entry the box runs (the send step's box gives its own).
  explicit CKR_OrderBox(CKR_OrderEntry* entry, CWnd* pParent);
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override {}
  void PlaceControls();
  void LoadLooks();

  afx_msg LRESULT OnCodePick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChooser();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CKR_OrderEntry* m_entry;
};
