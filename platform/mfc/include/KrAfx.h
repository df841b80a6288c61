// KrAfx.h - our MFC-like class library: include this one header.
// See KrAfxCore.h for how a module links it (KRAfx + KRAfxModule) and for module start and end.
#pragma once
#include "KrAfxCore.h"
#include "KrAfxGdi.h"
#include "KrAfxWin.h"
#include "KrAfxExt.h"
#include "KrAfxView.h"
