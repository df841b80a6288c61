// What the WidgetKit window tests share: an order record with its column heads, a host window that
// records what the list tells its parent, and a list that counts the rows its custom draw paints.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "KrWidgetKit.h"
#include "KrWindowTest.h"

#pragma pack(push, 1)
// Supplies the fixtures for list window tests: order records computed from an id, column heads
// that point into the record by byte offset, a parent window and a list subclass. Record and heads
// have to change together, because a head bound to a field repeats that field's offset and byte
// length. A test gives heads and records to the list, drives it, and then asks the parent which
// messages arrived and the list how much it painted. The parent notes a message before passing it
// on, and the list counts paints while its counting flag is set.
struct TestOrder {
    int id;
    int date;          // yyyymmdd
    int time;          // hhmmss
    double price;
    long long qty;
    char code[12];
    long long amount;  // x 10000
    char state[8];     // drawn by the owner
};
#pragma pack(pop)

// One-byte packing makes the offsets plain sums of the field sizes: price at 12, qty at 20, code
// at 28, amount at 40, state at 48.
inline std::vector<KRLISTCTRL_HEAD> TestHeads(bool ownerColumn = true) {
    auto h = [](const char* title, int code, int offset, int length, int decimals, int width, int sort) {
        KRLISTCTRL_HEAD x = {};
        lstrcpynA(x.szTitle, title, sizeof(x.szTitle));
        x.nFormat = code;
        x.nOffset = offset;
        x.nLength = length;
        x.nDecimals = decimals;
        x.nWidth = width;
        x.nSortKind = sort;
        x.nAlign = code == KR_LISTCELL_TEXT ? 0 : 1;
        return x;
    };
    std::vector<KRLISTCTRL_HEAD> v = {
        h("序号", KR_LISTCELL_ROWNO, 0, 0, 0, 50, 0),
        h("委托号", KR_LISTCELL_INT, offsetof(TestOrder, id), 4, 0, 70, 1),
        h("代码", KR_LISTCELL_TEXT, offsetof(TestOrder, code), 12, 0, 90, 5),
        h("日期", KR_LISTCELL_DATE, offsetof(TestOrder, date), 4, 0, 90, 1),
        h("时间", KR_LISTCELL_TIME, offsetof(TestOrder, time), 4, 0, 80, 1),
        h("价格", KR_LISTCELL_DOUBLE, offsetof(TestOrder, price), 8, 3, 80, 4),
        h("数量", KR_LISTCELL_INT64, offsetof(TestOrder, qty), 8, 0, 80, 3),
        h("金额", KR_LISTCELL_FIXED4, offsetof(TestOrder, amount), 8, 2, 100, 3),
    };
    // 31201 is the format code the hook of CCountingList tests for, so the two values must stay
    // equal.
    if (ownerColumn) v.push_back(h("状态", 31201, offsetof(TestOrder, state), 8, 0, 70, 0));
    return v;
}

// The same id gives the same record. Id 38 gives date 20260311, time 93038, price 1.1, qty 380,
// code "10000038", amount 469110 and state "0".
inline TestOrder MakeOrder(int id) {
    TestOrder o = {};
    o.id = id;
    // The remainder by 28 keeps the day between 1 and 28.
    o.date = 20260301 + id % 28;
    o.time = 93000 + id % 60;
    o.price = 0.1 * (id % 37) + 1.0;
    o.qty = 10LL * id;
    snprintf(o.code, sizeof(o.code), "1000%04d", id % 10000);
    o.amount = 12345LL * id;
    lstrcpynA(o.state, id % 2 ? "1" : "0", sizeof(o.state));
    return o;
}

inline std::vector<TestOrder> MakeOrders(int n, int firstId = 1) {
    std::vector<TestOrder> v;
    for (int i = 0; i < n; ++i) v.push_back(MakeOrder(firstId + i));
    return v;
}

// The parent: keeps every list message it gets.
class CListHost : public CWnd {
public:
    struct Msg {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Msg> got;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Both ends of the range count, and other messages pass through unrecorded.
        if ((message >= WM_USER + 100 && message <= WM_USER + 600) || message == WM_COMMAND)
            got.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(UINT message) const {
        int n = 0;
        for (const Msg& m : got) n += m.msg == message;
        return n;
    }
    // The pointer goes into the vector, so it holds only until the next message is recorded.
    const Msg* Last(UINT message) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->msg == message) return &*it;
        return nullptr;
    }
};

// A list whose owner hook shows the state column in words and counts painted rows.
class CCountingList : public CKR_Com_ListCtrl {
public:
    std::set<int> paintedRows;
    long long cellPaints = 0;
    bool counting = false;
    int OnUpDataItemParam(int nRow, int nColumn, int, KRLISTCTRL_HEAD* pHead, char*& pText, unsigned long&,
                          unsigned long& crBack) override {
        // A repainted row stays one entry in the set, while cellPaints grows with each cell call.
        if (counting && nColumn == 0) paintedRows.insert(nRow);
        if (counting) ++cellPaints;
        if (pHead && pHead->nFormat == 31201) {
            lstrcpynA(pText, pText[0] == '1' ? "已成" : "未成", 8);
            if (pText[0]) crBack = RGB(255, 240, 200);
        }
        return 0;
    }
};

inline std::string KitScreenshot(const char* name) {
    CreateDirectoryA("..\\screenshots", nullptr);
    return std::string("..\\screenshots\\") + name;
}
