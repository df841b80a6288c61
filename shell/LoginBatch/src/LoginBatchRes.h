// Resource numbers of LoginBatch.
#pragma once
#define IDD_MULTI_LOGIN 6000
#define IDC_MULTI_LIST 6001
#define IDC_MULTI_LOGIN 6002
#define IDC_MULTI_CHECKALL 6003
#define IDC_MULTI_SAVE 6004
