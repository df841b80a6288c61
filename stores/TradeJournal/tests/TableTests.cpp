// The function-number table through its five exports.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "JournalFuncTable.h"
#include "TradeJournal.h"

namespace {

// The table as the trade system defines it, written out once more here: number, name, sizes, kind, and
// the detail format with its fields (type letter and offset; p a password).
struct Row {
    // The functions' key in the table. Rows must stand in the order of FuncNumberAt, because the
    // first test pairs the two by index.
    int number;
    const char* name;
    // Sizes of the request and answer records in bytes, then the function type. The rows use types
    // 1 to 3, which leaves 0 to mean a number the table does not have.
    int req, ans, kind;
    // The text pattern the detail export is expected to follow, with printf conversions such as
    // %d, %I64d and %lf. Passwords appear here as a plain %s, so only the field list tells them
    // apart.
    const char* format;
    // One entry for each conversion, in the order of the format and not of the offsets: 140504
    // lists i224 before i220.
    const char* fields;
};

// Each of these macros expands to two initializers, the format and its field list, so it fills the
// last two members of a Row. The offsets show a packed record: the integer at 1 directly follows
// the one-byte character at 0.
#define F_LOGIN "登陆类型:%c,市场:%d,营业部:%s,账号:%s,密码:%s", "c0 i1 s5 s13 p52"
// Here and in the other query layouts the function's own fields start at 220, behind the account
// block. The last text starts at 257 and runs to the record's end at 297, which leaves it 40
// bytes.
#define F_ETF "模式:%d,市场:%d,证券:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 c252 i253 s257"
#define F_MODE_MARKET "模式:%d,市场:%d", "i220 i224"
#define F_FUND "模式:%d,币种:%c", "i220 c224"
// A second 16-byte text at 228 moves everything after it by 16 against F_ETF, so the record grows
// from 297 to 313 bytes.
#define F_HOLD "模式:%d,市场:%d,股东:%s,证券:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 s244 c268 i269 s273"
// The 24-byte text at 268 pushes the direction from 268 to 292, and the record from the 313 bytes
// of F_HOLD to 337.
#define F_ORDERS \
    "模式:%d,市场:%d,股东:%s,证券:%s,合同号:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 s244 s268 c292 i293 s297"
// Two 4-byte dates take the place of the 24-byte text at 268 in F_ORDERS: the record is 16 bytes
// shorter, 321 instead of 337.
#define F_STATEMENT                                                                     \
    "模式:%d,市场:%d,股东:%s,证券:%s,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 i268 i272 c276 i277 s281"
// F_ORDERS with one character and two dates put in at 292. These 9 bytes move the direction to 301
// and the record size from 337 to 346.
#define F_DEBT                                                                                              \
    "模式:%d,市场:%d,股东:%s,证券:%s,合同号:%s,负债现状:%c,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 s268 c292 i293 i297 c301 i302 s306"
// The offsets equal those of F_HOLD and only the labels differ, so a change of layout in one does
// not show in the other.
#define F_FHOLD \
    "模式:%d,市场:%d,交易编码:%s,合约:%s,方向:%c,数量:%d,定位串:%s", "i220 i224 s228 s244 c268 i269 s273"
#define F_FORDERS                                                              \
    "模式:%d,市场:%d,交易编码:%s,合约:%s,合同号:%s,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 s268 c292 i293 s297"
// The character at 260 comes right before the direction at 261, so the count at 262 is not
// aligned. With the 40-byte text at 266 the record ends at 306.
#define F_OHOLD                                                                  \
    "模式:%d,市场:%d,股东:%s,编码:%s,持仓类别:%c,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 c260 c261 i262 s266"
#define F_OORDERS                                                                    \
    "模式:%d,市场:%d,股东:%s,编码:%s,证券:%s,合同号:%s,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 s260 s284 c308 i309 s313"
// F_OORDERS with two dates put in at 308: the direction moves to 316 and the size grows by 8, from
// 353 to 361.
#define F_OHIST                                                                                           \
    "模式:%d,市场:%d,股东:%s,编码:%s,证券:%s,合同号:%s,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s", \
        "i220 i224 s228 s244 s260 s284 i308 i312 c316 i317 s321"
#define F_BANK "模式:%d,币种:%c,银行:%s", "i220 c224 s225"
// Shared by the change and the delete of an automatic exercise, 140501 and 140502. The 8-byte
// integer at 352 ends exactly at the record size of 360.
#define F_EXER                                                                                                  \
    "市场:%d,股东:%s,席位:%s,编码:%s,合同号:%s,批号:%s,交易类型:%d,行权策略类型:%d,行权策略值:%lf,协议数量:%I64d", \
        "i220 s224 s240 s272 s288 s312 i336 i340 d344 I352"
// Two empty strings, for functions whose detail text is expected to be empty. Their request size
// need not be 0: 110101 has 220 bytes and still shows nothing.
#define F_NONE "", ""

// Kept in ascending order of number. A new function needs its row at the right place here and a
// new count in the first test, where 75 is written out.
const Row kRows[] = {
    {100003, "查询信息", 0, 0, 3, F_NONE},
    {110100, "账号登陆", 84, 244, 3, F_LOGIN},
    {110101, "账号登出", 220, 220, 3, F_NONE},
    {110102, "ETF品种查询", 297, 120, 2, F_ETF},
    {110103, "发布组合查询", 228, 112, 2, "模式:%d,组合ID:%d", "i220 i224"},
    {110200, "委托下单", 344, 216, 1,
     "市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,价格类型:%d,数量:%I64d,价格:%I64d",
     "i220 s224 s240 s272 s296 i320 i324 I328 I336"},
    {110201, "委托撤单", 408, 172, 1,
     "市场:%d,股东:%s,席位:%s,证券:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,价格类型:%d,日期:%d,时间:%d,"
     "数量:%I64d,价格:%I64d,成交数量:%I64d",
     "i220 s224 s240 s272 s296 s320 s344 i368 i372 i376 i380 I384 I392 I400"},
    {110202, "最大交易数量查询", 336, 192, 2,
     "市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,价格类型:%d,价格:%I64d",
     "i220 s224 s240 s272 s296 i320 i324 I328"},
    {110300, "股东查询", 228, 119, 2, F_MODE_MARKET},
    {110301, "资金查询", 225, 98, 2, F_FUND},
    {110302, "持仓查询", 313, 237, 2, F_HOLD},
    {110303, "当日委托查询", 337, 318, 2, F_ORDERS},
    {110304, "可撤单查询", 337, 318, 2, F_ORDERS},
    {110305, "当日成交查询", 337, 342, 2, F_ORDERS},
    {110306, "增量成交查询", 337, 342, 2, F_ORDERS},
    {110402, "对账单查询", 321, 361, 2, F_STATEMENT},
    {110403, "交割单查询", 321, 405, 2, F_STATEMENT},
    {120200, "直接还券", 329, 201, 1, "市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,还券模式:%c,数量:%I64d",
     "i220 s224 s240 s272 s296 c320 I321"},
    {120201, "直接还款", 250, 154, 1, "币种:%c,市场:%d,股东:%s,还款模式:%c,金额:%lf", "c220 i221 s225 c241 d242"},
    {120202, "担保品划转", 396, 236, 1,
     "市场:%d,股东:%s,席位:%s,证券:%s,批号:%s,交易类型:%d,数量:%I64d,对方资金账号:%s,对方股东:%s,对方席位:%s",
     "i220 s224 s240 s272 s296 i320 I324 s332 s348 s364"},
    {120203, "查询需还融券负债", 296, 60, 2, "市场:%d,股东:%s,席位:%s,证券:%s", "i220 s224 s240 s272"},
    {120204, "查询需还融资负债", 221, 17, 2, "币种:%c", "c220"},
    {120300, "标的券查询", 297, 120, 2, F_ETF},
    {120301, "可融券查询", 297, 100, 2, F_ETF},
    {120302, "信用资产查询", 225, 169, 2, F_FUND},
    {120303, "融资状况查询", 346, 266, 2, F_DEBT},
    {120304, "融券状况查询", 346, 266, 2, F_DEBT},
    {120305, "担保品持仓查询", 313, 246, 2, F_HOLD},
    {130100, "期货账号登陆", 84, 249, 3, F_LOGIN},
    {130101, "期货账号登出", 220, 220, 3, F_NONE},
    {130120, "期货账单查询", 224, 32816, 2, "日期:%d", "i220"},
    {130121, "期货账单确认", 228, 4, 3, "日期:%d,时间:%d", "i220 i224"},
    {130122, "期货合约查询", 297, 153, 2, "模式:%d,市场:%d,合约:%s,方向:%c,数量:%d,定位串:%s",
     "i220 i224 s228 c252 i253 s257"},
    {130200, "期货委托下单", 346, 218, 1,
     "市场:%d,交易编码:%s,席位:%s,合约:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,价格类型:%d,数量:%I64d,"
     "价格:%I64d",
     "i220 s224 s240 s272 s296 i320 c324 c325 i326 I330 I338"},
    {130201, "期货委托撤单", 410, 172, 1,
     "市场:%d,交易编码:%s,席位:%s,合约:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,价格类型:%d,"
     "日期:%d,时间:%d,数量:%I64d,价格:%I64d,成交数量:%I64d",
     "i220 s224 s240 s272 s296 s320 s344 i368 c372 c373 i374 i378 i382 I386 I394 I402"},
    {130202, "期货最大交易数量查询", 338, 194, 2,
     "市场:%d,交易编码:%s,席位:%s,合约:%s,批号:%s,交易类型:%d,开平仓:%c,套保:%c,价格类型:%d,价格:%I64d",
     "i220 s224 s240 s272 s296 i320 c324 c325 i326 I330"},
    {130300, "期货交易编码查询", 228, 119, 2, F_MODE_MARKET},
    {130301, "期货资金查询", 225, 114, 2, F_FUND},
    {130302, "期货持仓查询", 313, 250, 2, F_FHOLD},
    {130303, "期货当日委托查询", 337, 336, 2, F_FORDERS},
    {130304, "期货可撤单查询", 337, 336, 2, F_FORDERS},
    {130305, "期货当日成交查询", 337, 360, 2, F_FORDERS},
    {130306, "期货增量成交查询", 337, 360, 2, F_FORDERS},
    {140122, "期权合约查询", 314, 285, 2, "模式:%d,市场:%d,编码:%s,代码:%s,期权类别:%c,方向:%c,数量:%d,定位串:%s",
     "i220 i224 s228 s244 c268 c269 i270 s274"},
    {140200, "期权委托下单", 338, 210, 1,
     "市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,价格类型:%d,数量:%I64d,价格:%I64d",
     "i220 s224 s240 s272 s288 i312 c316 c317 i318 I322 I330"},
    {140201, "期权委托撤单", 402, 172, 1,
     "市场:%d,股东:%s,席位:%s,编码:%s,合同号:%s,申报号:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,价格类型:%d,"
     "日期:%d,时间:%d,数量:%I64d,价格:%I64d,成交数量:%I64d",
     "i220 s224 s240 s272 s288 s312 s336 i360 c364 c365 i366 i370 i374 I378 I386 I394"},
    {140202, "期权最大交易数量查询", 330, 186, 2,
     "市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,开平仓:%c,备兑:%c,价格类型:%d,价格:%I64d",
     "i220 s224 s240 s272 s288 i312 c316 c317 i318 I322"},
    {140203, "期权备兑证券划转", 412, 252, 1,
     "市场:%d,股东:%s,席位:%s,编码:%s,证券:%s,批号:%s,交易类型:%d,数量:%I64d,对方资金账号:%s,对方股东:%s,"
     "对方席位:%s",
     "i220 s224 s240 s272 s288 s312 i336 I340 s348 s364 s380"},
    {140204, "期权备兑可划转查询", 404, 228, 2,
     "市场:%d,股东:%s,席位:%s,编码:%s,证券:%s,批号:%s,交易类型:%d,对方资金账号:%s,对方股东:%s,对方席位:%s",
     "i220 s224 s240 s272 s288 s312 i336 s340 s356 s372"},
    {140301, "期权资金查询", 225, 138, 2, F_FUND},
    {140302, "期权持仓查询", 306, 359, 2, F_OHOLD},
    {140303, "期权当日委托查询", 353, 464, 2, F_OORDERS},
    {140304, "期权可撤单查询", 353, 464, 2, F_OORDERS},
    {140305, "期权当日成交查询", 353, 424, 2, F_OORDERS},
    {140306, "期权增量成交查询", 353, 424, 2, F_OORDERS},
    {140307, "期权备兑持仓查询", 313, 165, 2, F_HOLD},
    {140308, "期权行权指派查询", 306, 291, 2, F_OHOLD},
    {140309, "期权备兑股票不足查询", 313, 173, 2, F_HOLD},
    {140310, "期权可取资金查询", 225, 50, 2, F_FUND},
    {140320, "期权历史委托查询", 361, 464, 2, F_OHIST},
    {140321, "期权历史成交查询", 361, 424, 2, F_OHIST},
    {140322, "期权历史行权指派查询", 314, 291, 2,
     "模式:%d,市场:%d,股东:%s,编码:%s,持仓类别:%c,开始日期:%d,结束日期:%d,方向:%c,数量:%d,定位串:%s",
     "i220 i224 s228 s244 c260 i261 i265 c269 i270 s274"},
    {140400, "期权银行账号查询", 241, 161, 2, F_BANK},
    {140401, "期权银行权限查询", 241, 25, 2, F_BANK},
    {140402, "期权银衍转账", 353, 457, 2,
     "银行:%s,银行账号:%s,币种:%c,银行类型:%d,发起方向:%d,操作类型:%d,银行密码:%s,资金密码:%s,转账金额:%lf",
     "s220 s236 c268 i269 i273 i277 p281 p313 d345"},
    {140403, "期权银衍转账查询", 241, 473, 2, F_BANK},
    {140500, "期权增加自动行权", 336, 208, 1,
     "市场:%d,股东:%s,席位:%s,编码:%s,批号:%s,交易类型:%d,行权策略类型:%d,行权策略值:%lf,协议数量:%I64d",
     "i220 s224 s240 s272 s288 i312 i316 d320 I328"},
    {140501, "期权修改自动行权", 360, 208, 1, F_EXER},
    {140502, "期权删除自动行权", 360, 148, 1, F_EXER},
    {140503, "期权自动行权查询", 333, 297, 2,
     "模式:%d,市场:%d,股东:%s,编码:%s,合同号:%s,行权策略类型:%d,方向:%c,数量:%d,定位串:%s",
     "i220 i224 s228 s244 s260 i284 c288 i289 s293"},
    {140504, "期权备兑持仓可划转查询", 272, 112, 2, "模式:%d,市场:%d,股东:%s,证券:%s,类型:%d",
     "i224 i220 s232 s248 i228"},
    {140505, "期权昨日持仓查询", 306, 311, 2, F_OHOLD},
    {999997, "获取升级信息", 16, 1040, 2, "模式:%d,终端类型:%d,终端子类型:%d,版本:%d", "i0 i4 i8 i12"},
    {999998, "获取连接信息", 4, 144, 2, F_NONE},
    {999999, "获取服务器信息", 12, 145, 2, F_NONE},
};

// One parsed item of a field list, such as s224.
struct Field {
    char type;
    // Counted in bytes from the start of the request record, without the frame head.
    int offset;
};

// Splits a list at its spaces: "i220 s224" gives {i, 220} and {s, 224}, and an empty list gives no
// fields. The order is kept because Fill matches fields to conversions by position.
std::vector<Field> Fields(const char* spec) {
    std::vector<Field> out;
    while (*spec != 0) {
        while (*spec == ' ') ++spec;
        // Spaces at the end of the list would otherwise be followed by reading the terminating
        // zero as a type letter.
        if (*spec == 0) break;
        // Takes the letter and starts the offset at 0; the digits then build it up, for 220 as 2,
        // 22, 220.
        Field f{*spec++, 0};
        while (*spec >= '0' && *spec <= '9') f.offset = f.offset * 10 + (*spec++ - '0');
        out.push_back(f);
    }
    return out;
}

// A record with a distinct value in every field of the list, and the text the format makes of it.
std::string Fill(const Row& r, std::vector<char>& record) {
    // Works in two passes: the first writes the values into the record and keeps each one's
    // printed form, the second puts these forms into the format. The expected text thus never
    // comes from the code under test.
    const std::vector<Field> fields = Fields(r.fields);
    // At least one byte, so that 100003 with its request size of 0 still passes a real pointer; a
    // null record is answered with -1. The zeros also end the texts written below.
    record.assign(static_cast<size_t>(std::max(r.req, 1)), 0);
    std::vector<std::string> shown;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field& f = fields[k];
        char* at = record.data() + f.offset;
        char text[64];
        switch (f.type) {
            case 'c':
                *at = static_cast<char>('A' + k);
                std::snprintf(text, sizeof text, "%c", 'A' + static_cast<int>(k));
                break;
            case 'i': {
                // Negative, so the sign must survive, and 7 apart: the third field gets -1014.
                const int32_t v = -1000 - static_cast<int32_t>(k) * 7;
                // Copied bytewise because the packed offsets are often odd, such as 253, where a
                // store through an int pointer would be misaligned.
                std::memcpy(at, &v, 4);
                std::snprintf(text, sizeof text, "%d", v);
                break;
            }
            case 'I': {
                // Above the 32-bit range, so a reader that takes only four bytes prints a
                // different number.
                const int64_t v = 9000000000LL + static_cast<int64_t>(k);
                std::memcpy(at, &v, 8);
                std::snprintf(text, sizeof text, "%" PRId64, v);
                break;
            }
            case 'd': {
                // Halves are exact in binary, so the six decimals are certain: the fourth field
                // prints as 12348.500000.
                const double v = 12345.5 + static_cast<double>(k);
                std::memcpy(at, &v, 8);
                std::snprintf(text, sizeof text, "%.6f", v);
                break;
            }
            case 's':
            case 'p':
                std::snprintf(text, sizeof text, "T%zu", k);
                // Copies no terminator; the zeroed record supplies it. This must come before the
                // next line, which overwrites the text: the record holds the real password while
                // the expected text holds the asterisks.
                std::memcpy(at, text, std::strlen(text));
                if (f.type == 'p') std::snprintf(text, sizeof text, "******");
                break;
        }
        shown.emplace_back(text);
    }
    std::string out;
    size_t next = 0;
    for (const char* p = r.format; *p != 0; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        // Steps over length modifiers to the conversion letter: %I64d passes I, 6 and 4 and stops
        // at d, %lf stops at f. The outer loop then goes on behind the letter.
        while (std::strchr("dcsf", *++p) == nullptr) {
        }
        // With too few fields at() throws here; too many are caught by the count check below.
        out += shown.at(next++);
    }
    EXPECT_EQ(next, shown.size()) << r.number << ": a field for every conversion";
    return out;
}

}  // namespace

TEST(TradeJournalTable, EveryRow) {
    // Both counts are asserted, not just expected, because the loop indexes the two tables side by
    // side.
    ASSERT_EQ(75u, sizeof kRows / sizeof kRows[0]);
    ASSERT_EQ(75, kr::journal::FuncCount());
    for (int i = 0; i < 75; ++i) {
        const Row& r = kRows[i];
        SCOPED_TRACE(r.number);
        EXPECT_EQ(r.number, kr::journal::FuncNumberAt(i)) << "ascending, one row per number";
        char name[64];
        // Filled with x so that the check below proves the export zeroes the whole rest of the
        // buffer, not just one terminator.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(0, TRADEJOURNALBASE_GetFuncNameByID(r.number, name, sizeof name));
        EXPECT_STREQ(r.name, name);
        EXPECT_EQ(std::string(sizeof name - std::strlen(r.name), '\0'),
                  std::string(name + std::strlen(r.name), sizeof name - std::strlen(r.name)));
        EXPECT_EQ(r.req, TRADEJOURNALBASE_GetReqSizeByFuncID(r.number));
        EXPECT_EQ(r.ans, TRADEJOURNALBASE_GetAnsSizeByFuncID(r.number));
        EXPECT_EQ(r.kind, TRADEJOURNALBASE_GetFuncTypeByID(r.number));

        std::vector<char> record;
        const std::string expected = Fill(r, record);
        char detail[1024];
        std::memset(detail, 'x', sizeof detail);
        EXPECT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(r.number, record.data(), detail, sizeof detail));
        EXPECT_EQ(expected, std::string(detail));
        // Checks the field list itself against the record size: an 8-byte field must end inside
        // the record, the others must at least begin there.
        for (const Field& f : Fields(r.fields)) EXPECT_LE(f.offset + (f.type == 'I' || f.type == 'd' ? 8 : 1), r.req);
    }
}

// An unknown number is no error: the calls return 0 and clear the buffers. Only the type tells it
// from a known one, since 100003 also has sizes of 0 but type 3.
TEST(TradeJournalTable, NumbersOutsideTheTable) {
    char record[512] = {1, 2, 3};
    // Picks values before the first row, after the last and inside gaps: 100002 and 999996 lie
    // right before a row, 110104, 110404 and 140506 right behind one.
    for (int number : {0, -1, 100002, 110104, 110404, 140506, 999996, 1000000}) {
        SCOPED_TRACE(number);
        char name[32], detail[64];
        std::memset(name, 'x', sizeof name);
        std::memset(detail, 'x', sizeof detail);
        EXPECT_EQ(0, TRADEJOURNALBASE_GetFuncNameByID(number, name, sizeof name));
        EXPECT_EQ(std::string(sizeof name, '\0'), std::string(name, sizeof name));
        EXPECT_EQ(0, TRADEJOURNALBASE_GetReqSizeByFuncID(number));
        EXPECT_EQ(0, TRADEJOURNALBASE_GetAnsSizeByFuncID(number));
        EXPECT_EQ(0, TRADEJOURNALBASE_GetFuncTypeByID(number));
        EXPECT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(number, record, detail, sizeof detail));
        EXPECT_EQ(std::string(sizeof detail, '\0'), std::string(detail, sizeof detail));
    }
}

TEST(TradeJournalTable, BuffersAreCutAndNullRecordsRefused) {
    char record[400] = {};
    const int32_t market = 1;
    std::memcpy(record + 220, &market, 4);
    std::strcpy(record + 224, "A123456789");
    char full[512] = {};
    // The uncut text serves as reference for the short buffers below. The record is zero apart
    // from market and holder, so only the start of the text is compared.
    ASSERT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(110200, record, full, sizeof full));
    ASSERT_EQ(std::string("市场:1,股东:A123456789,"), std::string(full).substr(0, std::strlen("市场:1,股东:A123456789,")));
    char name[8];
    // Size 1 leaves room for the terminator alone. Size 2 keeps one byte of text, so the cut
    // counts bytes and may fall inside a multi-byte character.
    for (int size : {1, 2, 5, 8}) {
        SCOPED_TRACE(size);
        char detail[16];
        std::memset(detail, 'x', sizeof detail);
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(110200, record, detail, size));
        EXPECT_EQ(std::string(full, static_cast<size_t>(size - 1)) + '\0', std::string(detail, static_cast<size_t>(size)));
        // The largest size is 8 and the buffer has 16 bytes, so this index stays inside the array
        // and acts as a guard byte.
        EXPECT_EQ('x', detail[size]) << "nothing beyond the buffer";
        EXPECT_EQ(0, TRADEJOURNALBASE_GetFuncNameByID(110200, name, size));
        EXPECT_EQ(std::string("委托下单").substr(0, static_cast<size_t>(size - 1)) + '\0',
                  std::string(name, static_cast<size_t>(size)));
    }
    char detail[16];
    std::memset(detail, 'x', sizeof detail);
    EXPECT_EQ(-1, TRADEJOURNALBASE_GetReqDetailByID(110200, nullptr, detail, sizeof detail));
    // A refused call leaves the buffer as it was, unlike an unknown number, which clears it.
    EXPECT_EQ(std::string(sizeof detail, 'x'), std::string(detail, sizeof detail));
}

TEST(TradeJournalTable, DetailOfTheCoveredTransferQuery) {
    // 140504 shows the integer at 224 as the mode and the one at 220 as the market.
    char record[272] = {};
    // Three different values, so that reading any of the integers at a neighbour's offset changes
    // the text.
    const int32_t at220 = 1, at224 = 7, at228 = 3;
    std::memcpy(record + 220, &at220, 4);
    std::memcpy(record + 224, &at224, 4);
    std::memcpy(record + 228, &at228, 4);
    std::strcpy(record + 232, "A123456789");
    std::strcpy(record + 248, "510050");
    char detail[128];
    ASSERT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(140504, record, detail, sizeof detail));
    EXPECT_STREQ("模式:7,市场:1,股东:A123456789,证券:510050,类型:3", detail);
}

TEST(TradeJournalTable, PasswordsShowMasked) {
    const struct {
        int number;
        std::vector<int> at;
    } cases[] = {{110100, {52}}, {130100, {52}}, {140402, {281, 313}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        char record[400];
        std::memset(record, '1', sizeof record);  // no zero byte for a %c to end the text early
        std::strcpy(record + 5, "0101");
        std::strcpy(record + 13, "880012345678");
        // One filling serves all three functions: the login record ends at 84, so the texts from
        // 220 on matter only to 140402, whose first 220 bytes are the account block and are not
        // shown.
        std::strcpy(record + 220, "ICBC");
        std::strcpy(record + 236, "6222020200112233");
        for (int at : c.at) std::strcpy(record + at, "Secret#9173");
        char detail[512];
        ASSERT_EQ(0, TRADEJOURNALBASE_GetReqDetailByID(c.number, record, detail, sizeof detail));
        const std::string text(detail);
        EXPECT_EQ(std::string::npos, text.find("Secret")) << text;
        size_t masks = 0;
        // Both labels of 140402 end in the same word, so one search string finds the bank and the
        // fund password: two matches there, one for a login.
        for (size_t p = text.find("密码:******"); p != std::string::npos; p = text.find("密码:******", p + 1)) ++masks;
        EXPECT_EQ(c.at.size(), masks) << text;
    }
}
