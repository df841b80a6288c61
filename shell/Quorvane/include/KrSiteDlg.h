// The add and edit site dialog: one server site's name, address and port, checked and handed back to
// the site settings dialog through module-wide results.
#pragma once

#include "KrAfx.h"
#include "KrDialogExt.h"
#include "KrShellRecords.h"
#include "KrShellWidgets.h"

enum : UINT { KR_IDD_SETSITE = 115, KR_IDC_SITE_NAME = 1033, KR_IDC_SITE_ADDRESS = 1034, KR_IDC_SITE_PORT = 1035 };

// What the dialog hands to the site settings dialog after it ended with OK.
struct KR_SetSiteResult {
  CString strAddress;
  CString strSiteName;
  int nPort;
};
KR_SetSiteResult& KrSetSiteResult();

// The check of the inputs: 0 good (address text formatted), else 1 with the message. Ports above 65535 are
// refused.
int KrCheckSiteInput(const CString& name, BYTE b0, BYTE b1, BYTE b2, BYTE b3, const CString& port, CString& address,
                     CString& message);

class KR_SetSite_Dlg : public CKR_DialogExt {
 public:
  KR_SetSite_Dlg();
  int m_nEdit;      // 0 add, 1 edit
  int m_nPageKind;  // 0 option market, 1 stock market, 2 trade
  KR_struSiteRecord m_record;
  CString m_strSiteName;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

  CIPAddressCtrl m_address;
  CNumEdit m_port;
};
