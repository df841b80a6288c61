// Tick files: a head, the code row and the ticks of one code's trading day.
#include <algorithm>
#include <cstring>

#include "KrPath.h"
#include "KrTickStore.h"

// Names a tick file, tells whether a write is skipped, builds the file's bytes in memory and
// parses them back into a tick store; reading and saving are left to the caller. The bytes are a
// head, the raw code row and the store's rows end to end. Parsing checks the head's sizes before
// it touches the store, then passes the ticks through the store's merge.
std::string KR_TickFileName(int market, const KRMD_struSecurityCode& code) {
  const char* text = market == KR_TICK_MARKET_OPTION ? code.szCode : code.szSecurityCode;
  const size_t width = market == KR_TICK_MARKET_OPTION ? sizeof code.szCode : sizeof code.szSecurityCode;
  // The search stops at the field's end, so a code that fills its field without a zero byte is not
  // read past it.
  const std::string own(text, std::find(text, text + width, '\0'));
  const std::string name = std::string(code.nContractNo % 100 == 0 ? "sz" : "sh") + own;
  return !own.empty() && KrPathIsSafeName(name) ? name : std::string();
}

const char* KR_TickFileFolder(int market) {
  switch (market) {
    case KR_TICK_MARKET_OPTION:
      return "Option";
    case KR_TICK_MARKET_STOCK:
      return "stock";
    case KR_TICK_MARKET_FUTURE:
      return "future";
    default:
      return nullptr;
  }
}

int KR_TickSlotSize(int market, const KRMD_struSecurityCode& code) {
  if (market != KR_TICK_MARKET_STOCK) return KR_TICK_SLOT;
  return code.nIndexFlag == 1 ? KR_COMPACT_TICK_SLOT : KR_STOCK_TICK_SLOT;
}

// With period 10, collected 9 skips the write and 10 does not; collected 0 is skipped for stocks
// but written for the other markets.
bool KR_TickFileSkipsWrite(int market, int period, int collected) {
  const int floor = market == KR_TICK_MARKET_STOCK ? 0 : 1;
  return collected >= floor && collected < period;
}

void KR_BuildTickFile(const CKR_TickStore& s, int date, std::vector<char>& out) {
  KR_struTickFileHead h;
  std::memset(&h, 0, sizeof h);
  h.nDate = date;
  h.nCollectedPeriod = s.collected;
  h.nHeadSize = sizeof h;
  h.nCodeCount = 1;
  h.nCodeSize = sizeof(KRMD_struSecurityCode);
  h.nTickCount = s.Count();
  h.nTickSize = s.SlotSize();
  std::memcpy(h.szMagic, KR_TICKFILE_MAGIC, sizeof KR_TICKFILE_MAGIC - 1);
  const size_t ticks = size_t(s.Count()) * size_t(s.SlotSize());
  out.resize(sizeof h + sizeof s.code + ticks);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, &s.code, sizeof s.code);
  if (ticks) std::memcpy(out.data() + sizeof h + sizeof s.code, s.Row(0), ticks);
}

// 0 stands for a refused head and cannot be mistaken for a length, since a real one includes the
// head itself.
uint64_t KR_TickFileLength(const KR_struTickFileHead& h) {
  if (h.nHeadSize != int32_t(sizeof h)) return 0;
  if (h.nTickCount < 0 || h.nTickCount > KR_TICKFILE_MAX_TICKS) return 0;
  if (h.nTickSize < 1 || h.nTickSize > KR_TICKFILE_MAX_RECORD) return 0;
  if (h.nCodeSize < 0 || h.nCodeSize > KR_TICKFILE_MAX_RECORD) return 0;
  return sizeof h + uint64_t(h.nCodeSize) + uint64_t(h.nTickCount) * uint64_t(h.nTickSize);
}

int KR_ParseTickFile(const char* data, size_t len, int market, int date, CKR_TickStore& s) {
  KR_struTickFileHead h;
  if (!data || len < sizeof h || !KR_TickFileFolder(market)) return 0;
  std::memcpy(&h, data, sizeof h);
  const uint64_t need = KR_TickFileLength(h);
  if (need == 0 || need > len || h.nDate != date) return 0;
  // The code row: as much of it as the file holds, the rest zero.
  KRMD_struSecurityCode code;
  std::memset(&code, 0, sizeof code);
  std::memcpy(&code, data + sizeof h, std::min<size_t>(size_t(h.nCodeSize), sizeof code));
  const int slot = KR_TickSlotSize(market, code);
  const int n = h.nTickCount;
  const char* ticks = data + sizeof h + size_t(h.nCodeSize);
  const size_t take = std::min<size_t>(size_t(h.nTickSize), size_t(slot));
  // Zeroed, so the end of a slot wider than the file's records reads as zero.
  std::unique_ptr<char[]> rows(new char[size_t(std::max(n, 1)) * size_t(slot)]());
  for (int i = 0; i < n; ++i)
    std::memcpy(rows.get() + size_t(i) * size_t(slot), ticks + size_t(i) * size_t(h.nTickSize), take);
  // Nothing in s changes before this point, so a refused file leaves the store as it was.
  s.code = code;
  // Merge compares a push with the held ticks, so the store is emptied and given its slot width
  // first.
  s.Assign(nullptr, 0, slot);
  s.Merge(rows.get(), n, KR_MERGE_OVERWRITE_EQUAL);  // ticks out of time order are put in order
  s.SetLoaded(n);
  return 1;
}
