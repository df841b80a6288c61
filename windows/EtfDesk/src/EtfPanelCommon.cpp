// What the panels share: the module's quick ETF list and its registry value, the numeric edit, and the
// code's market number for the depth board.
#include "KrEtfPanels.h"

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
    if (accept) Default();
}
