// Resource ids of CancelBoard.
#pragma once
#define IDD_KR_CANCELBOARD 13000
