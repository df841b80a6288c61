// Resource and control ids of the trend window library.
#pragma once
#define KR_IDD_MULTITREND 50001
#define KR_IDD_TREND_CHOOSER 5003
#define KR_IDC_TREND_CHANGE 5001
#define KR_IDC_TREND_EDIT 5009
#define KR_IDC_TREND_ONE 5005
#define KR_IDC_TREND_TWO 5006
#define KR_IDC_TREND_FOUR 5007
#define KR_IDC_TREND_NINE 5008
#define KR_IDC_TREND_PERIOD 5011
#define KR_IDC_TREND_CHILD 50005
