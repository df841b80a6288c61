// Rows of the service requests of the trade protocol (999997 upgrade
// information, 999998 connection information, 999999 server information) and
// of the connection-information answer. No common block.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 999997 get upgrade information.
struct CKRServiceReqFun9997
{
    int32_t nMode;               //  0
    int32_t nTermType;           //  4
    int32_t nTermSubType;        //  8
    int32_t nVersion;            // 12
};

// 999998 get connection information.
struct CKRServiceReqFun9998
{
    int32_t nMode;               //  0
};

// 999998 answer. Value B is coded against value A, value E against value D.
struct CKRServiceAnsFun9998
{
    int32_t nNumber1;            //   0
    int64_t llValueA;            //   4
    int64_t llValueB;            //  12
    int64_t llValueC;            //  20
    int64_t llValueD;            //  28
    int64_t llValueE;            //  36
    int32_t nNumber2;            //  44
    char    szConnText[96];      //  48
};

// 999999 get server information.
struct CKRServiceReqFun9999
{
    int32_t nMode;               // 0
    int32_t nServerType;         // 4
    int32_t nServerSubType;      // 8
};

#pragma pack(pop)

static_assert(sizeof(CKRServiceReqFun9997) == 16, "CKRServiceReqFun9997 size");
static_assert(offsetof(CKRServiceReqFun9997, nVersion) == 12, "offset");
static_assert(sizeof(CKRServiceReqFun9998) == 4, "CKRServiceReqFun9998 size");
static_assert(sizeof(CKRServiceAnsFun9998) == 144, "CKRServiceAnsFun9998 size");
static_assert(offsetof(CKRServiceAnsFun9998, llValueA) == 4, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, llValueB) == 12, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, llValueC) == 20, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, llValueD) == 28, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, llValueE) == 36, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, nNumber2) == 44, "offset");
static_assert(offsetof(CKRServiceAnsFun9998, szConnText) == 48, "offset");
static_assert(sizeof(CKRServiceReqFun9999) == 12, "CKRServiceReqFun9999 size");
static_assert(offsetof(CKRServiceReqFun9999, nServerSubType) == 8, "offset");
