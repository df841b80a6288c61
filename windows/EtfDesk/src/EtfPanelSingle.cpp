// The single order panel: code, price and quantity with their up-downs and amount links, what the account
// can buy, sell and holds, and the buy, sell and cross buttons; arrow keys and Enter walk the fields, Tab and
// Shift+Tab the window's ring through them.
#include "KrEtfPanels.h"

#include "KrEtfWindowRules.h"
#include "KrListRules.h"
#include "KrStockKitCore.h"

using namespace etfdesk;

namespace {
enum {
    kCode = 1086, kName = 1087, kPrice = 1074, kPriceSpin = 1094, kQuantity = 1073, kQuantitySpin = 1072,
    kBuy = 1084, kSell = 1085, kCross = 1027, kCanBuy = 1091, kCanSell = 1090, kHeld = 1088, kFunds = 1092,
    kConfirm = 1076, kClearAfter = 1007
};
// The ids serve twice: OnAmountLink finds the clicked link's text by its id, and DoDataExchange
// puts the same ids on the skip list, so that arrow keys and Enter pass the links by.
const struct {
    UINT id;
    const char* text;
} kAmountLinks[6] = {{1041, "<a>200万</a>"}, {1042, "<a>100万</a>"}, {1044, "<a>50万</a>"},
                     {1045, "<a>20万</a>"},  {1046, "<a>10万</a>"},  {1047, "<a>5万</a>"}};
const UINT kInfoLabels[5] = {kName, kCanBuy, kCanSell, kHeld, kFunds};

std::string Grouped(int64_t n) { return KrGroupThousands(std::to_string(n)); }

// The fields whose whole text is selected when MoveFocus reaches them, so the next key typed
// replaces the old value.
bool IsFieldId(int id) { return id == kCode || id == kPrice || id == kQuantity; }

// Selects an edit's whole text and brings it into view.
void SelectAll(HWND edit) {
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}
}  // namespace

IMPLEMENT_DYNCREATE(CSinglePenDlg, LmDialog)

BEGIN_MESSAGE_MAP(CSinglePenDlg, LmDialog)
    ON_MESSAGE(WM_ETF_PRICE_PICK, OnPricePick)
END_MESSAGE_MAP()

CSinglePenDlg::CSinglePenDlg(CWnd* pParent) : LmDialog(IDD, pParent), m_bBound(false) {}
CSinglePenDlg::~CSinglePenDlg() {}

// Binds and prepares the controls on the first exchange; later exchanges run the base class's part
// and stop at the m_bBound test.
void CSinglePenDlg::DoDataExchange(CDataExchange* pDX) {
    LmDialog::DoDataExchange(pDX);
    if (m_bBound) return;
    DDX_Control(pDX, kPrice, m_price);
    m_price.SetWindowText("0");
    m_price.SetMaximum(1000000000.0f);
    // Three decimals hold until a code is looked up; OnCodeChanged then sets 3 for an ETF or 2 for
    // a stock.
    m_price.SetDecimals(3);
    DDX_Control(pDX, kQuantity, m_quantity);
    m_quantity.SetLimitText(9);
    SetDlgItemText(kQuantity, "0");
    DDX_Control(pDX, kBuy, m_btnBuy);
    DDX_Control(pDX, kSell, m_btnSell);
    DDX_Control(pDX, kPriceSpin, m_priceSpin);
    DDX_Control(pDX, kQuantitySpin, m_quantitySpin);
    m_btnBuy.SetTextColor(RGB(255, 0, 0));
    m_btnSell.SetTextColor(RGB(46, 137, 137));
    SendDlgItemMessage(kCode, EM_LIMITTEXT, 6, 0);
    m_skip.clear();
    for (const auto& l : kAmountLinks) m_skip.push_back(l.id);
    m_skip.push_back(kConfirm);
    m_skip.push_back(kClearAfter);
    // Set last on purpose: the "0" texts written above raise EN_CHANGE, and OnCommand leaves those
    // alone while this is false, so no price check or label update runs on a half-bound panel.
    m_bBound = true;
}

CString CSinglePenDlg::Text(UINT id) {
    CString s;
    GetDlgItemText(id, s);
    return s;
}

// Reads the confirm box of the panel passed in, not of this object; a null panel or one without a
// window answers FALSE.
BOOL CSinglePenDlg::GetOptionCheck(CWnd* pPanel) {
    return pPanel && pPanel->m_hWnd && pPanel->IsDlgButtonChecked(kConfirm) == BST_CHECKED;
}

// Writes a label only when its text differs, because ShowStockInfo runs on each price edit and
// rewriting equal texts would repaint them for nothing.
void CSinglePenDlg::SetLabel(UINT id, const CString& text) {
    CWnd* w = GetDlgItem(id);
    if (!w) return;
    CString shown;
    w->GetWindowText(shown);
    if (shown != text) w->SetWindowText(text);
}

void CSinglePenDlg::ClearLabels() {
    for (UINT id : kInfoLabels) SetLabel(id, "");
}

void CSinglePenDlg::ShowStockInfo() {
    SetLabel(kName, m_info.name.c_str());
    // The price is read as a whole number of ten-thousandths and scaled back: 1.234 is read as
    // 12340 and becomes 1.234 again.
    const double price = double(krstock::OrderPrice((LPCSTR)Text(kPrice), 4)) / 10000.0;  // 0 for no price
    SetLabel(kCanBuy, Grouped(CanBuyQuantity(m_info.dFunds, price)).c_str());
    SetLabel(kCanSell, Grouped(m_info.nSellable).c_str());
    SetLabel(kHeld, Grouped(m_info.nHeld).c_str());
    // The fraction is dropped, so 1234.56 is grouped as 1234. A double outside the range of
    // int64_t has no defined conversion, so amounts beyond 9.2e18 either way show 0.
    const double funds = m_info.dFunds;
    SetLabel(kFunds, Grouped(funds > 9.2e18 || funds < -9.2e18 ? 0 : int64_t(funds)).c_str());
}

// Looks up a code once it is six characters long and refills m_info, whose bEtf then decides the
// decimals in the price, step and order code. A name shorter than two characters counts as an
// unknown code. Unknown codes and other lengths end with empty labels; bTell decides whether an
// unknown one also gets a message box.
void CSinglePenDlg::OnCodeChanged(bool bTell) {
    const CString code = Text(kCode);
    if (code.GetLength() == 6) {
        ModuleData::GetStockInfo(code, m_info);
        // Typed and pasted prices take the security's decimals, never more.
        m_price.SetDecimals(m_info.bEtf ? 3 : 2);
        if (m_info.name.size() >= 2) {
            // wParam carries a pointer to the local code, which holds because SendMessage returns
            // after the main window has handled it; a posted message would outlive the string.
            if (HWND main = MainWnd())
                ::SendMessageA(main, WM_ETF_CODE_SHOWN, (WPARAM)(LPCSTR)code, ModuleData::GetCodeMarket(code));
            ShowStockInfo();
            return;
        }
        if (bTell) MessageBox("该代码不存在", "信息提示", MB_OK);
    }
    ClearLabels();
}

void CSinglePenDlg::RefreshStockInfo() { OnCodeChanged(false); }

// Runs on each change of the price text, whether typed, stepped or filled in by code, so the
// quantity that can be bought follows the price.
void CSinglePenDlg::OnPriceChanged() {
    const CString price = Text(kPrice);
    if (TooManyDecimals((LPCSTR)price, m_info.bEtf)) {
        MessageBox(m_info.bEtf ? "ETF价格不得超过3位小数" : "个股价格不得超过2位小数", "提示", MB_OK);
        // Writing the cut text raises EN_CHANGE, so this method runs again, nested, on the shorter
        // price before the next line is reached.
        m_price.SetWindowText(CutPriceDecimals((LPCSTR)price, m_info.bEtf).c_str());
        // Replacing the text sends the caret to the start; this puts it back at the end, where the
        // trader goes on typing.
        m_price.SetSel(m_price.GetWindowTextLength(), -1);
    }
    ShowStockInfo();
}

// Ids outside the table change nothing, which lets OnNotify and the Enter key pass the id of
// whatever control they met.
void CSinglePenDlg::OnAmountLink(UINT id) {
    for (const auto& l : kAmountLinks)
        if (l.id == id) SetDlgItemText(kQuantity, AmountLinkQuantity(l.text).c_str());
}

// The code goes in first: setting it raises EN_CHANGE, which runs the lookup before SetDlgItemText
// returns, so the price below is cut by the new security's decimals. An unchanged code would be
// stopped by the m_lastCode test in OnCommand, hence the direct refresh.
void CSinglePenDlg::FillOrder(const CString& code, const CString& quantity, const CString& price) {
    if (code == Text(kCode))
        RefreshStockInfo();  // the same code: its figures again
    else
        SetDlgItemText(kCode, code);
    SetDlgItemText(kQuantity, quantity);
    m_price.SetWindowText(CutPriceDecimals((LPCSTR)price, m_info.bEtf).c_str());
}

// wParam points to the sender's market snapshot, which must stay valid for the whole call, and
// lParam tells PricePickText which price was picked. A null snapshot leaves the price as it is.
LRESULT CSinglePenDlg::OnPricePick(WPARAM wParam, LPARAM lParam) {
    const CKRDCM_struStockMarketData* snap = reinterpret_cast<const CKRDCM_struStockMarketData*>(wParam);
    if (!snap) return 0;
    PickBook book;
    for (int i = 0; i < 10; ++i) {
        book.ask[i] = snap->nAskPrice[i];
        book.bid[i] = snap->nBidPrice[i];
    }
    book.upper = snap->nUpperLimit;
    book.lower = snap->nLowerLimit;
    book.last = snap->nLastPrice;
    m_price.SetWindowText(PricePickText(book, int(lParam), m_info.bEtf).c_str());
    return 0;
}

BOOL CSinglePenDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_CHANGE && m_bBound) {
        if (id == kCode) {
            // A key refused at the edit's limit may still report a change: the same code is not looked
            // up (nor refused) twice.
            const CString now = Text(kCode);
            if (now != m_lastCode) {
                m_lastCode = now;
                OnCodeChanged(true);
            }
            return TRUE;
        }
        if (id == kPrice) {
            OnPriceChanged();
            return TRUE;
        }
        if (id == kQuantity) return TRUE;  // the edit holds nine digits at most; a longer paste is refused
    }
    // A cross is checked as a buy (4) here; a refusal stops it before either of its two orders is
    // sent.
    if (code == BN_CLICKED && (id == kBuy || id == kSell || id == kCross)) {
        // The same reading of the fields as the order's: refused here, nothing is asked or sent.
        const SingleOrder order =
            SingleOrderOf(id == kSell ? 5 : 4, (LPCSTR)Text(kPrice), (LPCSTR)Text(kQuantity), m_info.bEtf);
        if (!order.refusal.empty()) {
            MessageBox(order.refusal.c_str(), "提示", MB_OK);
            if (order.refusal == OrderCheckText(kOrderBadPrice)) m_price.SetWindowText("1");
            return TRUE;
        }
        const HWND main = MainWnd();
        if (!main) return TRUE;
        // A cross sends two orders, both with 102: the buy first, and the sell only if the buy's
        // message returned non-zero, so a buy answered with 0 is not followed by a lone sell.
        if (id == kBuy)
            ::SendMessageA(main, WM_ETF_ORDER, 4, 0);
        else if (id == kSell)
            ::SendMessageA(main, WM_ETF_ORDER, 5, 0);
        else if (::SendMessageA(main, WM_ETF_ORDER, 4, 102) != 0)
            ::SendMessageA(main, WM_ETF_ORDER, 5, 102);
        return TRUE;
    }
    return LmDialog::OnCommand(wParam, lParam);
}

BOOL CSinglePenDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm && nm->code == UDN_DELTAPOS && (nm->idFrom == kPriceSpin || nm->idFrom == kQuantitySpin)) {
        const NMUPDOWN* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        const bool up = ud->iDelta < 0;  // the up arrow moves the position down
        if (nm->idFrom == kPriceSpin)
            m_price.SetWindowText(PriceStep((LPCSTR)Text(kPrice), m_info.bEtf, up).c_str());
        else
            SetDlgItemText(kQuantity, QuantityStep((LPCSTR)Text(kQuantity), up).c_str());
        *pResult = 1;  // the up-downs keep no position of their own
        return TRUE;
    }
    // Clicks and Enter from any control that sends these notifications end here as handled, even
    // when the id is no amount link.
    if (nm && (nm->code == NM_CLICK || nm->code == NM_RETURN)) {
        OnAmountLink(UINT(nm->idFrom));
        *pResult = 0;
        return TRUE;
    }
    return LmDialog::OnNotify(wParam, lParam, pResult);
}

bool CSinglePenDlg::IsSkipped(HWND h) const {
    const int id = ::GetDlgCtrlID(h);
    for (UINT s : m_skip)
        if (int(s) == id) return true;
    return false;
}

// Steps through the tab order past the skipped links and check boxes, wrapping at the ends. With
// the focus outside the panel the walk starts from no control, so it has no starting window to
// meet again; the count of 64 ends the loop even if each stop is on the skip list.
void CSinglePenDlg::MoveFocus(bool forward) {
    HWND focus = ::GetFocus();
    if (!focus || !::IsChild(m_hWnd, focus)) focus = nullptr;
    HWND next = focus;
    for (int guard = 0; guard < 64; ++guard) {
        next = ::GetNextDlgTabItem(m_hWnd, next, forward ? FALSE : TRUE);
        if (!next || next == focus || !IsSkipped(next)) break;
    }
    // The loop can also end on a skipped control or on none; the focus then stays where it was.
    if (!next || IsSkipped(next)) return;
    ::SetFocus(next);
    if (IsFieldId(::GetDlgCtrlID(next))) SelectAll(next);
}

BOOL CSinglePenDlg::PreTranslateMessage(MSG* pMsg) {
    // The field that has the focus is selected whole before the click is dispatched; a click
    // inside that same edit then places its own caret.
    if (pMsg->message == WM_LBUTTONDOWN) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(m_hWnd, focus) && IsFieldId(::GetDlgCtrlID(focus))) SelectAll(focus);
        return LmDialog::PreTranslateMessage(pMsg);
    }
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_UP:
            MoveFocus(false);
            return TRUE;
        case VK_DOWN:
            MoveFocus(true);
            return TRUE;
        case VK_TAB: {
            // Tab walks the window's ring, into the panel and out of it; a panel on its own walks its fields.
            const bool back = ::GetKeyState(VK_SHIFT) < 0;
            if (!TabToWindowRing(back)) MoveFocus(!back);
            return TRUE;
        }
        // Enter is kept from the dialog manager, so it presses no button: on the buy button it
        // moves the focus on and orders nothing. On an amount link it fills the quantity as a
        // click does. The IsChild test keeps a window outside the panel with an equal id from
        // counting as a link.
        case VK_RETURN: {
            const HWND target = pMsg->hwnd;
            const int id = ::GetDlgCtrlID(target);
            if (::IsChild(m_hWnd, target) && IsSkipped(target)) {
                OnAmountLink(UINT(id));  // a check box of the list does nothing
                return TRUE;
            }
            MoveFocus(true);
            return TRUE;
        }
        default: break;
        }
    }
    return LmDialog::PreTranslateMessage(pMsg);
}
