// The numeric edit, the transparent label and the record lists' popup commands.
#include "KrShellWidgets.h"

#include <algorithm>
#include <cstring>

#include "KrListRules.h"

// ---- rules

// The windows' views of the one typing rule (KrNumEditRule.h).

BOOL KrNumEditPrefixOk(const std::string& prefix, const KrNumEditRules& r) {
  return KrNumEditJudgePrefix(prefix, r).accepted ? TRUE : FALSE;
}

BOOL KrNumEditAccepts(const std::string& text, int selStart, int selEnd, unsigned char ch, const KrNumEditRules& r) {
  return KrNumEditJudgeKey(text, selStart, selEnd, ch, r).accepted ? TRUE : FALSE;
}

std::string KrNumEditKeyRefusal(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                const KrNumEditRules& r) {
  return KrNumEditJudgeKey(text, selStart, selEnd, ch, r).reason;
}

std::string KrNumEditRefusalReason(const std::string& text, int selStart, int selEnd, unsigned char ch,
                                   const KrNumEditRules& r) {
  return KrNumEditKeyRefusal(text, selStart, selEnd, ch, r);
}

void KrRefuseKey(HWND edit, const std::string& reason) {
  ::MessageBeep(MB_OK);
  KrShowEditTip(edit, reason);
}

namespace {

// The edit's text, selection and text limit, as the judge reads a key typed into it.
struct TypedInto {
  std::string text;
  int start = 0, end = 0, limit = 0;
};
TypedInto ReadEdit(HWND edit) {
  TypedInto t;
  const int length = ::GetWindowTextLengthA(edit);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(edit, &text[0], length + 1)));
  t.text = text;
  DWORD start = 0, end = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  t.start = static_cast<int>(start);
  t.end = static_cast<int>(end);
  t.limit = static_cast<int>(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
  return t;
}

// A character past a byte is never a digit, a point or a sign: judged as a byte the fields never take.
unsigned char TypedByte(UINT ch) { return ch > 0xFF ? static_cast<unsigned char>(0xFF) : static_cast<unsigned char>(ch); }

}  // namespace

std::string KrEditLimitRefusal(HWND edit, UINT ch) {
  if (edit == nullptr) return std::string();
  // The edit counts characters; a number field holds single-byte ones.
  const TypedInto t = ReadEdit(edit);
  return KrNumEditLimitReason(static_cast<int>(t.text.size()), t.start, t.end, TypedByte(ch), t.limit);
}

KrNumEditVerdict KrNumEditTyped(HWND edit, UINT ch, const KrNumEditRules& rules) {
  const TypedInto t = ReadEdit(edit);
  KrNumEditVerdict v = KrNumEditJudgeKey(t.text, t.start, t.end, TypedByte(ch), rules, t.limit);
  if (v.accepted) {
    if (!KrEditTipText(edit).empty()) KrHideEditTip();
  } else if (ch >= 0x20) {
    KrRefuseKey(edit, v.reason);
  }
  return v;
}

int KrPasteTypedInTurn(const std::string& text, int selStart, int selEnd, const std::string& pasted, int limit,
                       bool (*accepts)(const std::string&, int, int, unsigned char, const void*), const void* context) {
  const int size = static_cast<int>(text.size());
  int start = selStart < 0 ? 0 : selStart > size ? size : selStart;
  int end = selEnd < start ? start : selEnd > size ? size : selEnd;
  std::string now = text;
  for (size_t i = 0; i < pasted.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(pasted[i]);
    if (ch < 0x20 || !accepts(now, start, end, ch, context)) return static_cast<int>(i);
    now.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, pasted[i]);
    end = ++start;
  }
  return limit > 0 && static_cast<int>(now.size()) > limit ? -2 : -1;
}

BOOL KrNumEditPasteAccepts(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                           const KrNumEditRules& r, int limit) {
  if (pasted.empty()) return FALSE;
  const auto accepts = [](const std::string& now, int start, int end, unsigned char ch, const void* rules) {
    return KrNumEditAccepts(now, start, end, ch, *static_cast<const KrNumEditRules*>(rules)) != FALSE;
  };
  return KrPasteTypedInTurn(text, selStart, selEnd, pasted, limit, accepts, &r) == -1;
}

std::string KrNumEditGroup(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != ',') plain += c;
  size_t zeros = 0;
  while (zeros < plain.size() && plain[zeros] == '0') ++zeros;
  return KrGroupThousands(plain.substr(zeros));
}

std::string KrNumEditTidy(const std::string& text, BOOL bNegative) {
  std::string s = text;
  if (!s.empty()) {
    size_t zeros = 0;
    while (zeros < s.size() && s[zeros] == '0') ++zeros;
    s = s.substr(zeros);
    if (s.empty()) {
      s = "0";
    } else if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      if (!s.empty() && s[0] == '.') s = "0" + s;
      // Chosen: a number whose digits were all zeros ("0.0", "0.", ".") becomes "0" like "0000" does,
      // rather than an empty field, so a zero the user typed stays a zero.
      if (s.empty()) s = "0";
    }
  }
  if (bNegative && s == "-") s = "0";
  return s;
}

std::string KrNumEditTidy(const std::string& text, const KrNumEditRules& r) {
  if (r.nSet == KR_NUMEDIT_DIGITS) return text;
  if (r.nSet == KR_NUMEDIT_SHELL) return KrNumEditTidy(text, r.bNegative);
  if (r.nSet == KR_NUMEDIT_BUILDER) return KrNumEditTidy(text, FALSE);
  if (text.empty()) return text;
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '0') ++zeros;
  if (zeros == text.size()) return "0";
  std::string s = text.substr(zeros);
  if (s.back() == '.') s.pop_back();
  if (s.empty()) return "0";
  if (s[0] == '.') s = "0" + s;
  return s;
}

// ---- CNumEdit

BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CNumEdit::CNumEdit(int ruleSet)
    : m_bDecimal(FALSE),
      m_nIntDigits(4),
      m_nDecDigits(3),
      m_bGrouping(FALSE),
      m_bNegative(ruleSet == KR_NUMEDIT_LADDER || ruleSet == KR_NUMEDIT_STOCK),
      m_nRuleSet(ruleSet) {}

KrNumEditRules CNumEdit::Rules() const {
  KrNumEditRules r;
  r.bDecimal = m_bDecimal;
  r.nIntDigits = m_nIntDigits;
  r.nDecDigits = m_nDecDigits;
  r.bGrouping = m_bGrouping;
  r.bNegative = m_bNegative;
  r.nSet = m_nRuleSet;
  return r;
}

int KrNumEditControlChar(HWND edit, UINT ch) {
  if (ch == 0x16) {
    ::SendMessageA(edit, WM_PASTE, 0, 0);
    return 1;
  }
  return ch == 0x03 || ch == 0x18 || ch == 0x1A || ch == 0x01 ? 2 : 0;
}

void CNumEdit::OnChar(UINT nChar, UINT, UINT) {
  // Ctrl+V pastes through the same check as every other paste; the edit's own control keys pass.
  if (const int control = KrNumEditControlChar(m_hWnd, nChar)) {
    if (control == 2) Default();
    return;
  }
  // One judge for the key, its text limit included: a refused printable character is said at the field.
  if (KrNumEditTyped(m_hWnd, nChar, Rules()).accepted)
    Default();
  else if (nChar >= 0x20)
    ++m_nRefusals;
}

void CNumEdit::Refuse(const std::string& reason) {
  ++m_nRefusals;
  if (reason.empty())
    ::MessageBeep(MB_OK);  // a refused paste: its tip is up already
  else
    KrRefuseKey(m_hWnd, reason);
}

std::string KrClipboardText(HWND owner) {
  std::string text;
  if (!::IsClipboardFormatAvailable(CF_TEXT) || !::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
      text.assign(p, strnlen(p, ::GlobalSize(data)));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// Shift+Insert pastes through WM_PASTE, so it meets the same check as the context menu's paste.
void CNumEdit::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!KrShiftInsertPastes(m_hWnd, nChar)) Default();
}

// A paste goes in whole or not at all: the clipboard's text, typed in turn over the selection, must pass the
// typing rules and the edit's text limit; what was checked is what goes in.
LRESULT CNumEdit::OnPaste(WPARAM, LPARAM) {
  if (KrNumEditPasteInto(m_hWnd, Rules()) < 0) Refuse(std::string());
  return 0;
}

std::string KrPasteTrim(const std::string& pasted) {
  const char* blanks = " \t\r\n";
  const size_t from = pasted.find_first_not_of(blanks);
  if (from == std::string::npos) return std::string();
  return pasted.substr(from, pasted.find_last_not_of(blanks) - from + 1);
}

namespace {

struct RulesJudgeContext {
  KrNumEditRules rules;
  int limit;
  bool (*within)(const std::string&, const void*);
  const void* context;
};

KrPasteVerdict RulesJudge(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                          const void* context) {
  const auto& c = *static_cast<const RulesJudgeContext*>(context);
  KrPasteVerdict v;
  v.reason = KrNumEditPasteRefusal(text, selStart, selEnd, pasted, c.rules, c.limit);
  if (!v.reason.empty()) return v;
  if (c.within) {
    const size_t from = std::min<size_t>(static_cast<size_t>(selStart), text.size());
    const size_t to = std::max<size_t>(from, std::min<size_t>(static_cast<size_t>(selEnd), text.size()));
    if (!c.within(text.substr(0, from) + pasted + text.substr(to), c.context)) {
      v.reason = KrPasteQuoted(pasted) + "超出本栏允许的数值范围，未粘贴";
      return v;
    }
  }
  v.taken = true;
  return v;
}

// The refusal tip of the thread: one balloon, the edit it points at, its text, when it was shown.
struct EditTip {
  HWND tip = nullptr;
  HWND edit = nullptr;
  std::string text;
  DWORD shown = 0;
  UINT_PTR timer = 0;
};
thread_local EditTip t_tip;

void CALLBACK EditTipTimer(HWND, UINT, UINT_PTR, DWORD) {
  const EditTip& t = t_tip;
  if (!t.edit || !::IsWindow(t.edit) || ::GetFocus() != t.edit || ::GetTickCount() - t.shown > 5000) KrHideEditTip();
}

}  // namespace

std::string KrPasteQuoted(const std::string& pasted) {
  std::string shown = pasted;
  if (pasted.size() > 16) {
    size_t at = 0;
    while (at < pasted.size()) {
      const size_t step = static_cast<unsigned char>(pasted[at]) >= 0x81 && at + 1 < pasted.size() ? 2 : 1;
      if (at + step > 16) break;
      at += step;
    }
    shown = pasted.substr(0, at) + "...";
  }
  return "粘贴的“" + shown + "”";
}

bool KrShiftInsertPastes(HWND edit, UINT vk) {
  if (vk != VK_INSERT || ::GetKeyState(VK_SHIFT) >= 0 || ::GetKeyState(VK_CONTROL) < 0) return false;
  ::SendMessageA(edit, WM_PASTE, 0, 0);
  return true;
}

std::string KrNumEditPasteRefusal(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                  const KrNumEditRules& r, int limit) {
  if (KrNumEditPasteAccepts(text, selStart, selEnd, pasted, r, limit)) return std::string();
  if (pasted.empty()) return "剪贴板中没有数字，未粘贴";
  const std::string quoted = KrPasteQuoted(pasted);
  for (char c : pasted) {
    const unsigned char ch = static_cast<unsigned char>(c);
    const bool digit = ch >= '0' && ch <= '9';
    const bool point = ch == '.' && r.bDecimal;
    const bool minus = ch == '-' && r.bDecimal && r.bNegative && r.nSet != KR_NUMEDIT_ORDER && r.nSet != KR_NUMEDIT_KEYDESK;
    if (!digit && !point && !minus) {
      if (ch >= 0x81) return quoted + "含有本栏不能填入的字符，未粘贴";
      return quoted + "含有本栏不能填入的字符“" + std::string(1, c) + "”，未粘贴";
    }
  }
  const int size = static_cast<int>(text.size());
  const int start = selStart < 0 ? 0 : selStart > size ? size : selStart;
  const int end = selEnd < start ? start : selEnd > size ? size : selEnd;
  if (limit > 0 && size - (end - start) + static_cast<int>(pasted.size()) > limit)
    return quoted + "超出本栏的长度(最多" + std::to_string(limit) + "个字符)，未粘贴";
  if (!r.bDecimal) return quoted + "不是本栏可填的整数，未粘贴";
  return quoted + "不是本栏可填的数字(整数最多" + std::to_string(r.nIntDigits) + "位，小数最多" +
         std::to_string(r.nDecDigits) + "位)，未粘贴";
}

int KrNumEditPasteInto(HWND edit, const KrNumEditRules& rules, bool (*within)(const std::string&, const void*),
                       const void* context) {
  RulesJudgeContext c{rules, edit ? static_cast<int>(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)) : 0, within, context};
  return KrNumEditPasteInto(edit, RulesJudge, &c);
}

int KrNumEditPasteInto(HWND edit, KrPasteJudge judge, const void* context) {
  if (!edit || !judge || (::GetWindowLongA(edit, GWL_STYLE) & ES_READONLY)) return 0;
  const std::string copied = KrClipboardText(edit);
  if (copied.empty()) return 0;
  // A cell copied from a spreadsheet brings its line end, and a number may come with blanks around it.
  const std::string pasted = KrPasteTrim(copied);
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(edit)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(edit, &text[0], static_cast<int>(text.size()))));
  DWORD start = 0, end = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  KrPasteVerdict v;
  if (pasted.empty())
    v.reason = "剪贴板中没有数字，未粘贴";
  else
    v = judge(text, static_cast<int>(start), static_cast<int>(end), pasted, context);
  if (!v.taken) {
    KrShowEditTip(edit, v.reason.empty() ? KrPasteQuoted(pasted) + "不能填入本栏，未粘贴" : v.reason);
    return -1;
  }
  if (t_tip.edit == edit) KrHideEditTip();
  if (v.whole) {
    ::SetWindowTextA(edit, v.text.c_str());
    ::SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(v.caret), static_cast<LPARAM>(v.caret));
  } else {
    ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
  }
  return 1;
}

void KrShowEditTip(HWND edit, const std::string& reason) {
  KrHideEditTip();
  if (!edit || !::IsWindow(edit)) return;
  EditTip& t = t_tip;
  t.edit = edit;
  t.text = reason;
  t.shown = ::GetTickCount();
  const HWND root = ::GetAncestor(edit, GA_ROOT);
  t.tip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_BALLOON,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr,
                            reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(edit, GWLP_HINSTANCE)), nullptr);
  if (t.tip) {
    TOOLINFOA ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND | TTF_TRANSPARENT;  // clicks go through to what lies under it
    ti.hwnd = root;
    ti.uId = reinterpret_cast<UINT_PTR>(edit);
    ti.lpszText = const_cast<char*>(t.text.c_str());
    ::SendMessageA(t.tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageA(t.tip, TTM_SETMAXTIPWIDTH, 0, 320);
    RECT rc;
    ::GetWindowRect(edit, &rc);
    ::SendMessageA(t.tip, TTM_TRACKPOSITION, 0, MAKELPARAM((rc.left + rc.right) / 2, rc.bottom));
    ::SendMessageA(t.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  }
  t.timer = ::SetTimer(nullptr, 0, 200, EditTipTimer);
}

void KrHideEditTip() {
  EditTip& t = t_tip;
  if (t.timer) ::KillTimer(nullptr, t.timer);
  if (t.tip && ::IsWindow(t.tip)) ::DestroyWindow(t.tip);
  t = EditTip();
}

std::string KrEditTipText(HWND edit) {
  const EditTip& t = t_tip;
  return edit && t.edit == edit && ::IsWindow(edit) ? t.text : std::string();
}

void CNumEdit::OnKillFocus(CWnd* pNewWnd) {
  // The focus gone to another window (a switch away, the window minimised or given the focus itself as it is
  // restored): the trader has not left the field, and finds its text as he left it when he comes back ("10." goes
  // on to "10.05"); the number is tidied as he leaves the field for another control of the window or for a box of
  // it (a confirmation shows the number as the field does).
  const HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
  bool away = pNewWnd == nullptr ? ::GetActiveWindow() != root || ::IsIconic(root) : pNewWnd->m_hWnd == root;
  if (pNewWnd && !away) {
    away = true;  // unless the new focus lies in this window or in a window it owns
    for (HWND w = ::GetAncestor(pNewWnd->m_hWnd, GA_ROOT); w && away; w = ::GetWindow(w, GW_OWNER))
      away = w != root;
  }
  if (away) {
    Default();
    return;
  }
  CString text;
  if (m_bGrouping && !m_bDecimal) {
    GetWindowText(text);
    SetWindowText(KrNumEditGroup(std::string((LPCSTR)text)).c_str());
  }
  Default();
  GetWindowText(text);
  std::string tidy = KrNumEditTidy(std::string((LPCSTR)text), Rules());
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(tidy.c_str()));
}

// ---- CStaticEx

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

HBRUSH CStaticEx::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CStaticEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && m_hWnd != nullptr) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr) {
      RECT rc;
      ::GetWindowRect(m_hWnd, &rc);
      ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
      ::InvalidateRect(parent, &rc, TRUE);
    }
  }
  return CStatic::DefWindowProc(message, wParam, lParam);
}

// ---- list commands

std::string KrListCopyLines(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows) {
  std::string s;
  for (const std::string& t : titles) s += t + "\t";
  s += "\r\n";
  for (const auto& row : rows) {
    for (const std::string& c : row) s += c + "\t";
    s += "\r\n";
  }
  return s;
}

BOOL KrCopyListToClipboard(CListCtrl* pList) {
  if (pList == nullptr || pList->m_hWnd == nullptr) return FALSE;
  CHeaderCtrl* header = pList->GetHeaderCtrl();
  int columns = header != nullptr ? header->GetItemCount() : 0;
  int count = pList->GetItemCount();
  if (columns <= 0 || count <= 0) return FALSE;
  std::vector<std::string> titles;
  for (int c = 0; c < columns; ++c) {
    char buf[256] = {0};
    LVCOLUMNA col;
    memset(&col, 0, sizeof col);
    col.mask = LVCF_TEXT;
    col.pszText = buf;
    col.cchTextMax = sizeof buf;
    pList->SendMessage(LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    titles.push_back(buf);
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < count; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(std::string((LPCSTR)pList->GetItemText(r, c)));
    rows.push_back(row);
  }
  return AfxSetClipboardText(pList->m_hWnd, KrListCopyLines(titles, rows).c_str());
}

void KrRouteListCommand(CListCtrl* pList, UINT nId) {
  if (nId == KR_LIST_CMD_COPY) {
    KrCopyListToClipboard(pList);
    return;
  }
  HWND parent = pList != nullptr && pList->m_hWnd != nullptr ? ::GetParent(pList->m_hWnd) : nullptr;
  if (parent != nullptr)
    ::PostMessageA(parent, nId, 0, 0);
  else
    ::PostThreadMessageA(::GetCurrentThreadId(), nId, 0, 0);
}

void KrShowCopyRefreshMenu(CListCtrl* pList, CPoint clientPoint, UINT refreshId) {
  if (pList == nullptr || pList->m_hWnd == nullptr) return;
  CPoint screen = clientPoint;
  pList->ClientToScreen(&screen);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, KR_LIST_CMD_COPY, "复制");
  menu.AppendMenu(MF_STRING, refreshId, "刷新");
  menu.TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, pList);
  menu.DestroyMenu();
}
