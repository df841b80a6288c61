// Row coders of the service request rows 999997-999999 and the connection-information answer.
// The layouts are the field lists the coders are generated from; callers
// size buffers with Layout...::kMaxEncoded.
#pragma once

#include "RowLayout.h"
#include "TradeRecService.h"

namespace kr {
namespace records {
using namespace kr::row;

// CKRServiceReqFun9997
using LayoutTradeReq999997 = Layout<CKRServiceReqFun9997, 4,
    I32<0>,                        // 0 nMode
    I32<4>,                        // 1 nTermType
    I32<8>,                        // 2 nTermSubType
    I32<12>>;                      // 3 nVersion

// CKRServiceReqFun9998
using LayoutTradeReq999998 = Layout<CKRServiceReqFun9998, 1,
    I32<0>>;                       // 0 nMode

// CKRServiceAnsFun9998
using LayoutTradeAns999998 = Layout<CKRServiceAnsFun9998, 8,
    I32<0>,                        // 0 nNumber1
    I64<4>,                        // 1 llValueA
    I64<12, SameRow<4>>,           // 2 llValueB
    I64<20>,                       // 3 llValueC
    I64<28>,                       // 4 llValueD
    I64<36, SameRow<28>>,          // 5 llValueE
    I32<44>,                       // 6 nNumber2
    Txt<48, 96>>;                  // 7 szConnText

// CKRServiceReqFun9999
using LayoutTradeReq999999 = Layout<CKRServiceReqFun9999, 3,
    I32<0>,                        // 0 nMode
    I32<4>,                        // 1 nServerType
    I32<8>>;                       // 2 nServerSubType

}  // namespace records
}  // namespace kr

KR_DECLARE_ROW_CODERS(TradeReq999997);
KR_DECLARE_ROW_CODERS(TradeReq999998);
KR_DECLARE_ROW_CODERS(TradeAns999998);
KR_DECLARE_ROW_CODERS(TradeReq999999);
