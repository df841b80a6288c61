// The module-wide switches and selected-ETF information (see KrEtfModuleState.h).
#include "KrEtfModuleState.h"

#include <cstring>
#include <mutex>

#include "KrHeads.h"  // before the data thread (its trade header uses the answer head)
#include "KrEtfDataThread.h"
#include "KrEtfSettingRules.h"
#include "LumeGrid.h"

namespace etfdesk {

// Keeps the module's switch list and the selected ETF with its constituent rows in one shared
// object, and carries the switches to and from the registry. Loading and storing both open the key
// that SwitchKeyName gives, so an override must be set before either runs. The mutex guards the
// switch list, which is handed out and taken in as a copy.
const char* const kSwitchValueName = "CheckBoxInfo";

namespace {

struct ModuleState {
    std::mutex switchLock;
    std::vector<int> switches;
    CString keyOverride;
    KRMD_struETFInfo etf;
    std::vector<KRMD_struETFBasket> rows;
    ModuleState() { std::memset(&etf, 0, sizeof etf); }
};

ModuleState& State() {
    // Never deleted, so calls made while statics are being destroyed still find it.
    static ModuleState* s = new ModuleState();  // lives as long as the module
    return *s;
}

}  // namespace

CString SwitchKeyName() {
    if (!State().keyOverride.IsEmpty()) return State().keyOverride;
    CString name;
    // With these arguments the name comes out as "SettingFunDlgSettingFunDlg-0"; another result
    // would no longer find switches stored before.
    name.Format("%sSettingFunDlg-%d", "SettingFunDlg", 0);
    return name;
}

// Null or "" brings the default name back, since SwitchKeyName ignores an empty override.
void SetSwitchKeyName(const char* name) { State().keyOverride = name ? name : ""; }

std::vector<int> GetSwitches() {
    std::lock_guard<std::mutex> lock(State().switchLock);
    return State().switches;
}

void SetSwitches(const std::vector<int>& switches) {
    std::lock_guard<std::mutex> lock(State().switchLock);
    State().switches = switches;
}

bool IsSwitchOn(int index) {
    std::lock_guard<std::mutex> lock(State().switchLock);
    return SwitchOn(State().switches, index);
}

BOOL LoadSwitches() {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, TRUE);
    if (!reg.Open(SwitchKeyName())) return FALSE;
    CArray<int, int> stored;
    if (!reg.Read(kSwitchValueName, stored)) return FALSE;
    std::vector<int> values;
    for (INT_PTR i = 0; i < stored.GetSize(); ++i) values.push_back(stored[i]);
    SetSwitches(values);
    return TRUE;
}

BOOL StoreSwitches(const std::vector<int>& switches) {
    CLMGRegistrySP sp;
    CLMGRegistry& reg = sp.Create(FALSE, FALSE);
    if (!reg.Open(SwitchKeyName())) return FALSE;
    CArray<int, int> values;
    for (int v : switches) values.Add(v);
    // The registry comes first: if the write fails, the switches in memory stay as they were.
    if (!reg.Write(kSwitchValueName, values)) return FALSE;
    SetSwitches(switches);
    return TRUE;
}

void SetSelectedEtf(const KRMD_struETFInfo& info, const std::vector<KRMD_struETFBasket>& rows) {
    State().etf = info;
    State().rows = rows;
}

void ClearSelectedEtf() {
    std::memset(&State().etf, 0, sizeof State().etf);
    State().rows.clear();
}

void GetSelectedEtf(KRMD_struETFInfo& info, std::vector<KRMD_struETFBasket>& rows) {
    info = State().etf;
    rows = State().rows;
}

int LoadSelectedEtf(const char* code) {
    // Cleared before the query, so a negative result leaves no selection instead of the previous
    // ETF.
    ClearSelectedEtf();
    KRMD_struETFInfo info;
    std::memset(&info, 0, sizeof info);
    std::vector<KRMD_struETFBasket> rows;
    const int n = ModuleData::GetEtfInf(info, rows, code);
    if (n < 0) return -1;
    SetSelectedEtf(info, rows);
    return n;
}

}  // namespace etfdesk
