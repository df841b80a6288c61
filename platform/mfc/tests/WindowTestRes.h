/*
 * Resource ids: dialogs take 100 and 200, controls distinct numbers from 1001 up.
 */
#pragma once
#define IDD_PROGRAM 100
#define IDD_TEST 200
#define IDC_NUMBER 1001
#define IDC_NAME 1002
#define IDC_CHECK 1003
#define IDC_RADIO_A 1004
#define IDC_RADIO_B 1005
#define IDC_COMBO 1006
#define IDC_DRAWN 1007
#define IDC_LABEL 1008
#define IDC_LINK 1010
