// What the panels share: the module's quick ETF list and its registry value, the numeric edit, and the
// code's market number for the depth board.
#include "KrEtfPanels.h"


#include "KrShellWidgets.h"

#include "KrEtfLogs.h"

namespace {
const char kQuickKeyFormat[] = "%sComETFList-%d";
const char kQuickValue[] = "ComETFList";

CString QuickKey() {
    CString key;
    key.Format(kQuickKeyFormat, "ETF", 0);
    return key;
}
}  // namespace

CStringArray& QuickEtfList() {
    static CStringArray list;
    return list;
}

BOOL LoadQuickEtfList() {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    if (!reg.Open(QuickKey())) return FALSE;
    CStringArray read;
    const BOOL ok = reg.Read(kQuickValue, read);
    // An open key empties the list; a value that cannot be read leaves it empty.
    QuickEtfList().RemoveAll();
    if (ok) QuickEtfList().Append(read);
    return ok;
}

BOOL SaveQuickEtfList() {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, FALSE);
    if (!reg.Open(QuickKey())) {
        ETF_LOG(ETF_LOG_WARNING, "常用ETF列表保存失败: %s", (LPCSTR)reg.GetKeyPath());
        return FALSE;
    }
    return reg.Write(kQuickValue, QuickEtfList());
}

// ---------------------------------------------------------------------------------------------
// CEditNumber
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CEditNumber, CLMGEdit)

BEGIN_MESSAGE_MAP(CEditNumber, CLMGEdit)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CEditNumber::CEditNumber() : m_nDecimals(10), m_fMax(8999999488.0f), m_fMin(-1000000000.0f), m_bPoint(0) {}
CEditNumber::~CEditNumber() {}

void CEditNumber::SetNumber(float value) {
    SetWindowText(etfdesk::NumberText(value, m_nDecimals).c_str());
}

void CEditNumber::OnChar(UINT nChar, UINT, UINT) {
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    etfdesk::NumberEditState state;
    state.decimals = m_nDecimals;
    state.maximum = m_fMax;
    state.pointTyped = m_bPoint != 0;
    const bool accept = nChar < 256 && etfdesk::EditNumberAccepts((LPCSTR)text, start, end, (char)nChar, state);
    m_bPoint = state.pointTyped ? 1 : 0;
    // Ctrl+V goes on to the edit, which pastes through WM_PASTE and its check.
    if (accept || nChar == 0x16) Default();
}

// Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the check.
void CEditNumber::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
        SendMessage(WM_PASTE);
        return;
    }
    Default();
}

// A paste goes in whole or not at all, held to the numeric edit's rules of the shell kit at this edit's
// decimals and within its maximum: it is never cut into another number; a refused one beeps.
LRESULT CEditNumber::OnPaste(WPARAM, LPARAM) {
    KrNumEditRules rules;
    rules.bDecimal = m_nDecimals > 0;
    rules.nIntDigits = 10;
    rules.nDecDigits = m_nDecimals;
    rules.nSet = KR_NUMEDIT_ORDER;
    const auto within = [](const std::string& result, const void* max) {
        return etfdesk::NumberWithin(result, *static_cast<const float*>(max));
    };
    if (KrNumEditPasteInto(m_hWnd, rules, within, &m_fMax) < 0) ::MessageBeep(MB_OK);
    return 0;
}
