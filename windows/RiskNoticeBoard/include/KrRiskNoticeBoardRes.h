// Resource ids of RiskNoticeBoard: its dialog template (for the .rc script too).
#pragma once
#define KR_IDD_CALLRISKPOINTOUT 8000
