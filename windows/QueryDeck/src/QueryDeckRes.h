// Resource ids of QueryDeck.
#pragma once
#define IDD_KR_CALLTRADEQUERY 13003
