// A saved ladder record as a file may hold it and basic-information fields as a server may send them: the
// record read, the quantity and selections restored, the title from any expiry and name, the texts of any
// price, phase and volumes stay inside their bytes and buffers.
#include <cstdint>
#include <cstring>
#include <string>

#include "KrLadderRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char record[52] = {};
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);
  const krladder::SavedSettings s = krladder::ReadSavedRecord(record);
  krladder::SavedQuantityText(s.quantity);
  krladder::SavedSelection(s.marketBuy);
  char out[52];
  krladder::WriteSavedRecord(s, out);
  // The name field of the basic information (24 bytes, not necessarily terminated) and an expiry int.
  char name[25] = {};
  std::memcpy(name, record, 24);
  int32_t expiry = 0, today = 0;
  std::memcpy(&expiry, record + 24, 4);
  std::memcpy(&today, record + 28, 4);
  krladder::TitleBase(name, expiry, today, record[40] == '1');
  krladder::SwitchPhaseSuffix(record[41]);
  krladder::SnapshotPhaseSuffix(record[42]);
  int64_t a = 0, b = 0;
  std::memcpy(&a, record + 32, 8);
  std::memcpy(&b, record + 44, 8);
  float share = 0;
  krladder::BidShareText(a, b, &share);
  krladder::PriceText(a, record[43] & 1);
  krladder::UnderlyingPriceText(b, record[43] & 2);
  bool out1 = false;
  krladder::Moneyness(record[43] & 4, a, b, &out1);
  krladder::ReselectPriceType(record[43] % 9, name);
  return 0;
}
