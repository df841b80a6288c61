// The head of a trade journal file: 1024 bytes, little-endian; entry data follows at offset 1024.
// Every byte not named here is zero in a finished file.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct KR_struJournalFileHead
{
    char    szTitle[64];         //    0  fixed GBK text, NUL, then the byte 0x1A
    int32_t nFormat1;            //   64  77234
    int32_t nFormat2;            //   68  120921364
    int32_t nFormat3;            //   72  856
    int32_t nDataOffset;         //   76  1024
    int32_t nInfoOffset;         //   80  256
    int32_t nCountOffset;        //   84  768
    char    reserved88[168];     //   88
    // Info block.
    int32_t nCompressed;         //  256  1 when the compression kind is above 0
    int32_t nHeadAllowance;      //  260  160: room for the entry head in a decompressed entry
    int32_t nEntryCapacity;      //  264
    int32_t nCompressKind;       //  268  0: entries are written uncompressed
    int32_t nEncrypt;            //  272  1: entry data is triple-DES encrypted
    char    szKey[64];           //  276  key text; its first 24 bytes are the key
    char    szText[32];          //  340
    int32_t nValue1;             //  372
    int32_t nValue2;             //  376
    char    reserved380[388];    //  380
    // Counters block.
    int32_t nWritePos;           //  768  entry bytes behind the data offset
    int32_t nAlignedPos;         //  772  start of the unencrypted tail of an encrypted compressed file
    int32_t nRawTotal;           //  776  all entries before compression
    int32_t nLargest;            //  780  largest frame head plus record
    int32_t nCount;              //  784  number of entries
    // Zero except while an entry is being written: the write's recovery record.
    char    reserved788[228];    //  788
    char    szMark[8];           // 1016  "KRTRDLOG"
};

#pragma pack(pop)

static_assert(sizeof(KR_struJournalFileHead) == 1024, "KR_struJournalFileHead size");
static_assert(offsetof(KR_struJournalFileHead, nFormat1) == 64, "offset");
static_assert(offsetof(KR_struJournalFileHead, nDataOffset) == 76, "offset");
static_assert(offsetof(KR_struJournalFileHead, nCountOffset) == 84, "offset");
static_assert(offsetof(KR_struJournalFileHead, nCompressed) == 256, "offset");
static_assert(offsetof(KR_struJournalFileHead, nEncrypt) == 272, "offset");
static_assert(offsetof(KR_struJournalFileHead, szKey) == 276, "offset");
static_assert(offsetof(KR_struJournalFileHead, szText) == 340, "offset");
static_assert(offsetof(KR_struJournalFileHead, nValue2) == 376, "offset");
static_assert(offsetof(KR_struJournalFileHead, nWritePos) == 768, "offset");
static_assert(offsetof(KR_struJournalFileHead, nCount) == 784, "offset");
static_assert(offsetof(KR_struJournalFileHead, reserved788) == 788, "offset");
static_assert(offsetof(KR_struJournalFileHead, szMark) == 1016, "offset");
