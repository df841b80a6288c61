// Resource ids of the stock hot-key window's order panel (template 9001).
#pragma once

#define KR_IDD_SKD_TRADE 9001
#define KR_IDC_SKD_KIND 9001
#define KR_IDC_SKD_CODE_LABEL 9000
#define KR_IDC_SKD_PRICE_LABEL 9002
#define KR_IDC_SKD_QTY_LABEL 9003
#define KR_IDC_SKD_CODE 9051
#define KR_IDC_SKD_PRICE 9053
#define KR_IDC_SKD_QTY 9054
#define KR_IDC_SKD_AVAIL 9055
#define KR_IDC_SKD_LOCK 9056
#define KR_IDC_SKD_NAME 9057

// The query area's cancel strip (template 9002).
#define KR_IDD_SKD_CANCEL 9002
#define KR_IDC_SKD_PRICE_KIND 9010
#define KR_IDC_SKD_CHASE_ALL 9011
#define KR_IDC_SKD_CANCEL_ALL 9012
#define KR_IDC_SKD_PRICE_CHOICE 9013

// The notice of an order's success answers (template 9003): the text and its OK button.
#define KR_IDD_SKD_NOTICE 9003
#define KR_IDC_SKD_NOTICE_TEXT 9020
