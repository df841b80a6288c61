// The add and edit site dialog: its checks by table, and the dialog run modally in both modes.
#include <gtest/gtest.h>

#include <string.h>

#include "KrSiteDlg.h"
#include "KrWindowTest.h"
#include "SkinTestUtil.h"

namespace {

TEST(SiteInput, ChecksByTable) {
  struct Case {
    const char* name;
    BYTE b[4];
    const char* port;
    // An empty text marks an accepted row and makes the expected return 0; any other text expects
    // 1.
    const char* message;
  } cases[] = {
      {"上海", {10, 0, 0, 0}, "7001", ""},
      {"  ", {10, 0, 0, 1}, "80", ""},  // blanks are a name
      {"", {10, 0, 0, 1}, "80", "站点名称不能为空"},
      {"上海", {0, 1, 2, 3}, "80", "ip地址输入不正确"},
      {"上海", {0, 0, 0, 0}, "80", "ip地址输入不正确"},
      {"上海", {10, 0, 0, 1}, "", "端口输入不正确"},
      {"上海", {10, 0, 0, 1}, "0", "端口输入不正确"},
      {"上海", {10, 0, 0, 1}, "65535", ""},
      {"上海", {10, 0, 0, 1}, "65536", "端口输入不正确"},
      {"上海", {10, 0, 0, 1}, "70000", "端口输入不正确"},
  };
  for (const Case& c : cases) {
    CString address, message;
    int r = KrCheckSiteInput(c.name, c.b[0], c.b[1], c.b[2], c.b[3], c.port, address, message);
    EXPECT_EQ(r, c.message[0] ? 1 : 0) << c.name << " " << c.port;
    EXPECT_STREQ((LPCSTR)message, c.message) << c.name << " " << c.port;
  }
  // The table never looks at the address handed back, so its dotted form is checked here.
  CString address, message;
  KrCheckSiteInput("a", 192, 168, 1, 254, "1", address, message);
  EXPECT_STREQ((LPCSTR)address, "192.168.1.254");
}

class SiteDlgTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
  }
  KrGdipScope m_gdip;
};

TEST_F(SiteDlgTest, AddRefusesThenAccepts) {
  KR_SetSite_Dlg dlg;
  // Queued before DoModal because the box opens inside the callback's first IDOK, and that
  // SendMessageA returns only once the box is answered.
  AnswerMessageBox("错误提示", IDOK);
  OnModalShown([&](CWnd* w) {
    HWND h = w->m_hWnd;
    EXPECT_EQ(TextOf(h), "添加站点");
    ::SetDlgItemTextA(h, KR_IDC_SITE_NAME, "深圳站点");
    ::SendDlgItemMessageA(h, KR_IDC_SITE_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(127, 0, 0, 1));
    // The port box takes digits only and no leading zero.
    HWND port = ::GetDlgItem(h, KR_IDC_SITE_PORT);
    // The leading 0 and the x are dropped; the last 0 stays because it follows the 8, which leaves
    // "80".
    TypeText(port, "0x80");
    PumpUntil([&] { return TextOf(port) == "80"; }, 3000);
    EXPECT_EQ(TextOf(port), "80");
    EXPECT_TRUE(SaveScreenshot(h, skin_test::Shot("SiteAddDialog.png").c_str()));
    ::SetWindowTextA(port, "70000");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);  // refused: the box, the dialog stays
    ::SetWindowTextA(port, "7001");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Entry 0 is the dialog itself and entry 1 the refusal box; the assert guards the index below.
  ASSERT_GE(ModalLog().size(), 2u);
  EXPECT_EQ(ModalLog()[1].text, "端口输入不正确");
  EXPECT_STREQ((LPCSTR)KrSetSiteResult().strAddress, "127.0.0.1");
  EXPECT_STREQ((LPCSTR)KrSetSiteResult().strSiteName, "深圳站点");
  EXPECT_EQ(KrSetSiteResult().nPort, 7001);
}

TEST_F(SiteDlgTest, EditShowsTheRecord) {
  struct {
    const char* address;
    // Text that is no address is expected to show as 255.255.255.255.
    DWORD shown;
  } cases[] = {{"10.1.2.3", MAKEIPADDRESS(10, 1, 2, 3)}, {"not an address", MAKEIPADDRESS(255, 255, 255, 255)}};
  for (auto c : cases) {
    KR_SetSite_Dlg dlg;
    dlg.m_nEdit = 1;
    dlg.m_nPageKind = 2;
    strcpy(dlg.m_record.szAddress, c.address);
    dlg.m_record.nPort = 7001;
    strcpy(dlg.m_record.szSiteName, "上海电信");
    // Set anew on each pass, as the callback refers to this pass's case.
    OnModalShown([&](CWnd* w) {
      HWND h = w->m_hWnd;
      EXPECT_EQ(TextOf(h), "修改站点");
      DWORD a = 0;
      ::SendDlgItemMessageA(h, KR_IDC_SITE_ADDRESS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a));
      EXPECT_EQ(a, c.shown) << c.address;
      EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_SITE_PORT)), "7001");
      EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_SITE_NAME)), "上海电信");
      // Both cases would write the same picture file, so only the valid address is captured.
      if (c.shown != MAKEIPADDRESS(255, 255, 255, 255)) {
        EXPECT_TRUE(SaveScreenshot(h, skin_test::Shot("SiteEditDialog.png").c_str()));
      }
      ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

}  // namespace
