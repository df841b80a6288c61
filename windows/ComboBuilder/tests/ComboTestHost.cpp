/*
 * Gives grid tests a real parent window and a small grid to press. The host's window procedure
 * logs the messages it gets before acting on them, so a test can press, drain the queue and then
 * look up what arrived. Presses are posted, so their effects can be relied on only after a drain.
 */
#include "ComboTestHost.h"

#include <cstring>

static const UINT g_comboDrain = RegisterWindowMessageA("ComboBuilderTestDrain");

BEGIN_MESSAGE_MAP(CComboHostWnd, CWnd)
ON_NOTIFY(GVN_ENDLABELEDIT, kComboGridId, OnEndEdit)
ON_REGISTERED_MESSAGE(g_comboDrain, OnDrain)
END_MESSAGE_MAP()

void CComboHostWnd::OnEndEdit(NMHDR* p, LRESULT* r) {
  GV_DISPINFO* di = (GV_DISPINFO*)p;
  ended.push_back({di->item.row, di->item.col, (LPCSTR)di->item.strText, di->item.lParam});
  *r = 0;
}

LRESULT CComboHostWnd::OnDrain(WPARAM, LPARAM) { return ++drained; }

LRESULT CComboHostWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Covers 0x0400 to 0x83FF, for sent as well as posted messages. Registered messages start at
  // 0xC000, so the drain marker stays out of the log unless it is watched.
  bool watch = message >= WM_USER && message < WM_USER + 0x8000;
  for (UINT w : watched) watch = watch || w == message;
  if (watch) posted.push_back({message, wParam, lParam});
  // Read here, while the sender's text is still there; the log keeps only the raw wParam.
  if (message == WM_KR_LEGQUANTITYEDIT && wParam) quantityText = (LPCSTR)wParam;
  // Comes after the logging, so a swallowed message is still recorded but never reaches its
  // handler.
  for (UINT w : swallowed)
    if (w == message) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CComboTestGrid::Make(CWnd* parent, const CRect& rc, const std::vector<Column>& columns) {
  if (!Create(rc, parent, kComboGridId)) return FALSE;
  std::vector<KRGRIDCTRL_HEAD> heads;
  for (const Column& c : columns) {
    KRGRIDCTRL_HEAD h;
    lstrcpynA(h.szTitle, c.title, sizeof h.szTitle);
    h.nType = 31006;
    h.nOffset = c.offset;
    h.nSize = 16;
    h.nWidth = c.width;
    h.nId = 1;
    h.nAlign = KR_GRIDALIGN_CENTER;
    heads.push_back(h);
  }
  // The row size is the step from one record to the next, so SetLegs must pass an array of this
  // same struct.
  SetHeadInfo(heads.data(), (int)heads.size(), (int)sizeof(krbuilder::KR_struLegGridRow));
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].cls) SetColumnType((int)i, columns[i].cls);
    SetColumnEdit((int)i, columns[i].edit);
  }
  SetGridCtrlRowHeight(30);
  return TRUE;
}

void CComboTestGrid::SetLegs(std::vector<krbuilder::KR_struLegGridRow>& legs) {
  SetGridCtrlData(legs.empty() ? nullptr : (char*)legs.data(), (int)legs.size());
}

void ComboHostTest::SetUp() {
  KrWindowTest::SetUp();
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  ASSERT_TRUE(host.CreateEx(0, cls, "自助策略部件", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 760, 300, 720,
                            480, nullptr, nullptr));
  host.SetForegroundWindow();
  host.SetFocus();
}

void ComboHostTest::TearDown() {
  if (host.m_hWnd) host.DestroyWindow();
  KrWindowTest::TearDown();
}

void ComboHostTest::Drain() {
  // Posted messages are handled in order, so a marker's return means those queued before it are
  // done. What their handlers post lands behind that marker and is caught by the next round, to
  // three levels. A round gives up after 2000 ms without failing the test.
  for (int round = 0; round < 3; ++round) {
    int before = host.drained;
    host.PostMessage(g_comboDrain);
    PumpUntil([&] { return host.drained > before; }, 2000);
  }
}

void ComboHostTest::PressAt(HWND h, CPoint p) {
  ::PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ::PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  Drain();
}

std::vector<ComboPosted> ComboHostTest::PostedOf(UINT msg) const {
  std::vector<ComboPosted> out;
  for (const ComboPosted& p : host.posted)
    if (p.msg == msg) out.push_back(p);
  return out;
}

krbuilder::KR_struLegGridRow ComboHostTest::Leg(int64_t quantity, int mode, int64_t price, int four, int side) {
  krbuilder::KR_struLegGridRow r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, "10000001");
  // Any nonzero side gets the sell text.
  std::strcpy(r.szTradeCode, side == 0 ? "买入" : "卖出");
  r.nQuantity = quantity;
  r.nPriceMode = mode;
  r.nPrice = price;
  r.nFourDecimals = four;
  r.nSide = side;
  return r;
}

std::string ComboHostTest::Shot(HWND w, const char* name) {
  std::string path = KrProgramFolder().GetString();
  path += "\\screenshots";
  ::CreateDirectoryA(path.c_str(), nullptr);
  // CreateDirectory makes one level only, so the parent folder comes first.
  path += "\\combobuilder";
  ::CreateDirectoryA(path.c_str(), nullptr);
  path += "\\";
  path += name;
  path += ".png";
  SaveScreenshot(w, path.c_str());
  return path;
}
