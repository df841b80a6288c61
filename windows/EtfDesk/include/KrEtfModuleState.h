// KrEtfModuleState.h - the module-wide state the desk's dialogs read besides the data layer: the seven
// function switches (loaded from the module's registry key, rewritten by the settings dialog) and the
// selected ETF's information (the record and constituent rows the main window takes from
// ModuleData::GetEtfInf on every ETF change; the list dialog copies it when it opens).
//
// One copy per loaded module, empty at load. Window thread only, except IsSwitchOn, which the hub's
// pool threads may call (the switch array is guarded).
#pragma once
#include <vector>

#include "FeedRows.h"
#include "KrAfx.h"

namespace etfdesk {

// ---- function switches ------------------------------------------------------------------------------
// The value that holds the switch array under the switch key.
extern const char* const kSwitchValueName;  // "CheckBoxInfo"
// The key below the module's registry key: "%sSettingFunDlg-%d" with "SettingFunDlg" and 0.
CString SwitchKeyName();
// Tests: another key name (one the registry classes refuse stands for a key that cannot be opened);
// null or "" returns to the module's own.
void SetSwitchKeyName(const char* name);
// The module's switch array (empty until loaded or set).
std::vector<int> GetSwitches();
void SetSwitches(const std::vector<int>& switches);
// Whether switch `index` is on: entries beyond the array are off.
bool IsSwitchOn(int index);
// Reads the stored array through a read-only open (a missing key is never made): only when the key
// opens and the value reads is the module's array replaced. TRUE then.
BOOL LoadSwitches();
// Opens the switch key for writing and, when it opens, makes `switches` the module's array and stores
// it. FALSE (nothing changed) when the key cannot be opened or the value not written.
BOOL StoreSwitches(const std::vector<int>& switches);

// ---- selected ETF -----------------------------------------------------------------------------------
// The ETF the main window shows: its record and constituent rows, as ModuleData::GetEtfInf returned.
void SetSelectedEtf(const KRMD_struETFInfo& info, const std::vector<KRMD_struETFBasket>& rows);
// Zeroes the record and empties the rows.
void ClearSelectedEtf();
// A copy of both.
void GetSelectedEtf(KRMD_struETFInfo& info, std::vector<KRMD_struETFBasket>& rows);
// Clears the selected ETF and loads the code's record and rows through ModuleData::GetEtfInf: the row
// count, or -1 (the information stays cleared) when the data layer has no such ETF.
int LoadSelectedEtf(const char* code);

}  // namespace etfdesk
