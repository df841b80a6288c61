// A saved ladder record as a file may hold it and basic-information fields as a server may send them: the
// record read, the quantity and selections restored, the title from any expiry and name, the texts of any
// price, phase and volumes stay inside their bytes and buffers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

  // Position rows (140302, 359 bytes) as the trade server sends them, behind the labels and tips.
  const int rows = int(size / 359);
  if (rows > 0) {
    const krladder::LabelQuantities q = krladder::LabelQuantitiesOf(reinterpret_cast<const char*>(data), rows,
                                                                    name, name);
    krladder::BuyLabelText(a, q);
    krladder::SellTipText(b, q);
  }
  // Overlay records of any price, side and quantity, on the ladder, the compact rows and texts of other rows.
  std::vector<krladder::OverlayRecord> recs;
  for (size_t at = 0; at + 20 <= size && recs.size() < 64; at += 20) {
    krladder::OverlayRecord r;
    std::memcpy(&r.price, data + at, 8);
    std::memcpy(&r.side, data + at + 8, 4);
    std::memcpy(&r.quantity, data + at + 12, 8);
    recs.push_back(r);
  }
  const krladder::OverlayPlan p = krladder::PlanOnLadder(recs, a, record[43] & 8, 2 + (record[44] & 0x7f));
  krladder::AveragePriceText(p.amount[0], p.total[0]);
  krladder::DealHeadText(true, p.total[1]);
  std::vector<int64_t> prices;
  krladder::PlanCompactRows(recs, b, 2 + (record[45] & 0x7f), &prices);
  std::vector<std::string> texts;
  std::vector<bool> marks;
  for (size_t at = 0; at + 8 <= size && texts.size() < 16; at += 8) {
    texts.emplace_back(reinterpret_cast<const char*>(data + at), 8);
    marks.push_back(data[at] & 1);
  }
  krladder::PlanOnRows(recs, a, texts, marks, 2 + (record[46] & 0x7f));
  return 0;
}
