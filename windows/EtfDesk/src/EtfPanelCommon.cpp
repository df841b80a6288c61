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

CEditNumber::CEditNumber() : m_nDecimals(10), m_fMax(8999999488.0f), m_fMin(-1000000000.0f) {}
CEditNumber::~CEditNumber() {}

void CEditNumber::SetNumber(float value) {
    SetWindowText(etfdesk::NumberText(value, m_nDecimals).c_str());
}

KrNumEditRules CEditNumber::Rules() const {
    KrNumEditRules rules;
    rules.bDecimal = m_nDecimals > 0;
    rules.nIntDigits = etfdesk::WholeDigitsWithin(m_fMax);
    rules.nDecDigits = m_nDecimals;
    rules.nSet = KR_NUMEDIT_ORDER;
    return rules;
}

// A typed key is taken or refused by the shell kit's numeric rule at this edit's digits; a refused one is said
// under the field with the reason of the rule that refused it.
void CEditNumber::OnChar(UINT nChar, UINT, UINT) {
    // Ctrl+V goes on as WM_PASTE and its check; the edit's own control keys pass.
    if (const int control = KrNumEditControlChar(m_hWnd, nChar)) {
        if (control == 2) Default();
        return;
    }
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    std::string reason = KrNumEditKeyRefusal((LPCSTR)text, start, end, static_cast<unsigned char>(nChar), Rules());
    if (reason.empty()) reason = KrEditLimitRefusal(m_hWnd, nChar);
    if (reason.empty()) {
        if (!KrEditTipText(m_hWnd).empty()) KrHideEditTip();  // the key taken takes a refusal's tip away
        Default();
    } else if (nChar >= 0x20) {
        KrRefuseKey(m_hWnd, reason);
    }
}

// Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the check.
void CEditNumber::OnKeyDown(UINT nChar, UINT, UINT) {
    if (!KrShiftInsertPastes(m_hWnd, nChar)) Default();
}

// A paste goes in whole or not at all, held to the numeric edit's rules of the shell kit at this edit's
// decimals and within its maximum: it is never cut into another number; a refused one beeps.
LRESULT CEditNumber::OnPaste(WPARAM, LPARAM) {
    const auto within = [](const std::string& result, const void* max) {
        return etfdesk::NumberWithin(result, *static_cast<const float*>(max));
    };
    if (KrNumEditPasteInto(m_hWnd, Rules(), within, &m_fMax) < 0) ::MessageBeep(MB_OK);
    return 0;
}
