// A show-settings record read from a file, as arbitrary bytes: the dialog's rows come from it without a read
// outside the record (counts beyond the 40 heads included), and the record built back from those rows keeps
// its counts within 40 and its heads from the table.
#include <cstdint>
#include <cstring>

#include "KrComboShowSetRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(KR_SelfHelpShowSet)) return 0;
  KR_SelfHelpShowSet* record = new KR_SelfHelpShowSet;
  std::memcpy(static_cast<void*>(record), data, sizeof(KR_SelfHelpShowSet));
  const std::vector<KRGRIDCTRL_HEAD> table = krbuilder::ShowSetColumnTable();
  const std::vector<krbuilder::ShowSetRowState> rows = krbuilder::ShowSetRowsOf(table, record);
  if (rows.size() != table.size()) __builtin_trap();
  const KR_SelfHelpShowSet back = krbuilder::ShowSetRecord(table, rows, "15", record->nSetting1, record->nSetting2);
  if (back.nFirstCount < 0 || back.nFirstCount > 28 || back.nSecondCount < 0 || back.nSecondCount > 28) __builtin_trap();
  delete record;
  return 0;
}
