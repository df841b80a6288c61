// The add and edit site dialog.
#include "KrSiteDlg.h"

#include <stdlib.h>
#include <string.h>

// The one result shared by all uses of the dialog. OnOK writes it only for accepted input, so
// after a cancel it still holds the values accepted before.
KR_SetSiteResult& KrSetSiteResult() {
  static KR_SetSiteResult result = {CString(), CString(), 0};
  return result;
}

// Returns 0 for valid input, or 1 with message set by the first failing check. The address is
// formatted in either case.
int KrCheckSiteInput(const CString& name, BYTE b0, BYTE b1, BYTE b2, BYTE b3, const CString& port, CString& address,
                     CString& message) {
  address.Format("%u.%u.%u.%u", b0, b1, b2, b3);
  CString first;
  first.Format("%u", b0);
  if (name.IsEmpty()) {
    message = "站点名称不能为空";
    return 1;
  }
  if (first == "0") {
    message = "ip地址输入不正确";
    return 1;
  }
  // atol stops at the first character that is not a digit, so 80x counts as 80, while an empty
  // text gives 0 and fails the range check.
  long value = atol(port);
  if (value <= 0 || value > 65535) {
    message = "端口输入不正确";
    return 1;
  }
  return 0;
}

BEGIN_MESSAGE_MAP(KR_SetSite_Dlg, CKR_DialogExt)
END_MESSAGE_MAP()

KR_SetSite_Dlg::KR_SetSite_Dlg() : CKR_DialogExt(KR_IDD_SETSITE, nullptr), m_nEdit(0), m_nPageKind(0) {
  memset(&m_record, 0, sizeof m_record);
}

void KR_SetSite_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_SITE_ADDRESS, m_address);
  DDX_Control(pDX, KR_IDC_SITE_PORT, m_port);
  DDX_Text(pDX, KR_IDC_SITE_NAME, m_strSiteName);
}

BOOL KR_SetSite_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_port.m_bDecimal = FALSE;
  m_port.SetLimitText(8);
  // Editing fills the controls from m_record, so the caller has to set both before the dialog
  // opens.
  if (m_nEdit == 1) {
    SetWindowText("修改站点");
    // The address field holds 20 bytes and may have no terminator, hence the extra byte.
    char text[21];
    memcpy(text, m_record.szAddress, 20);
    text[20] = '\0';
    unsigned long a = inet_addr(text);  // network order; an invalid text gives 255.255.255.255
    // In network order the bytes lie in memory as they are written, so o[0] is the first part of
    // the address.
    const BYTE* o = reinterpret_cast<const BYTE*>(&a);
    m_address.SetAddress(MAKEIPADDRESS(o[0], o[1], o[2], o[3]));
    CString port;
    port.Format("%d", m_record.nPort);
    m_port.SetWindowText(port);
    m_strSiteName = CString(m_record.szSiteName, (int)strnlen(m_record.szSiteName, sizeof m_record.szSiteName));
    SetDlgItemText(KR_IDC_SITE_NAME, m_strSiteName);
  } else {
    SetWindowText("添加站点");
  }
  return TRUE;
}

void KR_SetSite_Dlg::OnOK() {
  // Brings the typed name into m_strSiteName, which the check below reads.
  UpdateData(TRUE);
  BYTE b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  m_address.GetAddress(b0, b1, b2, b3);
  CString port, address, message;
  m_port.GetWindowText(port);
  if (KrCheckSiteInput(m_strSiteName, b0, b1, b2, b3, port, address, message) != 0) {
    MessageBox(message, "错误提示", MB_OK);
    // Returning without the base OnOK keeps the dialog open for a correction.
    return;
  }
  KR_SetSiteResult& r = KrSetSiteResult();
  r.strAddress = address;
  r.strSiteName = m_strSiteName;
  r.nPort = atoi(port);
  CKR_DialogExt::OnOK();
}
