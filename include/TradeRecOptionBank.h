// Option bank account and bank transfer rows (140400-140403).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Bank account query (140400) and bank permission query (140401).
struct CKROptionReqFun0400
{
    // The request structs here all open with this 220-byte block, so fields specific to a function
    // start at offset 220. Changing its length would shift every request layout and trip the size
    // checks below.
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    char    cCurrency;           // 224
    // The 16 bytes include the terminating zero, leaving 15 for text. The field starts at 225
    // because the one-byte currency before it gets no padding.
    char    szBankCode[16];      // 225
};

// 140400 answer: one linked bank account per row.
struct CKROptionAnsFun0400
{
    // The first 152 bytes, through szBankAccount, have the same layout as CKROptionAnsFun0403. At
    // 152 the two part: the currency stands here, the serial number there.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    char    szBankCode[16];      //  40
    // With the terminator, at most 31 two-byte GBK characters fit in 64 bytes. Shorten longer
    // names at a character boundary, since a cut in the middle of a pair garbles the end.
    char    szBankName[64];      //  56
    char    szBankAccount[32];   // 120
    char    cCurrency;           // 152
    // Sits at the odd offset 153. With default alignment it would move to 156 and the row would
    // grow from 161 to 164 bytes. Read it by value or with memcpy, not through a plain int32_t
    // pointer.
    int32_t nBankType;           // 153
    int32_t nInitDirection;      // 157
};

// 140402 bank transfer; operation type 1 bank to broker, 2 broker to bank, 3 bank balance.
struct CKROptionReqFun0402
{
    char    Common[220];         //   0
    // No query mode comes first here, so the bank code is at 220, not at 225 as in the 140400 and
    // 140403 requests. Code that fills those cannot be reused on this struct by offset.
    char    szBankCode[16];      // 220
    char    szBankAccount[32];   // 236
    char    cCurrency;           // 268
    int32_t nBankType;           // 269
    int32_t nInitDirection;      // 273
    int32_t nOperationType;      // 277
    // The two passwords fill bytes 281 to 344 without a gap, so a raw dump of the whole record
    // would carry both. Log this request field by field.
    char    szBankPassword[32];  // 281  typed by the user; never log
    char    szFundPassword[32];  // 313  typed by the user; never log
    double  dTransferAmount;     // 345
};

// 140402 answer.
struct CKROptionAnsFun0402
{
    int32_t nResult;             //   0
    char    szResultMsg[96];     //   4
    char    szRefNo[24];         // 100
    double  dAmount;             // 124
    char    szRemark[256];       // 132
    // From here on the row has the request's fields without the passwords. Offsets up to
    // nOperationType are the request's plus 168 (220 becomes 388); dTransferAmount is plus 104
    // (345 becomes 449), because the 64 password bytes are left out.
    char    szBankCode[16];      // 388
    char    szBankAccount[32];   // 404
    char    cCurrency;           // 436
    int32_t nBankType;           // 437
    int32_t nInitDirection;      // 441
    int32_t nOperationType;      // 445
    double  dTransferAmount;     // 449
};

// 140403 bank transfer history query; the first 241 bytes are those of CKROptionReqFun0400.
struct CKROptionReqFun0403
{
    // The match with CKROptionReqFun0400 is kept by hand, as the structs share no base type. A
    // change to the first 241 bytes of one has to be made in the other too.
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    char    cCurrency;           // 224
    char    szBankCode[16];      // 225
    int32_t nInteger1;           // 241
    int32_t nInteger2;           // 245
};

// 140403 answer: one transfer per row.
struct CKROptionAnsFun0403
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    char    szBankCode[16];      //  40
    char    szBankName[64];      //  56
    char    szBankAccount[32];   // 120
    // These 24 bytes shift the currency, bank type and direction from 152, 153 and 157 in the
    // 140400 answer to 176, 177 and 181.
    char    szSerialNo[24];      // 152
    char    cCurrency;           // 176
    int32_t nBankType;           // 177
    int32_t nInitDirection;      // 181
    int32_t nOperationType;      // 185
    // A plain decimal number: 20240131 gives year 2024 by / 10000, month 1 by / 100 % 100 and day
    // 31 by % 100. Comparing two such values as integers orders them by date.
    int32_t nDate;               // 189  yyyymmdd
    // An integer drops the leading zero, so 09:30:05 is stored as 93005. Pad to six digits before
    // splitting it as text.
    int32_t nTime;               // 193  hhmmss
    double  dTransferAmount;     // 197
    double  dBankBalance;        // 205
    int32_t nResult;             // 213
    char    szRemark[256];       // 217
};

#pragma pack(pop)

// These checks turn a layout change into a compile error instead of misread rows. The size catches
// added or resized fields; the offsets catch swaps that leave the size alone, such as exchanging
// nBankType and nInitDirection.
static_assert(sizeof(CKROptionReqFun0400) == 241, "CKROptionReqFun0400 size");
static_assert(offsetof(CKROptionReqFun0400, nQueryMode) == 220, "offset");
static_assert(offsetof(CKROptionReqFun0400, cCurrency) == 224, "offset");
static_assert(offsetof(CKROptionReqFun0400, szBankCode) == 225, "offset");
static_assert(sizeof(CKROptionAnsFun0400) == 161, "CKROptionAnsFun0400 size");
static_assert(offsetof(CKROptionAnsFun0400, szAccText2) == 8, "offset");
static_assert(offsetof(CKROptionAnsFun0400, szAccText3) == 24, "offset");
static_assert(offsetof(CKROptionAnsFun0400, szBankCode) == 40, "offset");
static_assert(offsetof(CKROptionAnsFun0400, szBankName) == 56, "offset");
static_assert(offsetof(CKROptionAnsFun0400, szBankAccount) == 120, "offset");
static_assert(offsetof(CKROptionAnsFun0400, cCurrency) == 152, "offset");
static_assert(offsetof(CKROptionAnsFun0400, nBankType) == 153, "offset");
static_assert(offsetof(CKROptionAnsFun0400, nInitDirection) == 157, "offset");
static_assert(sizeof(CKROptionReqFun0402) == 353, "CKROptionReqFun0402 size");
static_assert(offsetof(CKROptionReqFun0402, szBankCode) == 220, "offset");
static_assert(offsetof(CKROptionReqFun0402, szBankAccount) == 236, "offset");
static_assert(offsetof(CKROptionReqFun0402, cCurrency) == 268, "offset");
static_assert(offsetof(CKROptionReqFun0402, nBankType) == 269, "offset");
static_assert(offsetof(CKROptionReqFun0402, nInitDirection) == 273, "offset");
static_assert(offsetof(CKROptionReqFun0402, nOperationType) == 277, "offset");
static_assert(offsetof(CKROptionReqFun0402, szBankPassword) == 281, "offset");
static_assert(offsetof(CKROptionReqFun0402, szFundPassword) == 313, "offset");
static_assert(offsetof(CKROptionReqFun0402, dTransferAmount) == 345, "offset");
static_assert(sizeof(CKROptionAnsFun0402) == 457, "CKROptionAnsFun0402 size");
static_assert(offsetof(CKROptionAnsFun0402, szResultMsg) == 4, "offset");
static_assert(offsetof(CKROptionAnsFun0402, szRefNo) == 100, "offset");
static_assert(offsetof(CKROptionAnsFun0402, dAmount) == 124, "offset");
static_assert(offsetof(CKROptionAnsFun0402, szRemark) == 132, "offset");
static_assert(offsetof(CKROptionAnsFun0402, szBankCode) == 388, "offset");
static_assert(offsetof(CKROptionAnsFun0402, szBankAccount) == 404, "offset");
static_assert(offsetof(CKROptionAnsFun0402, cCurrency) == 436, "offset");
static_assert(offsetof(CKROptionAnsFun0402, nBankType) == 437, "offset");
static_assert(offsetof(CKROptionAnsFun0402, nInitDirection) == 441, "offset");
static_assert(offsetof(CKROptionAnsFun0402, nOperationType) == 445, "offset");
static_assert(offsetof(CKROptionAnsFun0402, dTransferAmount) == 449, "offset");
static_assert(sizeof(CKROptionReqFun0403) == 249, "CKROptionReqFun0403 size");
static_assert(offsetof(CKROptionReqFun0403, nQueryMode) == 220, "offset");
static_assert(offsetof(CKROptionReqFun0403, cCurrency) == 224, "offset");
static_assert(offsetof(CKROptionReqFun0403, szBankCode) == 225, "offset");
static_assert(offsetof(CKROptionReqFun0403, nInteger1) == 241, "offset");
static_assert(offsetof(CKROptionReqFun0403, nInteger2) == 245, "offset");
static_assert(sizeof(CKROptionAnsFun0403) == 473, "CKROptionAnsFun0403 size");
static_assert(offsetof(CKROptionAnsFun0403, szAccText2) == 8, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szAccText3) == 24, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szBankCode) == 40, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szBankName) == 56, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szBankAccount) == 120, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szSerialNo) == 152, "offset");
static_assert(offsetof(CKROptionAnsFun0403, cCurrency) == 176, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nBankType) == 177, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nInitDirection) == 181, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nOperationType) == 185, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nDate) == 189, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nTime) == 193, "offset");
static_assert(offsetof(CKROptionAnsFun0403, dTransferAmount) == 197, "offset");
static_assert(offsetof(CKROptionAnsFun0403, dBankBalance) == 205, "offset");
static_assert(offsetof(CKROptionAnsFun0403, nResult) == 213, "offset");
static_assert(offsetof(CKROptionAnsFun0403, szRemark) == 217, "offset");
