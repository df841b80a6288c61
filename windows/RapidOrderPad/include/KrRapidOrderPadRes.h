// Control ids of the rapid pad's template (RapidOrderPad.rc).
#pragma once

#define KR_IDD_RAPIDORDERPAD             10000
#define KR_IDC_RAPID_SETAMOUNT           10000  // "设置数量"
#define KR_IDC_RAPID_VIEW                10003  // "查看单排", no action
#define KR_IDC_RAPID_CODE                10004
#define KR_IDC_RAPID_NAME                10005
#define KR_IDC_RAPID_LAST                10006
#define KR_IDC_RAPID_OPEN                10007
#define KR_IDC_RAPID_PRECLOSE            10008
#define KR_IDC_RAPID_UPPER               10009
#define KR_IDC_RAPID_LOWER               10010
#define KR_IDC_RAPID_PRICE               10011
#define KR_IDC_RAPID_QUANTITY            10012
#define KR_IDC_RAPID_SEND                10014  // "放单"
#define KR_IDC_RAPID_BOOK                10015
#define KR_IDC_RAPID_DIRECTION           10017
#define KR_IDC_RAPID_REMAINCAPTION       10025  // "余数:", a click shows the lendable remainder
#define KR_IDC_RAPID_AMOUNT              10030  // the default amount
#define KR_IDC_RAPID_CHANGE              10031
#define KR_IDC_RAPID_FRAME               10034
#define KR_IDC_RAPID_ANSWERS             10035
#define KR_IDC_RAPID_REMAIN              10037
