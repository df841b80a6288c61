// The list's window-free rules as tables: cell formatting over every code, heads that do not fit,
// the editor's key rules and the sort arrow outline.
#include <gtest/gtest.h>

#include <limits>

#include <string.h>

#include "KrListRules.h"

namespace {

#pragma pack(push, 1)
// Packed, so the fields lie at 0, 4, 12 and 20 and the record is 32 bytes. The 8-byte fields are
// not aligned to 8, and text ends exactly where the record does.
struct Rec {
    int i32;
    long long i64;
    double dbl;
    char text[12];
};
#pragma pack(pop)

// A head for one field. The title plays no part in the formatting, and whatever is not set here
// stays zero.
KRLISTCTRL_HEAD Head(int code, int offset, int length, int decimals = 2) {
    KRLISTCTRL_HEAD h = {};
    strcpy(h.szTitle, "列");
    h.nFormat = code;
    h.nOffset = offset;
    h.nLength = length;
    h.nDecimals = decimals;
    return h;
}

// Puts the value in a record that is otherwise zero and formats that one field as row 0. The two
// helpers below do the same for the 8-byte fields.
std::string Int32Cell(int code, int v) {
    Rec r = {};
    r.i32 = v;
    return KrListFormatCell(Head(code, offsetof(Rec, i32), 4), (const char*)&r, sizeof(r), 0);
}
std::string Int64Cell(int code, long long v, int decimals = 2) {
    Rec r = {};
    r.i64 = v;
    return KrListFormatCell(Head(code, offsetof(Rec, i64), 8, decimals), (const char*)&r, sizeof(r), 0);
}
std::string DoubleCell(int code, double v, int decimals = 2) {
    Rec r = {};
    r.dbl = v;
    return KrListFormatCell(Head(code, offsetof(Rec, dbl), 8, decimals), (const char*)&r, sizeof(r), 0);
}

TEST(ListRules, FormatsEveryCode) {
    // A time such as 93005 has lost its leading zero, and the hour is padded back to 09. FIXED4
    // divides by 10000, so 123456 is 12.3456 and rounds to 12.35. PERCENT adds the sign without
    // multiplying by 100.
    struct Case {
        std::string got, want;
    } cases[] = {
        {Int32Cell(KR_LISTCELL_DATE, 20150304), "2015-03-04"},
        {Int32Cell(KR_LISTCELL_TIME, 93005), "09:30:05"},
        {Int32Cell(KR_LISTCELL_TIME, 150000), "15:00:00"},
        {DoubleCell(KR_LISTCELL_DOUBLE, 3.14159, 2), "3.14"},
        {DoubleCell(KR_LISTCELL_DOUBLE, -0.5, 3), "-0.500"},
        {DoubleCell(KR_LISTCELL_DOUBLE, 2.75, 0), "3"},
        {DoubleCell(KR_LISTCELL_DOUBLE, 1.0, 25), "1.0000000000"},  // decimals clamp at 10
        {DoubleCell(KR_LISTCELL_DOUBLE, 1.0, -3), "1"},
        {DoubleCell(KR_LISTCELL_DOUBLE, std::numeric_limits<double>::quiet_NaN(), 2), "-"},  // no price to work it out
        {Int32Cell(KR_LISTCELL_INT, -42), "-42"},
        {Int64Cell(KR_LISTCELL_INT64, 9000000000123LL), "9000000000123"},
        {Int64Cell(KR_LISTCELL_INT64, -7), "-7"},
        {Int32Cell(KR_LISTCELL_MSTIME, 93005123), "09:30:05.123"},
        {Int64Cell(KR_LISTCELL_FIXED4, 123456, 2), "12.35"},
        {Int64Cell(KR_LISTCELL_FIXED4, -25000, 4), "-2.5000"},
        {DoubleCell(KR_LISTCELL_PERCENT, 12.345), "12.35%"},
        {DoubleCell(KR_LISTCELL_PERCENT, -0.5), "-0.50%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got);

    Rec r = {};
    strcpy(r.text, "10002345");
    // Two codes given as bare numbers come out as text, just like the two named text codes.
    for (int code : {(int)KR_LISTCELL_TEXT, (int)KR_LISTCELL_TEXT2, 31150, 31201})
        EXPECT_EQ("10002345", KrListFormatCell(Head(code, offsetof(Rec, text), 12), (const char*)&r, sizeof(r), 0)) << code;
    // A text that fills its field has no terminator: it stops at the field's end.
    memset(r.text, 'A', sizeof(r.text));
    // All twelve bytes are used and the field is the last in the record, so reading on for a
    // terminator would leave the record.
    EXPECT_EQ(std::string(12, 'A'), KrListFormatCell(Head(KR_LISTCELL_TEXT, offsetof(Rec, text), 12), (const char*)&r, sizeof(r), 0));
    // The row number needs no record at all.
    EXPECT_EQ("8", KrListFormatCell(Head(KR_LISTCELL_ROWNO, 0, 0), nullptr, 0, 7));
}

TEST(ListRules, ByteCountUnitsAtTheirBoundaries) {
    // The unit is chosen from the value before rounding: 1048575 is one byte short of a megabyte,
    // so it stays in K and shows as 1024.00. Negative values lie below the first limit of 1024 and
    // stay in bytes.
    struct Case {
        long long v;
        const char* want;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {-5000, "-5000 B"},
        {1024, "1.00 K"},
        {(1LL << 20) - 1, "1024.00 K"},
        {1LL << 20, "1.00 M"},
        {3LL << 30, "3.00 G"},
        {(1LL << 40) - (1LL << 20), "1024.00 G"},
        {1LL << 40, "1.00 T"},
        {5LL << 41, "10.00 T"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, Int64Cell(KR_LISTCELL_BYTES, c.v)) << c.v;
}

TEST(ListRules, HeadsOutsideTheRecordShowEmptyCells) {
    Rec r = {};
    r.i32 = 5;
    // The record is 32 bytes. Offset 30 with length 4 ends at 34, offset 32 starts past the end,
    // and 0x7FFFFFFF plus 4 does not fit in an int, so a plain sum of the two could wrap to a
    // negative number and pass.
    struct Case {
        int offset, length;
    } bad[] = {{(int)sizeof(Rec) - 2, 4}, {-1, 4}, {0, -4}, {0, 1025}, {(int)sizeof(Rec), 1}, {0x7FFFFFFF, 4}};
    for (const Case& c : bad)
        EXPECT_EQ("", KrListFormatCell(Head(KR_LISTCELL_INT, c.offset, c.length), (const char*)&r, sizeof(r), 0))
            << c.offset << "+" << c.length;
    // A short field reads only its own bytes.
    EXPECT_EQ("5", KrListFormatCell(Head(KR_LISTCELL_INT, 0, 1), (const char*)&r, sizeof(r), 0));
    // Without a record a cell is empty; the row number, tested above, is the case that does not
    // need one.
    EXPECT_EQ("", KrListFormatCell(Head(KR_LISTCELL_INT, 0, 4), nullptr, 0, 0));
}

TEST(ListRules, SortKindsMapToKeyTypes) {
    // Kinds 1 to 5 have a key type. Everything else, a large number like 31003 included, gives 0.
    struct Case {
        int kind;
        char key;
    } cases[] = {{1, 10}, {2, 12}, {3, 15}, {4, 17}, {5, 14}, {0, 0}, {6, 0}, {31003, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.key, KrListSortKeyType(c.kind)) << c.kind;
}

// One key on an editor holding text with the selection s..e.
struct Key {
    const char* name;
    const char* text;
    int s, e;
    UINT vk;
    // Mode 1 takes whole numbers, 2 takes decimals, and 0 leaves the text free.
    int mode, decimals;
    bool thousands;
    // swallow keeps the key from the edit control, and setText says that the rule supplies the new
    // text itself. Swallowed without a new text means refused; neither of them means the control
    // handles the key in its own way.
    bool swallow, setText;
    // Compared only when setText is true; in the other rows it shows the unchanged text for the
    // reader.
    const char* result;
    int caret;
};

TEST(ListRules, EditorKeysInIntegerAndDecimalModes) {
    // With commas the caret is counted in the regrouped text: a 5 after 1,234 gives 12,345 and
    // moves it from 5 to 6. A point is judged by the digits behind it: in 125 after the 1 it
    // leaves two decimals and passes, in 12345 it would leave four and is refused.
    const Key keys[] = {
        // integer mode
        {"digit at the end", "12", 2, 2, '3', 1, 0, false, true, true, "123", 3},
        {"number pad digit", "12", 0, 0, VK_NUMPAD7, 1, 0, false, true, true, "712", 1},
        {"backspace", "123", 2, 2, VK_BACK, 1, 0, false, true, true, "13", 1},
        {"backspace at the start", "123", 0, 0, VK_BACK, 1, 0, false, true, false, "123", 0},
        {"delete does nothing", "123", 1, 1, VK_DELETE, 1, 0, false, true, false, "123", 1},
        {"letters are refused", "12", 2, 2, 'A', 1, 0, false, true, false, "12", 2},
        {"a point is refused", "12", 2, 2, VK_OEM_PERIOD, 1, 0, false, true, false, "12", 2},
        {"tab passes", "12", 2, 2, VK_TAB, 1, 0, false, false, false, "12", 2},
        {"ten digits are too many", "123456789", 9, 9, '1', 1, 0, false, true, false, "123456789", 9},
        {"commas regroup", "1,234", 5, 5, '5', 1, 0, true, true, true, "12,345", 6},
        {"caret kept across commas", "1,234", 1, 1, '9', 1, 0, true, true, true, "19,234", 2},
        {"selection replaced", "12345", 1, 3, '9', 1, 0, false, true, true, "1945", 2},
        {"selection regrouped", "12,345", 0, 2, '7', 1, 0, true, true, true, "7,345", 1},
        // decimal mode
        {"digit in the fraction", "5.2", 3, 3, '5', 2, 2, false, true, true, "5.25", 4},
        {"third fraction digit refused", "5.25", 4, 4, '1', 2, 2, false, true, false, "5.25", 4},
        {"backspace in a full fraction passes", "5.25", 4, 4, VK_BACK, 2, 2, false, false, false, "5.25", 4},
        {"arrows in a full fraction pass", "5.25", 3, 3, VK_LEFT, 2, 2, false, false, false, "5.25", 3},
        {"arrows elsewhere are refused", "5.2", 1, 1, VK_LEFT, 2, 2, false, true, false, "5.2", 1},
        {"digit before a full fraction", "5.25", 1, 1, '1', 2, 2, false, true, true, "51.25", 2},
        {"second point refused", "5.2", 1, 1, VK_DECIMAL, 2, 2, false, true, false, "5.2", 1},
        {"point into an empty editor", "", 0, 0, VK_OEM_PERIOD, 2, 2, false, true, true, "0.0", 2},
        {"point at the start", "25", 0, 0, VK_DECIMAL, 2, 2, false, true, true, "0.25", 2},
        {"point inside, by the edit", "125", 1, 1, VK_OEM_PERIOD, 2, 2, false, false, false, "125", 1},
        {"point that leaves too many decimals", "12345", 1, 1, VK_OEM_PERIOD, 2, 2, false, true, false, "12345", 1},
        {"backspace in an empty editor", "", 0, 0, VK_BACK, 2, 2, false, true, false, "", 0},
        {"leading zero dropped", "0.5", 1, 1, '7', 2, 2, false, true, true, "7.5", 1},
        {"first character backspaced", "5.25", 1, 1, VK_BACK, 2, 2, false, true, true, ".25", 0},
        {"decimal with commas", "1,234.5", 5, 5, '6', 2, 2, true, true, true, "12,346.5", 6},
        {"letters refused", "1.5", 3, 3, 'X', 2, 2, false, true, false, "1.5", 3},
        // free text: the edit itself decides
        {"free text", "abc", 3, 3, 'X', 0, 0, false, false, false, "abc", 3},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        // The 9 is the most digits allowed, which is why a tenth digit after 123456789 is refused.
        KrEditKeyResult r = KrEditForListKey(k.text, k.s, k.e, k.vk, k.mode, k.decimals, 9, k.thousands);
        EXPECT_EQ(k.swallow, r.swallow);
        EXPECT_EQ(k.setText, r.setText);
        if (k.setText) {
            EXPECT_EQ(k.result, r.text);
            EXPECT_EQ(k.caret, r.selStart);
        }
    }
    // A point into an empty editor selects the fraction's zero, so the next digit replaces it.
    KrEditKeyResult p = KrEditForListKey("", 0, 0, VK_OEM_PERIOD, 2, 2, 9, false);
    EXPECT_EQ(3, p.selEnd);
    KrEditKeyResult d = KrEditForListKey(p.text, p.selStart, p.selEnd, '5', 2, 2, 9, false);
    EXPECT_EQ("0.5", d.text);
}

TEST(ListRules, SortArrowOutlineFromTheHeaderHeight) {
    // A header 20 pixels high: B = 5.
    const RECT item = {100, 0, 200, 20};
    POINT up[5], down[5];
    KrSortArrowPath(item, 1, up);
    KrSortArrowPath(item, 0, down);
    // The fifth point repeats the first, which closes the outline. The up arrow has its tip at the
    // top and the down arrow at the bottom, but they are no mirror images: the feet lie 5 right
    // and 7 left of one tip, 6 right and 4 left of the other. So every point is written out.
    const POINT wantUp[5] = {{190, 5}, {195, 14}, {190, 9}, {183, 14}, {190, 5}};
    const POINT wantDown[5] = {{188, 15}, {184, 5}, {188, 10}, {194, 5}, {188, 15}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(wantUp[i].x, up[i].x) << i;
        EXPECT_EQ(wantUp[i].y, up[i].y) << i;
        EXPECT_EQ(wantDown[i].x, down[i].x) << i;
        EXPECT_EQ(wantDown[i].y, down[i].y) << i;
    }
    POINT other[5];
    KrSortArrowPath(item, -1, other);
    // The second point is enough to tell the direction: its y is 14 in the up arrow and 5 in the
    // down arrow.
    EXPECT_EQ(up[1].y, other[1].y) << "every state but 0 points up";
}

}  // namespace
