/*
 * Dialog and control ids as plain macros, which resource scripts can also read.
 */
#pragma once
#define IDD_XLIST_HOST 100
#define IDC_XLIST 1001
#define IDC_OTHER 1002
