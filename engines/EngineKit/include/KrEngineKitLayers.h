// The real binding of the engine kit (library EngineKitLayers): links QuoteStore, AccountStore,
// SettingsVault and TradePipe. An engine DLL calls it once at its start; tests link the fakes instead.
#pragma once

#include "KrEngineKit.h"

void KR_BindEngineKitToLayers();
