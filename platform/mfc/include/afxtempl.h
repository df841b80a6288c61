// Classic header name: everything is in KrAfx.h.
#pragma once
#include "KrAfx.h"
