// Resource ids of ContractBoard: its dialog templates and the filter bar's lists (for the .rc script too).
#pragma once
#define KR_IDD_CALLCONTRACTDISPLAY 10000
#define KR_IDD_CONTRACTFILTER 10001
#define KR_IDC_FILTER_UNDERLYING 10000
#define KR_IDC_FILTER_CALLPUT 10001
#define KR_IDC_FILTER_FLAG 10002
#define KR_IDC_FILTER_MONTH 10003
