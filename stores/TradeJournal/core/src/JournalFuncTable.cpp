// The function-number table and the detail texts of request records.
#include "JournalFuncTable.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace kr {
namespace journal {

namespace {

// A detail format and its fields, in format order. Each field is a type letter and the byte offset in the
// request record: c one byte, i int32, I int64, d double, s text, p password text (shown masked).
struct Detail {
    // The letters after each % only mark where a value goes. How it is read and printed comes from
    // the matching entry in fields, so %I64d never reaches snprintf.
    const char* format;
    // Entries are used up one per conversion, %% excepted, so their order and count must match the
    // format. An entry too few makes the last conversions print nothing.
    const char* fields;
};

// Rows refer to these entries by position, so a new one goes at the end; inserting one in the
// middle would shift the detail of every row that points past it. Entry 0 is empty and stands for
// "no detail text". Records are packed without padding: in entry 2 the one-byte field at 252 is
// followed directly by an int32 at 253.
const Detail kDetails[] = {
    /* 0 */ {"", ""},
    /* 1 */ {"登陆类型:%c,市场:%d,营业部:%s,账号:%s,密码:%s", "c0 i1 s5 s13 p52"},
    /* 2 */ {"模式:%d,市场:%d,证券:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 c252 i253 s257"},
    /* 3 */ {"模式:%d,组合ID:%d", "i220 i224"},
    /* 4 */ {"市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,价格类型:%d,数量:%I64d,价格:%I64d",
             "i220 s224 s240 s272 s296 i320 i324 I328 I336"},
    /* 5 */ {"市场:%d,股东:%s,席位:%s,证券:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,价格类型:%d,日期:%d,"
             "时间:%d,数量:%I64d,价格:%I64d,成交数量:%I64d",
             "i220 s224 s240 s272 s296 s320 s344 i368 i372 i376 i380 I384 I392 I400"},
    /* 6 */ {"市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,价格类型:%d,价格:%I64d",
             "i220 s224 s240 s272 s296 i320 i324 I328"},
    /* 7 */ {"模式:%d,市场:%d", "i220 i224"},
    /* 8 */ {"模式:%d,币种:%c", "i220 c224"},
    /* 9 */ {"模式:%d,市场:%d,股东:%s,证券:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 s244 c268 i269 s273"},
    /* 10 */ {"模式:%d,市场:%d,股东:%s,证券:%s,合同号:%s,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 s268 c292 i293 s297"},
    /* 11 */ {"模式:%d,市场:%d,股东:%s,证券:%s,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 i268 i272 c276 i277 s281"},
    /* 12 */ {"市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,还券模式:%c,数量:%I64d",
              "i220 s224 s240 s272 s296 c320 I321"},
    /* 13 */ {"币种:%c,市场:%d,股东:%s,还款模式:%c,金额:%lf", "c220 i221 s225 c241 d242"},
    /* 14 */ {"市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,数量:%I64d,对方资金账号:%s,对方股东:%s,"
              "对方席位:%s",
              "i220 s224 s240 s272 s296 i320 I324 s332 s348 s364"},
    /* 15 */ {"市场:%d,股东:%s,席位:%s,证券:%s", "i220 s224 s240 s272"},
    /* 16 */ {"币种:%c", "c220"},
    /* 17 */ {"模式:%d,市场:%d,股东:%s,证券:%s,合同号:%s,负债现状:%c,开始日期:%d,结束日期:%d,方向:%c,数量:%d,"
              "定位串:%s",
              "i220 i224 s228 s244 s268 c292 i293 i297 c301 i302 s306"},
    /* 18 */ {"日期:%d", "i220"},
    /* 19 */ {"日期:%d,时间:%d", "i220 i224"},
    /* 20 */ {"模式:%d,市场:%d,合约:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 c252 i253 s257"},
    /* 21 */ {"市场:%d,交易编码:%s,席位:%s,合约:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,价格类型:%d,"
              "数量:%I64d,价格:%I64d",
              "i220 s224 s240 s272 s296 i320 c324 c325 i326 I330 I338"},
    /* 22 */ {"市场:%d,交易编码:%s,席位:%s,合约:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,"
              "价格类型:%d,日期:%d,时间:%d,数量:%I64d,价格:%I64d,成交数量:%I64d",
              "i220 s224 s240 s272 s296 s320 s344 i368 c372 c373 i374 i378 i382 I386 I394 I402"},
    /* 23 */ {"市场:%d,交易编码:%s,席位:%s,合约:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,价格类型:%d,"
              "价格:%I64d",
              "i220 s224 s240 s272 s296 i320 c324 c325 i326 I330"},
    /* 24 */ {"模式:%d,市场:%d,交易编码:%s,合约:%s,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 c268 i269 s273"},
    /* 25 */ {"模式:%d,市场:%d,交易编码:%s,合约:%s,合同号:%s,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 s268 c292 i293 s297"},
    /* 26 */ {"模式:%d,市场:%d,编码:%s,代码:%s,期权类别:%c,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 c268 c269 i270 s274"},
    /* 27 */ {"市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,价格类型:%d,数量:%I64d,"
              "价格:%I64d",
              "i220 s224 s240 s272 s288 i312 c316 c317 i318 I322 I330"},
    /* 28 */ {"市场:%d,股东:%s,席位:%s,编码:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,"
              "价格类型:%d,日期:%d,时间:%d,数量:%I64d,价格:%I64d,成交数量:%I64d",
              "i220 s224 s240 s272 s288 s312 s336 i360 c364 c365 i366 i370 i374 I378 I386 I394"},
    /* 29 */ {"市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,价格类型:%d,价格:%I64d",
              "i220 s224 s240 s272 s288 i312 c316 c317 i318 I322"},
    /* 30 */ {"市场:%d,股东:%s,席位:%s,编码:%s,证券:%s,批号:%s,交易类型:%d,数量:%I64d,对方资金账号:%s,"
              "对方股东:%s,对方席位:%s",
              "i220 s224 s240 s272 s288 s312 i336 I340 s348 s364 s380"},
    /* 31 */ {"市场:%d,股东:%s,席位:%s,编码:%s,证券:%s,批号:%s,交易类型:%d,对方资金账号:%s,对方股东:%s,"
              "对方席位:%s",
              "i220 s224 s240 s272 s288 s312 i336 s340 s356 s372"},
    /* 32 */ {"模式:%d,市场:%d,股东:%s,编码:%s,持仓类别:%c,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 c260 c261 i262 s266"},
    /* 33 */ {"模式:%d,市场:%d,股东:%s,编码:%s,证券:%s,合同号:%s,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 s260 s284 c308 i309 s313"},
    /* 34 */ {"模式:%d,市场:%d,股东:%s,编码:%s,证券:%s,合同号:%s,开始日期:%d,结束日期:%d,方向:%c,数量:%d,"
              "定位串:%s",
              "i220 i224 s228 s244 s260 s284 i308 i312 c316 i317 s321"},
    /* 35 */ {"模式:%d,市场:%d,股东:%s,编码:%s,持仓类别:%c,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 c260 i261 i265 c269 i270 s274"},
    /* 36 */ {"模式:%d,币种:%c,银行:%s", "i220 c224 s225"},
    /* 37 */ {"银行:%s,银行账号:%s,币种:%c,银行类型:%d,发起方向:%d,操作类型:%d,银行密码:%s,资金密码:%s,"
              "转账金额:%lf",
              "s220 s236 c268 i269 i273 i277 p281 p313 d345"},
    /* 38 */ {"市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,行权策略类型:%d,行权策略值:%lf,协议数量:%I64d",
              "i220 s224 s240 s272 s288 i312 i316 d320 I328"},
    /* 39 */ {"市场:%d,股东:%s,席位:%s,编码:%s,合同号:%s,批号:%s,交易类型:%d,行权策略类型:%d,行权策略值:%lf,"
              "协议数量:%I64d",
              "i220 s224 s240 s272 s288 s312 i336 i340 d344 I352"},
    /* 40 */ {"模式:%d,市场:%d,股东:%s,编码:%s,合同号:%s,行权策略类型:%d,方向:%c,数量:%d,定位串:%s",
              "i220 i224 s228 s244 s260 i284 c288 i289 s293"},
    // The market comes from 220 and the mode from 224 here, the other way round from the other queries.
    /* 41 */ {"模式:%d,市场:%d,股东:%s,证券:%s,类型:%d", "i224 i220 s232 s248 i228"},
    /* 42 */ {"模式:%d,终端类型:%d,终端子类型:%d,版本:%d", "i0 i4 i8 i12"},
};

// One function number with its record sizes in bytes. FuncDetail uses reqSize as the limit for
// reading a request, so it must reach past the last field of the chosen detail: for 110200 the
// last field is an int64 at 336, which ends at 344, the reqSize given.
struct Row {
    int number;
    const char* name;
    int reqSize;
    int ansSize;
    int kind;
    int detail;  // index into kDetails
};

// Rows must stay in ascending order of number without duplicates, because Find does a binary
// search. Several numbers may share one detail, as 110303 to 110306 do with entry 10, when their
// requests have the same layout.
const Row kRows[] = {
    {100003, "查询信息", 0, 0, 3, 0},
    {110100, "账号登陆", 84, 244, 3, 1},
    {110101, "账号登出", 220, 220, 3, 0},
    {110102, "ETF品种查询", 297, 120, 2, 2},
    {110103, "发布组合查询", 228, 112, 2, 3},
    {110200, "委托下单", 344, 216, 1, 4},
    {110201, "委托撤单", 408, 172, 1, 5},
    {110202, "最大交易数量查询", 336, 192, 2, 6},
    {110300, "股东查询", 228, 119, 2, 7},
    {110301, "资金查询", 225, 98, 2, 8},
    {110302, "持仓查询", 313, 237, 2, 9},
    {110303, "当日委托查询", 337, 318, 2, 10},
    {110304, "可撤单查询", 337, 318, 2, 10},
    {110305, "当日成交查询", 337, 342, 2, 10},
    {110306, "增量成交查询", 337, 342, 2, 10},
    {110402, "对账单查询", 321, 361, 2, 11},
    {110403, "交割单查询", 321, 405, 2, 11},
    {120200, "直接还券", 329, 201, 1, 12},
    {120201, "直接还款", 250, 154, 1, 13},
    {120202, "担保品划转", 396, 236, 1, 14},
    {120203, "查询需还融券负债", 296, 60, 2, 15},
    {120204, "查询需还融资负债", 221, 17, 2, 16},
    {120300, "标的券查询", 297, 120, 2, 2},
    {120301, "可融券查询", 297, 100, 2, 2},
    {120302, "信用资产查询", 225, 169, 2, 8},
    {120303, "融资状况查询", 346, 266, 2, 17},
    {120304, "融券状况查询", 346, 266, 2, 17},
    {120305, "担保品持仓查询", 313, 246, 2, 9},
    {130100, "期货账号登陆", 84, 249, 3, 1},
    {130101, "期货账号登出", 220, 220, 3, 0},
    {130120, "期货账单查询", 224, 32816, 2, 18},
    {130121, "期货账单确认", 228, 4, 3, 19},
    {130122, "期货合约查询", 297, 153, 2, 20},
    {130200, "期货委托下单", 346, 218, 1, 21},
    {130201, "期货委托撤单", 410, 172, 1, 22},
    {130202, "期货最大交易数量查询", 338, 194, 2, 23},
    {130300, "期货交易编码查询", 228, 119, 2, 7},
    {130301, "期货资金查询", 225, 114, 2, 8},
    {130302, "期货持仓查询", 313, 250, 2, 24},
    {130303, "期货当日委托查询", 337, 336, 2, 25},
    {130304, "期货可撤单查询", 337, 336, 2, 25},
    {130305, "期货当日成交查询", 337, 360, 2, 25},
    {130306, "期货增量成交查询", 337, 360, 2, 25},
    {140122, "期权合约查询", 314, 285, 2, 26},
    {140200, "期权委托下单", 338, 210, 1, 27},
    {140201, "期权委托撤单", 402, 172, 1, 28},
    {140202, "期权最大交易数量查询", 330, 186, 2, 29},
    {140203, "期权备兑证券划转", 412, 252, 1, 30},
    {140204, "期权备兑可划转查询", 404, 228, 2, 31},
    {140301, "期权资金查询", 225, 138, 2, 8},
    {140302, "期权持仓查询", 306, 359, 2, 32},
    {140303, "期权当日委托查询", 353, 464, 2, 33},
    {140304, "期权可撤单查询", 353, 464, 2, 33},
    {140305, "期权当日成交查询", 353, 424, 2, 33},
    {140306, "期权增量成交查询", 353, 424, 2, 33},
    {140307, "期权备兑持仓查询", 313, 165, 2, 9},
    {140308, "期权行权指派查询", 306, 291, 2, 32},
    {140309, "期权备兑股票不足查询", 313, 173, 2, 9},
    {140310, "期权可取资金查询", 225, 50, 2, 8},
    {140320, "期权历史委托查询", 361, 464, 2, 34},
    {140321, "期权历史成交查询", 361, 424, 2, 34},
    {140322, "期权历史行权指派查询", 314, 291, 2, 35},
    {140400, "期权银行账号查询", 241, 161, 2, 36},
    {140401, "期权银行权限查询", 241, 25, 2, 36},
    {140402, "期权银衍转账", 353, 457, 2, 37},
    {140403, "期权银衍转账查询", 241, 473, 2, 36},
    {140500, "期权增加自动行权", 336, 208, 1, 38},
    {140501, "期权修改自动行权", 360, 208, 1, 39},
    {140502, "期权删除自动行权", 360, 148, 1, 39},
    {140503, "期权自动行权查询", 333, 297, 2, 40},
    {140504, "期权备兑持仓可划转查询", 272, 112, 2, 41},
    {140505, "期权昨日持仓查询", 306, 311, 2, 32},
    {999997, "获取升级信息", 16, 1040, 2, 42},
    {999998, "获取连接信息", 4, 144, 2, 0},
    {999999, "获取服务器信息", 12, 145, 2, 0},
};

// Counted from the array itself, so the search and the index check in FuncNumberAt follow the
// table when rows change.
constexpr int kRowCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
// Stops the build when a row is added or lost by accident; an intended change must update the
// number here as well.
static_assert(kRowCount == 75, "the table has 75 numbers");

// Returns the row of a number, or null when the table has none. The pointer refers to static data
// and stays valid.
const Row* Find(int functionNo) {
    const Row* end = kRows + kRowCount;
    // The search gives the first row whose number is not below functionNo, which need not be a
    // match: 110104 lands on 110200.
    const Row* it =
        std::lower_bound(kRows, end, functionNo, [](const Row& r, int n) { return r.number < n; });
    // The test against end comes first because a number above 999999 yields end, which must not be
    // dereferenced.
    return it != end && it->number == functionNo ? it : nullptr;
}

// The next field of a field list: its type letter and offset; false at the end of the list.
bool NextField(const char*& list, char* type, int* offset) {
    while (*list == ' ') ++list;
    // The list is left on its terminator, so further calls keep returning false.
    if (*list == 0) return false;
    *type = *list++;
    // Digits build up the offset in decimal: for "p52" v goes 5, then 52. Reading stops at the
    // space, which the next call skips.
    int v = 0;
    while (*list >= '0' && *list <= '9') v = v * 10 + (*list++ - '0');
    *offset = v;
    // The caller's list pointer has moved past this field, and that is how successive calls walk
    // the list.
    return true;
}

// Appends one field of the record to out. Reads are checked against size, so a number that does
// not fit wholly inside the record prints as zero and a text that starts beyond it prints as
// nothing.
void AppendField(std::string& out, const char* record, int size, char type, int offset) {
    // Used for the two integer types only; the longest int64 takes 20 characters with its sign,
    // plus the terminator.
    char tmp[64];
    switch (type) {
        case 'c':
            // The byte is appended as it is, without conversion; an offset at or past size gives a
            // zero byte.
            out.push_back(offset < size ? record[offset] : 0);
            return;
        case 'i': {
            int32_t v = 0;
            // Copied with memcpy because packed fields often lie at odd offsets such as 253, where
            // reading through an int32_t pointer would be misaligned.
            if (offset + 4 <= size) std::memcpy(&v, record + offset, 4);
            std::snprintf(tmp, sizeof tmp, "%" PRId32, v);
            break;
        }
        case 'I': {
            int64_t v = 0;
            if (offset + 8 <= size) std::memcpy(&v, record + offset, 8);
            std::snprintf(tmp, sizeof tmp, "%" PRId64, v);
            break;
        }
        case 'd': {
            double v = 0;
            if (offset + 8 <= size) std::memcpy(&v, record + offset, 8);
            // A double may print hundreds of digits: format into a string sized for it.
            // raw-number: a journal record's detail (the exported detail of a request), never shown in a window
            const int n = std::snprintf(nullptr, 0, "%f", v);
            // A negative n means that snprintf failed; the field then adds nothing.
            if (n > 0) {
                // One byte more than n, for the terminator that snprintf writes. 2.5 prints as
                // "2.500000", so n is 8 and the string has 9 bytes.
                std::string big(static_cast<size_t>(n) + 1, 0);
                std::snprintf(&big[0], big.size(), "%f", v);  // raw-number: the same record's detail
                // Appending exactly n characters keeps the terminator out of the text.
                out.append(big.c_str(), static_cast<size_t>(n));
            }
            return;
        }
        case 's':
            if (offset < size) {
                // The search for the terminator is limited to the rest of the record, since a text
                // without a zero byte would otherwise be read past its end.
                const void* z = std::memchr(record + offset, 0, static_cast<size_t>(size - offset));
                const size_t n = z != nullptr ? static_cast<size_t>(static_cast<const char*>(z) - (record + offset))
                                              : static_cast<size_t>(size - offset);
                out.append(record + offset, n);
            }
            return;
        // The record is not read at all, so the output shows neither the length of the password
        // nor whether one was given.
        case 'p':
            out.append(kMaskedPassword);
            return;
        default:
            return;
    }
    // Only the integer cases get here; the others have already appended their text and returned.
    out.append(tmp);
}

// The conversions of the formats: %d, %c, %s, %lf and %I64d; "%%" prints one '%'.
std::string Format(const Detail& d, const char* record, int size) {
    std::string out;
    // A cursor into the field list that NextField moves on, in step with the conversions found in
    // the format.
    const char* list = d.fields;
    for (const char* f = d.format; *f != 0; ++f) {
        // Testing single bytes is enough for the Chinese labels too: neither GBK nor UTF-8 uses
        // the byte of '%' inside a multi-byte character.
        if (*f != '%') {
            out.push_back(*f);
            continue;
        }
        ++f;
        if (*f == '%') {
            out.push_back('%');
            continue;
        }
        while (*f != 0 && std::strchr("dcsf", *f) == nullptr) ++f;  // "I64" and "l" before the letter
        // A format that ends within a conversion stops here; going on would let the loop's ++f
        // step over the terminator.
        if (*f == 0) break;
        char type = 0;
        int offset = 0;
        // For %I64d, f now stands on the d, having passed I, 6 and 4, and the loop's ++f moves on
        // to the text behind it.
        if (NextField(list, &type, &offset)) AppendField(out, record, size, type, offset);
    }
    return out;
}

}  // namespace

// Never returns null: an unknown number gives an empty string. The text is static and must not be
// freed.
const char* FuncName(int functionNo) {
    const Row* r = Find(functionNo);
    return r != nullptr ? r->name : "";
}

// Zero does not prove that a number is unknown, since 100003 is in the table with both sizes 0;
// FuncKind tells the two apart.
int FuncReqSize(int functionNo) {
    const Row* r = Find(functionNo);
    return r != nullptr ? r->reqSize : 0;
}

int FuncAnsSize(int functionNo) {
    const Row* r = Find(functionNo);
    return r != nullptr ? r->ansSize : 0;
}

int FuncKind(int functionNo) {
    const Row* r = Find(functionNo);
    return r != nullptr ? r->kind : kFuncUnknown;
}

int FuncCount() { return kRowCount; }

// Together with FuncCount this lists the numbers in ascending order: index 0 gives 100003 and
// index 74 gives 999999. An index out of range gives 0, which is no row's number.
int FuncNumberAt(int i) { return i >= 0 && i < kRowCount ? kRows[i].number : 0; }

// Builds the text in a string first and then cuts it to the buffer. No length is passed for the
// record, so the caller must supply at least FuncReqSize(functionNo) bytes, for example 84 for
// 110100.
int FuncDetail(int functionNo, const char* record, char* buffer, int size) {
    if (record == nullptr || buffer == nullptr || size < 1) return -1;
    // Clearing the whole buffer up front terminates the text whatever its length, and leaves an
    // empty text for the early return below.
    std::memset(buffer, 0, static_cast<size_t>(size));
    const Row* r = Find(functionNo);
    // An unknown number and a row without detail both count as success with an empty text.
    if (r == nullptr || r->detail == 0) return 0;
    const std::string text = Format(kDetails[r->detail], record, r->reqSize);
    // The last byte is kept for the terminator; with size 1 nothing is copied and the buffer holds
    // just the zero.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    return 0;
}

// Overwrites the password fields of a request in place and returns how many it masked. Unlike
// FuncDetail it works within the caller's size, and it does not consult the function table, so it
// also covers 120100 and 140100, which have no row there.
int MaskPasswords(int functionNo, char* record, int size) {
    if (record == nullptr || size <= 0) return 0;
    // This list is separate from the 'p' entries in kDetails, so a new password field has to be
    // entered in both. For 140402 the two fields adjoin: 281 plus 32 is 313, and 313 plus 32 is
    // 345, where the amount starts.
    static const struct {
        int number;
        int offset;
        int length;
    } kPasswords[] = {{110100, 52, 32}, {120100, 52, 32}, {130100, 52, 32}, {140100, 52, 32},
                      {140402, 281, 32}, {140402, 313, 32}};  // every kind's login keeps it at 52
    const size_t maskLen = std::strlen(kMaskedPassword);
    int masked = 0;
    // The loop does not stop at the first match, because one number can have several password
    // fields.
    for (const auto& p : kPasswords) {
        if (p.number != functionNo || p.offset >= size) continue;
        // A record cut short inside a field is masked up to its end: 140402 with size 300 has 19
        // bytes of room at 281, the field at 313 is skipped, and the result is 1.
        const size_t room = static_cast<size_t>(std::min(p.length, size - p.offset));
        char* field = record + p.offset;
        // The field is cleared before the mask is written, otherwise the tail of a password longer
        // than the mask would remain behind it.
        std::memset(field, 0, room);
        // Limited to room so that a mask longer than what is left of the record does not run past
        // it.
        std::memcpy(field, kMaskedPassword, std::min(maskLen, room));
        ++masked;
    }
    return masked;
}

}  // namespace journal
}  // namespace kr
