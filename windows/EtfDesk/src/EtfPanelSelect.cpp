// The ETF selection panel: the picker of both markets' ETFs, the unit count and its links, the twelve
// quick-code links, the list and settings links and the two basket buttons.
#include "KrEtfPanels.h"
#include "KrStockKitCore.h"

#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"

using namespace etfdesk;

namespace {
enum {
    kCombo = 1054, kUnits = 1055, kListLink = 1068, kSettingLink = 1069, kBasketBuy = 1005, kBasketSell = 1018
};
const UINT kUnitLinkIds[] = {1056, 1057, 1058, 1060, 1061, 1062};
const char* const kUnitLinkTexts[] = {"1", "2", "3", "4", "5", "10"};

// The picker's rows from the data layer.
int DataEtfs(std::vector<EtfPickRow>& rows, int market) {
    rows.clear();
    std::vector<CKRDCM_struStockMarketCode> codes;
    ModuleData::GetEtfBasicInf(codes, market);
    for (const CKRDCM_struStockMarketCode& c : codes) {
        EtfPickRow r;
        r.code.assign(c.szCode, strnlen(c.szCode, sizeof c.szCode));
        r.name.assign(c.szName, strnlen(c.szName, sizeof c.szName));
        rows.push_back(r);
    }
    return int(rows.size());
}

// Runs a link's dialog with the module's resources current, then restores the caller's.
void RunWithModuleResources(CSelectEtfKindDlg::LinkDialogFn fn, CWnd* parent) {
    if (!fn) return;
    const HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(ResourceModule());
    fn(parent);
    AfxSetResourceHandle(old);
}
}  // namespace

const UINT CSelectEtfKindDlg::kQuickLinkIds[kQuickLinkCount] = {1043, 1064, 1065, 1066, 1067, 1048,
                                                                1049, 1050, 1051, 1052, 1053, 1059};
CSelectEtfKindDlg::LinkDialogFn CSelectEtfKindDlg::s_pfnListDialog = nullptr;
CSelectEtfKindDlg::LinkDialogFn CSelectEtfKindDlg::s_pfnSettingDialog = nullptr;

IMPLEMENT_DYNCREATE(CSelectEtfKindDlg, LmDialog)

BEGIN_MESSAGE_MAP(CSelectEtfKindDlg, LmDialog)
END_MESSAGE_MAP()

CSelectEtfKindDlg::CSelectEtfKindDlg(CWnd* pParent) : LmDialog(IDD, pParent), m_bBound(false) {}
CSelectEtfKindDlg::~CSelectEtfKindDlg() {}

void CSelectEtfKindDlg::DoDataExchange(CDataExchange* pDX) {
    LmDialog::DoDataExchange(pDX);
    if (m_bBound) return;
    m_bBound = true;
    DDX_Control(pDX, kCombo, m_combo);
    DDX_Control(pDX, kBasketBuy, m_btnBuy);
    DDX_Control(pDX, kBasketSell, m_btnSell);
    // The units: digits, two at most (the unit rule keeps counts below 100); a paste is taken whole or refused.
    DDX_Control(pDX, kUnits, m_units);
    m_units.SetLimitText(2);
    for (int i = 0; i < kQuickLinkCount; ++i) DDX_Control(pDX, kQuickLinkIds[i], m_quickLinks[i]);
    m_btnBuy.SetTextColor(RGB(255, 0, 0));
    m_btnSell.SetTextColor(RGB(46, 137, 137));
    CRect rc;
    m_combo.GetClientRect(&rc);
    m_combo.MoveWindow(10, 24, rc.Width(), 300);
    m_combo.SetDroppedWidth(180);
    RefreshQuickLinks();
}

BOOL CSelectEtfKindDlg::OnInitDialog() {
    LmDialog::OnInitDialog();
    m_combo.SetEtfSource(&DataEtfs);
    m_combo.FillNow();
    SetDlgItemText(kUnits, "1");
    m_combo.SelectString(-1, "510050  50ETF");
    return TRUE;
}

void CSelectEtfKindDlg::RefreshQuickLinks() {
    CStringArray& list = QuickEtfList();
    std::vector<std::string> entries;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) entries.push_back((LPCSTR)list[i]);
    const size_t before = entries.size();
    const std::vector<std::string> links = QuickLinkTexts(entries);
    for (size_t i = before; i < entries.size(); ++i) list.Add(entries[i].c_str());
    for (int i = 0; i < kQuickLinkCount; ++i) {
        if (!m_quickLinks[i].m_hWnd) continue;
        if (m_quickTexts[i] == links[size_t(i)].c_str() && m_quickTexts[i] != "") continue;
        m_quickTexts[i] = links[size_t(i)].c_str();
        m_quickLinks[i].SetWindowText(m_quickTexts[i]);
        m_quickLinks[i].ShowWindow(m_quickTexts[i].IsEmpty() ? SW_HIDE : SW_SHOW);  // a blank entry shows nothing
    }
}

int CSelectEtfKindDlg::GetUnitCount() {
    CString text;
    GetDlgItemText(kUnits, text);
    // Whole units only: a text that is no whole number counts as none.
    const long long units = krstock::OrderQuantity((LPCSTR)text);
    return units > 0 && units <= 2147483647LL ? int(units) : 0;
}

std::vector<std::string> CSelectEtfKindDlg::ComboItems() {
    std::vector<std::string> items;
    const int n = m_combo.m_hWnd ? m_combo.GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        CString t;
        m_combo.GetLBText(i, t);
        items.push_back((LPCSTR)t);
    }
    return items;
}

bool CSelectEtfKindDlg::SelectEtfByCode(const CString& code) {
    if (m_combo.m_hWnd && m_combo.GetCount() == 0) m_combo.FillNow();  // the list came after the panel
    const std::vector<std::string> items = ComboItems();
    const int found = FindEtfItem(items, (LPCSTR)code);
    CWnd* list = GetDlgItem(kListLink);
    if (found < 0) {
        if (list) list->EnableWindow(FALSE);
        return false;
    }
    if (list) list->EnableWindow(TRUE);
    m_combo.SetCurSel(found);
    m_strPendingCode = code + " ";
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_ETF_PICKED, 0, 0);
    return true;
}

void CSelectEtfKindDlg::ClearSelection() {
    // The chosen ETF's figures belong to the main window, which drops them on WM_ETF_PICKED; here the
    // picker forgets what it had chosen.
    m_strPendingCode.Empty();
    if (m_combo.m_hWnd) m_combo.SendMessage(CB_SETCURSEL, (WPARAM)-1, 0);
}

void CSelectEtfKindDlg::OnComboEdited() {
    CString text;
    m_combo.GetEditBox().GetWindowText(text);
    // An edit leaves no ETF chosen until a code is found: the module's selected ETF goes at once, and the
    // main window drops its rows, grid and figures on WM_ETF_PICKED (1, 0), so the basket buttons order
    // nothing of the ETF that was chosen before.
    ClearSelectedEtf();
    m_strPendingCode.Empty();
    if (text.IsEmpty()) {
        ClearSelection();
        if (CWnd* list = GetDlgItem(kListLink)) list->EnableWindow(FALSE);
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_ETF_PICKED, 1, 0);
        return;
    }
    if (text.GetLength() == 6) {
        if (SelectEtfByCode(text)) return;
        MessageBox("该代码不存在", "提示", MB_OK);
        m_combo.GetEditBox().SetWindowText("");
        ClearSelectedEtf();
        ClearSelection();
    }
    // A partial code keeps its text.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_ETF_PICKED, 1, 0);
}

void CSelectEtfKindDlg::OnComboSelected() {
    if (!m_strPendingCode.IsEmpty()) m_combo.SelectString(-1, m_strPendingCode);
    m_strPendingCode.Empty();
    if (CWnd* list = GetDlgItem(kListLink)) list->EnableWindow(TRUE);
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_ETF_PICKED, 0, 0);
}

void CSelectEtfKindDlg::OnUnitsChanged() {
    CString text;
    GetDlgItemText(kUnits, text);
    const std::string fixed = UnitEditText((LPCSTR)text);
    // A field the trader empties while he types in it stays empty until he leaves it: made 1 at once, the count he
    // types next would follow that 1 (2 typed read 21). Left empty, it is made 1 then.
    const bool clearing = text.IsEmpty() && ::GetFocus() == m_units.m_hWnd;
    if (fixed != (LPCSTR)text && !clearing) SetDlgItemText(kUnits, fixed.c_str());  // announced again by its own change
    if (HWND main = MainWnd()) ::SendMessageA(main, WM_ETF_TRADE_PARAM, 6, 1);
}

void CSelectEtfKindDlg::OnLinkClicked(UINT id) {
    for (int i = 0; i < 6; ++i)
        if (kUnitLinkIds[i] == id) {
            SetDlgItemText(kUnits, kUnitLinkTexts[i]);
            return;
        }
    for (int i = 0; i < kQuickLinkCount; ++i)
        if (kQuickLinkIds[i] == id) {
            const std::string code = LinkInner((LPCSTR)m_quickTexts[i], 3, 4);
            if (!code.empty()) SelectEtfByCode(code.c_str());
            return;
        }
    if (id == kListLink) {
        RunWithModuleResources(s_pfnListDialog, this);
    } else if (id == kSettingLink) {
        RunWithModuleResources(s_pfnSettingDialog, this);
        RefreshQuickLinks();
    }
}

BOOL CSelectEtfKindDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kCombo && code == CBN_EDITCHANGE) {
        OnComboEdited();
        return TRUE;
    }
    if (id == kCombo && code == CBN_SELCHANGE) {
        OnComboSelected();
        return TRUE;
    }
    if (id == kUnits && (code == EN_CHANGE || code == EN_KILLFOCUS)) {
        if (m_bBound) OnUnitsChanged();
        return TRUE;
    }
    if ((id == kBasketBuy || id == kBasketSell) && code == BN_CLICKED) {
        if (HWND main = MainWnd()) ::SendMessageA(main, WM_ETF_ORDER, id == kBasketBuy ? 0 : 2, 0);
        return TRUE;
    }
    return LmDialog::OnCommand(wParam, lParam);
}

BOOL CSelectEtfKindDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm && (nm->code == NM_CLICK || nm->code == NM_RETURN)) {
        OnLinkClicked(UINT(nm->idFrom));
        *pResult = 0;
        return TRUE;
    }
    return LmDialog::OnNotify(wParam, lParam, pResult);
}
