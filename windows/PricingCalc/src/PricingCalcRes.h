// Templates and control ids of the option calculator.
#pragma once

#define IDD_PRICINGCALC_HOST 100  // "期权计算器", the host with its tab
#define IDD_THEOPRICE 101         // the calculator page
#define IDD_PRICINGCALC_TIP 102   // the tip (label 6013)
#define IDD_PRICINGCALC_PICK 6003 // the picker's empty template

#define IDC_CALC_TAB 6009
#define IDC_CONTRACT 6000
#define IDC_PICK 6001
#define IDC_VOLATILITY 6002
#define IDC_FOLLOWPRICE 6003
#define IDC_CALC 6004
#define IDC_RATE 6005
#define IDC_RESET 6006
#define IDC_AUTOCALC 6007
#define IDC_RESULTS 6008
#define IDC_STRIKE 6009
#define IDC_EXPIRY 6010
#define IDC_UNDERLYING 6011
#define IDC_PRICESOURCE 6012
#define IDC_TIPTEXT 6013
