// The help menu's dialogs: the about box and the contact dialog.
#include <stdlib.h>

#include "KrMainFrame.h"
#include "KrPath.h"

namespace {

// Shared by PaintCtl and StyleLabel, so labels and the dialog surface behind them show the same
// grey.
const COLORREF kBack = RGB(230, 230, 230);
const COLORREF kText = RGB(38, 38, 38);

// Answers WM_CTLCOLOR: sets the DC's text and background colours and returns the brush Windows
// fills the background with. The brush comes in by reference, so the first call creates it in the
// caller's global and later calls reuse it.
HBRUSH PaintCtl(CDC* pDC, HBRUSH& brush) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kText);
  pDC->SetBkColor(kBack);
  if (brush == nullptr) brush = ::CreateSolidBrush(kBack);  // kept for the rest of the run
  return brush;
}
HBRUSH g_versionBrush = nullptr;
HBRUSH g_linkBrush = nullptr;

// A file beside the program ("config\icon\...").
std::string BesideProgram(const char* name) {
  char exe[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string s(exe, n);
  // Cuts at the last backslash, so "C:\App\x.exe" gives "C:\App" before the name is joined on.
  return KrPathJoin(s.substr(0, s.find_last_of('\\')), name);
}

// The CFont must outlive the controls it is set on, because SetFont hands over only the handle;
// the dialogs therefore keep their fonts as members.
void MakeFont(CFont& font, int height, LPCSTR face) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = 32;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  font.CreateFontIndirect(&lf);
}

void StyleLabel(CKR_Com_Label& label, bool bold, int size, const CString& text) {
  label.SetTextColor(kText);
  label.SetBkColor(kBack);
  label.SetFontBold(bold);
  label.SetFontName("宋体");
  label.SetFontItalic(false);
  label.SetFontSize(size);
  label.SetText(text);
}

}  // namespace

// ---- logo

CKR_LogoButton::~CKR_LogoButton() {
  delete m_pImage;
}

// The old image goes first, so a failed load leaves none and DrawItem then draws nothing.
BOOL CKR_LogoButton::LoadFile(LPCSTR path) {
  delete m_pImage;
  m_pImage = nullptr;
  // A byte-by-byte widening that remains only if the code page conversion below reports no length.
  std::wstring wide(path, path + strlen(path));
  int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  // With length -1 the count includes the terminating null, which c_str() then stops at.
  if (n > 0) {
    wide.resize(n);
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);
  }
  Gdiplus::Image* image = Gdiplus::Image::FromFile(wide.c_str());
  // FromFile can return an object even when the file did not load, so the status decides, and the
  // failed object must still be deleted.
  if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) {
    delete image;
    return FALSE;
  }
  m_pImage = image;
  if (m_hWnd != nullptr) Invalidate();
  return TRUE;
}

void CKR_LogoButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CRect rc(dis->rcItem);
  ::FillRect(dis->hDC, &rc, reinterpret_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
  if (m_pImage == nullptr) return;
  // The picture is taken as four equal frames side by side and only the leftmost is drawn. Each
  // axis shrinks on its own and is never enlarged: a 400x50 picture has a 100x50 frame, which a
  // button of 80x60 shows at 80x50.
  const int fw = static_cast<int>(m_pImage->GetWidth()) / 4, fh = static_cast<int>(m_pImage->GetHeight());
  Gdiplus::Graphics g(dis->hDC);
  g.DrawImage(m_pImage,
              Gdiplus::Rect(rc.left, rc.top, fw < rc.Width() ? fw : rc.Width(), fh < rc.Height() ? fh : rc.Height()), 0,
              0, fw, fh, Gdiplus::UnitPixel);
}

// ---- version line

CString KrFileVersionText(LPCSTR path) {
  // Gives only the first two version numbers with a trailing dot, so that the caller can append
  // the rest: a dwFileVersionMS of 0x00020005 becomes "2.5.". Any failed step gives an empty
  // string.
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return "";
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path, 0, size, data.data())) return "";
  // Will point into data's buffer, so it is valid only while data lives.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || info == nullptr) return "";
  CString s;
  s.Format("%d.%d.", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS));
  return s;
}

// Both halves share the file version: "2.5." with "13" and "8" shows 2.5.13 for the market and
// 2.5.8 for trade.
CString KrVersionLine(const CString& fileVersion, const CString& marketVer, const CString& tradeVer) {
  return CString("版本：行情 ") + fileVersion + marketVer + "    交易 " + fileVersion + tradeVer;
}

// ---- about box

BEGIN_MESSAGE_MAP(CKR_Version_Dlg, CKR_DialogExt)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_Version_Dlg::CKR_Version_Dlg() : CKR_DialogExt(KR_IDD_VERSION, nullptr) {}

void CKR_Version_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, 1022, m_version);
  DDX_Control(pDX, 1023, m_logo);
}

// m_strMarket and m_strTrade must be filled before the dialog opens, since OnInitDialog builds
// this text once.
CString CKR_Version_Dlg::BuildVersionText() const {
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  return KrVersionLine(KrFileVersionText(exe), m_strMarket, m_strTrade);
}

BOOL CKR_Version_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetWindowText("岚舟衍生品交易台");
  MakeFont(m_font, 18, "宋体");
  GetDlgItem(1021)->SetFont(&m_font);
  SetDlgItemText(1021, "关于");
  GetDlgItem(1003)->SetFont(&m_font);
  SetDlgItemText(1003, "本软件仅供模拟交易与测试使用");
  StyleLabel(m_version, true, 16, BuildVersionText());
  m_logo.LoadFile(BesideProgram("config\\icon\\Version_logo.png").c_str());
  return TRUE;
}

HBRUSH CKR_Version_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Called for its side effects only; its brush is dropped and PaintCtl then overrides the colours
  // it set.
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  return PaintCtl(pDC, g_versionBrush);
}

// ---- contact dialog

BEGIN_MESSAGE_MAP(CKR_Link_Dlg, CKR_DialogExt)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_WM_PAINT()
END_MESSAGE_MAP()

CKR_Link_Dlg::CKR_Link_Dlg() : CKR_DialogExt(KR_IDD_LINK, nullptr) {}

void CKR_Link_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  // Controls 1004 to 1007 become m_values[0] to m_values[3], the order the values array in
  // OnInitDialog relies on.
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, 1004 + i, m_values[i]);
  DDX_Control(pDX, 1023, m_logo);
}

BOOL CKR_Link_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_logo.LoadFile(BesideProgram("config\\icon\\Link_logo.png").c_str());
  MakeFont(m_nameFont, 20, "黑体");
  MakeFont(m_captionFont, 14, "宋体");
  GetDlgItem(1003)->SetFont(&m_nameFont);
  SetDlgItemText(1003, "岚舟软件技术有限公司");
  const char* captions[] = {"邮  编：", "电  话：", "传  真：", "地  址："};
  // Caption i goes to control 1028 + i and belongs to m_values[i], so both arrays must keep the
  // same order.
  for (int i = 0; i < 4; ++i) {
    GetDlgItem(1028 + i)->SetFont(&m_captionFont);
    SetDlgItemText(1028 + i, captions[i]);
  }
  const char* values[] = {"100000", "010-00000000", "010-00000000", "示例市示例路1号"};
  for (int i = 0; i < 4; ++i) StyleLabel(m_values[i], false, 20, values[i]);
  return TRUE;
}

void CKR_Link_Dlg::OnPaint() {
  // Constructed before the bitmap check because it validates the update region; without it,
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  HBITMAP bmp = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(KR_IDB_LINKPICTURE));
  if (bmp == nullptr) return;
  HDC mem = ::CreateCompatibleDC(dc.m_hDC);
  // The previous object is kept to be selected back at the end, as a bitmap cannot be deleted
  // while a DC holds it.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  BITMAP bm = {};
  ::GetObjectA(bmp, sizeof bm, &bm);
  ::BitBlt(dc.m_hDC, 260, 65, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bmp);
}

HBRUSH CKR_Link_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  return PaintCtl(pDC, g_linkBrush);
}
