// The ETF arbitrage window's order placement: basket buys and sells, creations and redemptions of the
// selected ETF, single buys, sells and cross orders of the single order panel, select-all, cancels and
// chases of the ticked cancellable orders, and the confirmation dialog.
#include <cstring>
#include <set>

#include "KrEtfDeskDlg.h"
#include "KrEtfLogs.h"
#include "KrEtfModuleState.h"
#include "KrEtfSettingRules.h"

using namespace etfdesk;

namespace {
enum { kCrossMark = 102 };

COLORREF ColourOf(int kind) {
    const uint32_t c = ConfirmationColour(kind);
    return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CKRDialog_Message
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CKRDialog_Message, CDialogEx)

BEGIN_MESSAGE_MAP(CKRDialog_Message, CDialogEx)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKRDialog_Message::CKRDialog_Message(CWnd* pParent) : CDialogEx(IDD, pParent), m_nKind(0) {
    for (int i = 0; i < 3; ++i) m_colours[i] = ColourOf(i);
}
CKRDialog_Message::~CKRDialog_Message() {}

void CKRDialog_Message::SetInfo(const CString& text, const CString& title, int kind) {
    m_strMessage = "\n" + text;
    m_strTitle = title;
    m_nKind = kind;
}

BOOL CKRDialog_Message::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_ETF_MSG_TEXT, m_strMessage);
    m_font.CreatePointFont(110, "宋体");
    if (CWnd* text = GetDlgItem(IDC_ETF_MSG_TEXT)) text->SetFont(&m_font);
    for (int i = 0; i < 3; ++i) m_brushes[i].CreateSolidBrush(m_colours[i]);
    FitText();
    return TRUE;
}

// A message longer than the text area (a basket's constituent orders) grows the dialog: every line shows, the
// buttons below it.
void CKRDialog_Message::FitText() {
    CWnd* text = GetDlgItem(IDC_ETF_MSG_TEXT);
    if (!text) return;
    CRect area;
    text->GetWindowRect(&area);
    ScreenToClient(&area);
    CClientDC dc(text);
    CFont* old = dc.SelectObject(m_font.m_hObject ? &m_font : text->GetFont());
    CRect need(0, 0, area.Width(), 0);
    dc.DrawText(m_strMessage, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(old);
    const int grow = need.Height() + 8 - area.Height();
    if (grow <= 0) return;
    text->SetWindowPos(nullptr, 0, 0, area.Width(), area.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDC_ETF_MSG_ORDER, IDC_ETF_MSG_CANCEL}) {
        CWnd* button = GetDlgItem(id);
        if (!button) continue;
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        button->SetWindowPos(nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect frame;
    GetWindowRect(&frame);
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CKRDialog_Message::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ETF_MSG_ORDER) {
        EndDialog(IDOK);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ETF_MSG_CANCEL) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

HBRUSH CKRDialog_Message::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_ETF_MSG_TEXT) {
        const int k = m_nKind == 0 ? 0 : m_nKind == 1 ? 1 : 2;
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetBkColor(m_colours[k]);
        pDC->SetTextColor(RGB(0, 0, 0));
        if (m_font.m_hObject) pDC->SelectObject(&m_font);
        return (HBRUSH)m_brushes[k].m_hObject;
    }
    return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---------------------------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------------------------
bool CEtfDeskDlg::Confirm(const OrderConfirmation& c) {
    // The dialog's template is this module's, whichever module's resources were current.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(ResourceModule());
    CKRDialog_Message dlg(this);
    dlg.SetInfo(c.text.c_str(), c.title.c_str(), c.colourKind);
    const INT_PTR answer = dlg.DoModal();
    AfxSetResourceHandle(previous);
    return answer == IDOK;
}

LRESULT CEtfDeskDlg::OnPlaceOrder(WPARAM wParam, LPARAM lParam) {
    const int kind = int(wParam);
    if (kind >= 0 && kind <= 3) return PlaceBasketOrder(kind);
    if (kind == 4 || kind == 5) return PlaceSingleOrder(kind, lParam == kCrossMark);
    return 1;
}

LRESULT CEtfDeskDlg::PlaceBasketOrder(int kind) {
    KRMD_struETFInfo info;
    std::vector<KRMD_struETFBasket> constituents;
    GetSelectedEtf(info, constituents);
    if (constituents.empty()) {
        // No ETF chosen (or the picker was edited since): nothing is ordered, and the user is told why.
        MessageBox("请先选择ETF", "提示", MB_OK);
        return 1;
    }
    const std::string code(info.szETFCode, strnlen(info.szETFCode, sizeof info.szETFCode));
    // Everything the order takes is read once, before anything is asked: the units, the flag, the price
    // setting and the constituents ticked 不交易.
    CBasketOderPanelDlg* panel = BasketPanel();
    const UINT flagBox = kind <= 1 ? kUseStock : kSellAvailable;
    PriceParam p;
    p.nSide = OrderTradeType(kind);
    p.bFlag = panel && panel->IsDlgButtonChecked(flagBox) == BST_CHECKED;
    p.nQuantity = m_SelectPanel.m_hWnd ? m_SelectPanel.GetUnitCount() : 0;
    int setting[2] = {0, 0};
    if (panel) panel->GetPriceSetting(kind, setting);
    p.nPrice = setting[0];
    p.nTicks = setting[1];
    // The constituents ticked 不交易, in grid order.
    std::vector<std::string> excluded;
    if (m_pBasketView) {
        CTwoHeaderGridCtrl& grid = m_pBasketView->m_BasketDetailGrid;
        const auto check = m_pBasketView->m_TitleToColumn.find("不交易");
        for (int i = 0; check != m_pBasketView->m_TitleToColumn.end() && i < grid.GetRowCount(); ++i) {
            CLMGGridRow* row = grid.GetRow(i);
            const CLMGGridCheckItem* box = dynamic_cast<CLMGGridCheckItem*>(row->GetItem(check->second));
            if (box && box->GetState()) excluded.push_back((LPCSTR)BasketCell(row, "代码"));
        }
    }

    // The orders themselves are built now, once, from the data the data thread holds: the confirmation names
    // them, and exactly they leave after it, whatever the prices, the settings or the chosen ETF are by then.
    // A constituent without a price is not ordered: it is named (in the confirmation, else in a box), and the rest
    // of the basket leaves.
    std::vector<OrderItem> items;
    std::vector<std::string> unpriced;
    const int built = CDataUIThread::GetInstance()->BuildOrderItems(code.c_str(), p, excluded, items, &unpriced);
    if (built != CDataUIThread::kItemsBuilt) {
        std::string text;
        if (built == CDataUIThread::kItemsNotHeld)
            text = "ETF " + code + " 的篮子数据尚未就绪, 请稍后再试";
        else if (kind == 1 || kind == 3)
            text = "ETF " + code + " 没有申赎信息或份数为0, 未下单";
        else
            text = "ETF " + code + " 的篮子没有可交易的成分股, 未下单";
        if (!unpriced.empty()) text += "\r\n" + UnpricedText(code, unpriced);
        ETF_LOG(ETF_LOG_WARNING, "%s", text.c_str());
        MessageBox(text.c_str(), "提示", MB_OK);
        return 1;
    }
    bool named = unpriced.empty();
    if (IsSwitchOn(ConfirmationSwitch(kind))) {
        OrderConfirmation c;
        BasketConfirmation(kind, code, p.nQuantity, items, c);
        AddUnpricedLine(unpriced, c);
        named = true;
        if (!Confirm(c)) return 1;
    }
    ModuleData::SetUnTrade(excluded);
    ETF_LOG(ETF_LOG_INFO, "设置不交易项, nCount");
    CDataUIThread::GetInstance()->PostOrderItems(kind, code.c_str(), items, m_hWnd, WM_ETF_ORDER_UNSENT);
    ETF_LOG(ETF_LOG_INFO, "交易下单, 交易类型: %d, 交易品种: %s", p.nSide, code.c_str());
    RequestAllTradeData();
    if (IsSwitchOn(kSwitchUnitReset) && m_SelectPanel.m_hWnd) m_SelectPanel.SetDlgItemText(kUnitsEdit, "1");
    if (!named) {
        const std::string text = UnpricedText(code, unpriced);
        ETF_LOG(ETF_LOG_WARNING, "%s", text.c_str());
        MessageBox(text.c_str(), "提示", MB_OK);
    }
    return 1;
}

LRESULT CEtfDeskDlg::PlaceSingleOrder(int kind, bool cross) {
    CSinglePenDlg* panel = SinglePanel();
    if (!panel) return 1;
    PriceParam p;
    CString code;
    if (kind == 5 && cross) {
        // The sell half of a cross order: the one its confirmation named with the buy half, nothing read again.
        if (!m_bCrossSell) return 1;
        m_bCrossSell = false;
        p = m_crossSell;
        code = m_strCrossCode;
    } else {
        m_bCrossSell = false;
        // Code, price and quantity read once, before anything is asked: the confirmation shows these values
        // and exactly they are ordered, whatever the panel holds when the confirmation closes.
        CString price, quantity;
        panel->GetDlgItemText(kSingleCode, code);
        panel->GetDlgItemText(kSinglePrice, price);
        panel->GetDlgItemText(kSingleQuantity, quantity);
        const bool confirm = panel->IsDlgButtonChecked(kSingleConfirm) == BST_CHECKED;
        StockInfo info;
        ModuleData::GetStockInfo(code, info);
        if (info.name.size() < 5) {
            MessageBox("股票代码错误", "提示", MB_OK);
            return kind == 4 && cross ? 0 : 1;
        }
        const SingleOrder order = SingleOrderOf(kind, (LPCSTR)price, (LPCSTR)quantity, info.bEtf);
        if (!order.refusal.empty()) {
            MessageBox(order.refusal.c_str(), "提示", MB_OK);
            return kind == 4 && cross ? 0 : 1;
        }
        if (confirm) {
            OrderConfirmation c;
            SingleConfirmation(kind, cross, (LPCSTR)code, info.name, order, c);
            if (!Confirm(c)) return kind == 4 ? 0 : 1;
        }
        p.nSide = OrderTradeType(kind);
        p.nQuantity = order.quantity;
        p.nPrice = order.price;
        if (kind == 4 && cross) {
            m_crossSell = p;
            m_crossSell.nSide = OrderTradeType(5);
            m_strCrossCode = code;
            m_bCrossSell = true;
        }
    }
    ModuleData::Trade(code, p, m_hWnd, WM_ETF_ORDER_UNSENT);
    ETF_LOG(ETF_LOG_INFO, "交易下单, 交易类型: %d, 交易品种: %s", p.nSide, (LPCSTR)code);
    RequestAllTradeData();
    if (panel->IsDlgButtonChecked(kSingleClearAfter) == BST_CHECKED && (kind == 5 || !cross))
        panel->SetDlgItemText(kSingleQuantity, "");
    return 1;
}

std::vector<CKRStockAnsFun0304> CEtfDeskDlg::TickedRows(bool etf) {
    const std::vector<EtfCancellableEntry>& list = etf ? ModuleTradeLists().etf : ModuleTradeLists().ordinary;
    std::set<std::string> numbers;
    for (const EtfCancellableEntry& e : list)
        if (e.selected) numbers.insert(std::string(e.row.szOrderNo, strnlen(e.row.szOrderNo, sizeof e.row.szOrderNo)));
    std::vector<CKRStockAnsFun0304> rows;
    for (const EtfCancellableEntry& e : list)
        if (numbers.count(std::string(e.row.szOrderNo, strnlen(e.row.szOrderNo, sizeof e.row.szOrderNo))))
            rows.push_back(e.row);
    return rows;
}

LRESULT CEtfDeskDlg::OnBatchOrderCommand(WPARAM wParam, LPARAM lParam) {
    const int command = int(wParam);
    CTradeQuerydlg* q = QueryDlg();
    if (command == 0 || command == 1) {
        std::vector<EtfCancellableEntry>& list = command == 1 ? ModuleTradeLists().etf : ModuleTradeLists().ordinary;
        for (EtfCancellableEntry& e : list) e.selected = lParam == 1;
        if (q) {
            CVirtualGridCtrl& grid = command == 1 ? q->m_EGrid : q->m_SGrid;
            if (grid.m_hWnd) {
                grid.SetVirtualRows(int(list.size()));
                grid.Invalidate(FALSE);
            }
        }
        return 1;
    }
    if (command < 2 || command > 5) return 1;
    const bool etf = command == 4 || command == 5;
    const std::vector<CKRStockAnsFun0304> rows = TickedRows(etf);
    if (command == 2 || command == 5) {
        if (rows.empty()) {
            MessageBox("请勾选要进行追单的委托", "提示", MB_OK);
            return 1;
        }
        int modes[2] = {0, 0};
        if (q) (command == 2 ? static_cast<CTradeBarDlg&>(q->m_BarS) : q->m_BarE).GetPriceModes(modes);
        ModuleData::ReCancelEntrust(modes[0], modes[1], rows, m_hWnd, WM_ETF_ORDER_UNSENT);
        ETF_LOG(ETF_LOG_INFO, "批量追单, 数量: %d", int(rows.size()));
        RequestAllTradeData();
        return 1;
    }
    if (rows.empty()) {
        MessageBox("请勾选要进行撤单的委托", "提示", MB_OK);
        return 1;
    }
    ModuleData::CancelEntrust(rows);
    ETF_LOG(ETF_LOG_INFO, "批量撤单, 数量: %d", int(rows.size()));
    if (command == 4) RequestAllTradeData();
    return 1;
}
