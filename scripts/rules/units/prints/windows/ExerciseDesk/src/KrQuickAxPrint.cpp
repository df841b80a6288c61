// A small page of the exercise window's library, read with that library's flags: the number prints' self-tests
// add prints to it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KrExerciseDesk.h"

class CKrQuickAxPage : public CDialogEx {
 public:
  CKrQuickAxPage() : CDialogEx(KR_IDD_AUTOEX_FORM, nullptr) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  CString m_strAgreement;
  int m_nStrategy = 0;
};

void CKrQuickAxPage::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_strAgreement);
}

BOOL CKrQuickAxPage::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_nStrategy = 1;
  return TRUE;
}
