// The real binding of the engine kit (library EngineKitLayers): links QuoteStore, AccountStore,
// SettingsVault, TradePipe and RiskGate. An engine DLL calls it once at its start; tests link the fakes instead.
#pragma once

#include "KrEngineKit.h"

void KR_BindEngineKitToLayers();
