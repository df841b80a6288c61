// Resource ids of StockKit's templates (StockKitInput.rc).
#pragma once

#define KR_IDD_STOCK_INPUTNUMBER 10033
#define KR_IDC_STOCK_INPUTNUMBER 10033
#define KR_IDC_STOCK_INPUTLABEL 10032
