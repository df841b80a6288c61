/*
 * Plain integer ids for a dialog and its label, usable by resource scripts and C++.
 */
#pragma once
#define IDD_FRAME_TEST 100
#define IDC_FRAME_LABEL 1001
