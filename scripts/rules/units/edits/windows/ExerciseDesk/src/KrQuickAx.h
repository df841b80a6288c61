// A small form of the exercise window's library (template 1090 of KrQuickAx.rc): the number edits' self-tests
// bind, restyle and read its fields.
#pragma once
#include <windows.h>

#include "KrExerciseDesk.h"
#include "KrShellWidgets.h"

// The key desk's number edit over the shell's: a number class under the paste rule through its base.
class CKrQuickAxNumEdit : public CNumEdit {
 public:
  CKrQuickAxNumEdit() : CNumEdit(KR_NUMEDIT_KEYDESK) {}
};

class CKrQuickAxDlg : public CDialogEx {
 public:
  CKrQuickAxDlg() : CDialogEx(1090, nullptr) {}
  ~CKrQuickAxDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  CString m_strAgreement;
  CKrQuickAxNumEdit m_lots;
  int m_nStrategy = 1;
};
