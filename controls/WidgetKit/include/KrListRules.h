// The record list's rules that touch no window: the 96-byte column head, the cell format codes,
// the cell formatter, the numeric key rules of the in-place editor and the sort arrow's outline.
#pragma once

#include <windows.h>

#include <string>

#include "KrExport.h"

#ifdef WIDGETKIT_BUILD
#define WIDGETKIT_API KR_DLL_EXPORT
#else
#define WIDGETKIT_API KR_DLL_IMPORT
#endif

#pragma pack(push, 1)
// One column of the record list.
struct KRLISTCTRL_HEAD {
    char szTitle[64];  // column title, zero-terminated
    int nFormat;       // cell format code (KR_ENUM_LISTCELLFMT, or the owner's)
    int nOffset;       // byte offset of the value inside a record
    int nLength;       // byte length of the value (at most 1024)
    int nDecimals;     // digits after the point (31003, 31010 and the editor)
    int nWidth;        // column width in pixels
    int nReserved;     // always 0
    int nSortKind;     // 1..5 sortable (int32, uint32, int64, double, text), else not
    int nAlign;        // LVCFMT_LEFT 0, LVCFMT_RIGHT 1, LVCFMT_CENTER 2
};
#pragma pack(pop)
static_assert(sizeof(KRLISTCTRL_HEAD) == 96, "column head is 96 bytes");
static_assert(offsetof(KRLISTCTRL_HEAD, nFormat) == 64, "format code at 64");
static_assert(offsetof(KRLISTCTRL_HEAD, nOffset) == 68, "offset at 68");
static_assert(offsetof(KRLISTCTRL_HEAD, nLength) == 72, "length at 72");
static_assert(offsetof(KRLISTCTRL_HEAD, nDecimals) == 76, "decimals at 76");
static_assert(offsetof(KRLISTCTRL_HEAD, nWidth) == 80, "width at 80");
static_assert(offsetof(KRLISTCTRL_HEAD, nReserved) == 84, "reserved at 84");
static_assert(offsetof(KRLISTCTRL_HEAD, nSortKind) == 88, "sort kind at 88");
static_assert(offsetof(KRLISTCTRL_HEAD, nAlign) == 92, "alignment at 92");

// Cell format codes.
enum KR_ENUM_LISTCELLFMT {
    KR_LISTCELL_ROWNO = 31000,    // row number
    KR_LISTCELL_DATE = 31001,     // int32 yyyymmdd
    KR_LISTCELL_TIME = 31002,     // int32 hhmmss
    KR_LISTCELL_DOUBLE = 31003,   // double, the head's decimals
    KR_LISTCELL_INT = 31004,      // int32
    KR_LISTCELL_TEXT = 31005,     // text
    KR_LISTCELL_INT64 = 31006,    // int64
    KR_LISTCELL_BYTES = 31007,    // int64 byte count: B, K, M, G, T
    KR_LISTCELL_MSTIME = 31008,   // int32 hhmmssmmm
    KR_LISTCELL_TEXT2 = 31009,    // text
    KR_LISTCELL_FIXED4 = 31010,   // int64 holding the value x 10000, the head's decimals
    KR_LISTCELL_PERCENT = 31011,  // double shown as a percentage, unscaled
    KR_LISTCELL_OWNER = 31200,    // codes above are drawn by the owner
};

const int KR_LISTCELL_MAXLEN = 1024;

// Whether a code is one the list formats itself.
inline bool KrListIsOwnCode(int code) { return code >= KR_LISTCELL_ROWNO && code <= KR_LISTCELL_PERCENT; }

// Whether the head's value lies inside a record of recordSize bytes (and within the 1024-byte bound).
inline bool KrListHeadFits(const KRLISTCTRL_HEAD& head, int recordSize) {
    return head.nOffset >= 0 && head.nLength >= 0 && head.nLength <= KR_LISTCELL_MAXLEN &&
           (long long)head.nOffset + head.nLength <= recordSize;
}

// The text of one cell from its record. Codes the list does not format give the raw value bytes (up
// to the first zero). A head that does not fit the record gives an empty text. Never reads outside
// the record.
WIDGETKIT_API std::string KrListFormatCell(const KRLISTCTRL_HEAD& head, const char* record, int recordSize, int row);

// Key rules of the in-place editor (WM_KEYDOWN). mode: 0 free text, 1 integer, 2 decimal.
struct KrEditKeyResult {
    bool swallow;    // the key goes no further
    bool setText;    // the editor's text and selection become text, selStart..selEnd
    std::string text;
    int selStart, selEnd;
};
WIDGETKIT_API KrEditKeyResult KrEditForListKey(const std::string& text, int selStart, int selEnd, UINT vk, int mode,
                                               int decimals, int maxDigits, bool thousands);

// Puts a comma before every group of three digits of the integer part.
WIDGETKIT_API std::string KrGroupThousands(const std::string& plain);

// The closed outline of the sort arrow of a header item (five points, the last back at the first):
// state 0 points down, any other state up.
WIDGETKIT_API void KrSortArrowPath(const RECT& item, int state, POINT out[5]);

// The order KR_qSort gets for a sort kind: its key type, or 0 when the kind is not sortable.
inline char KrListSortKeyType(int sortKind) {
    switch (sortKind) {
    case 1: return 10;
    case 2: return 12;
    case 3: return 15;
    case 4: return 17;
    case 5: return 14;
    default: return 0;
    }
}
