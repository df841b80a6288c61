/*
 * Dialog template ids: KR_RegitWnd hands out the first, the embeddable dialog's constructor the
 * second.
 */
#pragma once
#define IDD_PLUGA_TRADE 7000
#define IDD_PLUGA_UNITY 7001
