// The skinned dialog: background and child colours from the current visual manager.
#include "LumeGrid.h"

#include <algorithm>

// Paints a dialog in the current visual manager's look once EnableVisualManagerStyle has switched
// it on; until then background and colours come from CDialogEx. The manager supplies the
// background in OnEraseBkgnd and the child brushes in OnCtlColor, except for controls listed by ID
// or answering for themselves. A change of the system colours updates the manager before
// everything is redrawn.
IMPLEMENT_DYNAMIC(CLMGDialog, CDialogEx)

BEGIN_MESSAGE_MAP(CLMGDialog, CDialogEx)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    KR_ON_MSG(WM_SYSCOLORCHANGE, t_->OnSysColorChange())
END_MESSAGE_MAP()

CLMGDialog::CLMGDialog() : m_bVisualManagerStyle(FALSE), m_bVisualManagerNCArea(FALSE) {}

CLMGDialog::CLMGDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialogEx(nIDTemplate, pParent), m_bVisualManagerStyle(FALSE), m_bVisualManagerNCArea(FALSE) {}

CLMGDialog::~CLMGDialog() {}

// The IDs are copied, so the caller's list need not outlive the call. Each call replaces the
// earlier list; a null one excludes nothing.
void CLMGDialog::EnableVisualManagerStyle(BOOL bEnable, BOOL bNCArea, const CList<UINT, UINT>* plstNonSubclassedItems) {
    m_bVisualManagerStyle = bEnable;
    m_bVisualManagerNCArea = bNCArea;
    m_excluded.clear();
    if (plstNonSubclassedItems) {
        for (POSITION pos = plstNonSubclassedItems->GetHeadPosition(); pos;)
            m_excluded.push_back(plstNonSubclassedItems->GetNext(pos));
    }
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Compares control IDs, so controls that share a listed ID are excluded together.
BOOL CLMGDialog::IsExcluded(CWnd* pWnd) const {
    if (!pWnd || m_excluded.empty()) return FALSE;
    UINT id = (UINT)::GetDlgCtrlID(pWnd->m_hWnd);
    return std::find(m_excluded.begin(), m_excluded.end(), id) != m_excluded.end();
}

BOOL CLMGDialog::OnInitDialog() { return CDialogEx::OnInitDialog(); }

INT_PTR CLMGDialog::DoModal() {
    if (m_bVisualManagerStyle) CLMGVisualManager::GetInstance();  // made before the dialog paints
    return CDialogEx::DoModal();
}

BOOL CLMGDialog::PreTranslateMessage(MSG* pMsg) { return CDialogEx::PreTranslateMessage(pMsg); }

BOOL CLMGDialog::OnCommand(WPARAM wParam, LPARAM lParam) { return CDialogEx::OnCommand(wParam, lParam); }

void CLMGDialog::OnSize(UINT, int, int) {
    Default();
    // The background is one brush over the whole client: a larger dialog repaints all of it.
    if (m_bVisualManagerStyle) Invalidate();
}

// Asks in order: CDialogEx for excluded controls, then the control itself by reflection, then the
// manager. CTLCOLOR_DLG skips the first two, as it concerns the dialog's own surface.
HBRUSH CLMGDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (!m_bVisualManagerStyle || (nCtlColor != CTLCOLOR_DLG && IsExcluded(pWnd)))
        return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
    // A control that answers its own colours keeps them.
    LRESULT r = 0;
    if (pWnd && nCtlColor != CTLCOLOR_DLG && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r))
        return (HBRUSH)r;
    return CLMGVisualManager::GetInstance()->OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CLMGDialog::OnEraseBkgnd(CDC* pDC) {
    if (!m_bVisualManagerStyle) return CDialogEx::OnEraseBkgnd(pDC);
    CRect rc;
    GetClientRect(&rc);
    CLMGVisualManager::GetInstance()->OnFillDialogBackground(pDC, this, rc);
    // TRUE tells the system that the background is done; otherwise it would count as still to be
    // erased.
    return TRUE;
}

void CLMGDialog::OnSysColorChange() {
    Default();
    // Must come before the redraw, which reads the manager's colours.
    CLMGVisualManager::GetInstance()->OnUpdateSystemColors();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
