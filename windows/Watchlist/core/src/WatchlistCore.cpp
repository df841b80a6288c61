// See KrWatchlistCore.h.
#include "KrWatchlistCore.h"
#include "KrQuoteBoardRows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <unordered_map>

namespace krwatch {

namespace {

// UsableHeads accepts these six types and drops a saved column of another type, so a type added
// here has to be added to its check as well.
enum { kTypeRowNumber = 31000, kTypeDate = 31002, kTypeDouble = 31004, kTypeText = 31006, kTypeInt64 = 31007,
       kTypePrice = 31009 };

using krtboard::Head;

// Copies the bytes out instead of casting the pointer, because record fields sit at unaligned
// offsets such as 102 and 127. There is no bounds check: the caller must know that offset plus the
// size of T lies inside the record.
template <class T>
T At(const char* p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// A code that fills all 16 bytes without a zero and one padded with zeros both give a usable map
// key, so the tables, the code records and the own list can be matched with each other.
std::string Key(const char* p, size_t width) { return Field(p, width); }

// Reads at most fromWidth bytes, so the source needs no terminator, and clears the target first,
// so the bytes after the text are zero. One byte is kept for the terminator: 16 characters copied
// into szCode leave 15.
void CopyText(char* to, size_t toWidth, const char* from, size_t fromWidth) {
  std::memset(to, 0, toWidth);
  const size_t n = strnlen(from, fromWidth);
  std::memcpy(to, from, n < toWidth - 1 ? n : toWidth - 1);  // always terminated
}

// Indexes of the tables by contract code: the 1104 records, the 1105 records, the first 1032 record.
struct Index {
  // The maps hold pointers into the caller's tables, so an Index must not outlive the Tables
  // buffers it was built from.
  std::unordered_map<std::string, std::vector<const char*>> snaps, inds;
  std::unordered_map<std::string, const char*> basics;
  // A null table or a count of 0 leaves its map empty. The row builders then find nothing for a
  // code and leave the fields at zero.
  explicit Index(const Tables& t) {
    for (int i = 0; t.snapshots && i < t.snapshotCount; ++i) {
      const char* r = t.snapshots + size_t(i) * kSnapshotBytes;
      // Repeated records of one code are kept in table order. The builders apply them in turn, so
      // the last one decides a field that several of them set.
      snaps[Key(r, 16)].push_back(r);
    }
    for (int i = 0; t.indicators && i < t.indicatorCount; ++i) {
      const char* r = t.indicators + size_t(i) * kIndicatorBytes;
      // The code of a 1105 record starts at byte 4, not at 0 as in the other two tables. One code
      // usually has several records here, each with one indicator id.
      inds[Key(r + 4, 16)].push_back(r);
    }
    for (int i = 0; t.basics && i < t.basicCount; ++i) {
      const char* r = t.basics + size_t(i) * kBasicBytes;
      // emplace leaves an existing entry alone, which is what makes the first basic record of a
      // code count and later ones have no effect.
      basics.emplace(Key(r, 16), r);
    }
  }
};

// The prices are read as unsigned 32-bit values and then widened, so 0xFFFFFFF0 becomes 4294967280
// and not -16. The volumes and the open interest are 64-bit in the record.
void FillPrices(WatchOptionRow& w, const char* s, bool computeChange) {
  w.iLast = At<uint32_t>(s, 136);
  w.iBid = At<uint32_t>(s, 140);
  w.iAsk = At<uint32_t>(s, 200);
  w.iBidVolume = At<int64_t>(s, 160);
  w.iAskVolume = At<int64_t>(s, 220);
  w.iPreSettle = At<uint32_t>(s, 108);
  w.iSettle = At<uint32_t>(s, 260);
  w.iOpen = At<uint32_t>(s, 112);
  w.iHigh = At<uint32_t>(s, 128);
  w.iLow = At<uint32_t>(s, 132);
  w.iOpenInterest = At<int64_t>(s, 84);
  // The own page computes its change here because FillIndicator skips ids 2 and 14 for it. The
  // ranking page passes false and takes both values from those indicators.
  if (computeChange) {
    double change = 0, pct = 0;
    OwnChange(At<uint32_t>(s, 136), At<uint32_t>(s, 108), change, pct);
    w.dChange = change;  // the row is packed: no references into it
    w.dChangePct = pct;
  }
}

// Where an indicator's value goes in the row; -1 for an id the row has no field for.
int IndicatorOffset(int id) {
  switch (id) {
    case 21: return int(offsetof(WatchOptionRow, iOpenInterestChange));
    case 601: case 602: case 603: case 604: case 605:
      return int(offsetof(WatchOptionRow, iGreeks) + size_t(id - 601) * sizeof(int64_t));
    case 607: return int(offsetof(WatchOptionRow, iValue607));
    case 608: return int(offsetof(WatchOptionRow, iValue608));
    case 609: return int(offsetof(WatchOptionRow, iValue609));
    case 616: return int(offsetof(WatchOptionRow, iValue616));
    case 617: return int(offsetof(WatchOptionRow, iValue617));
    case 618: return int(offsetof(WatchOptionRow, iValue618));
    case 619: return int(offsetof(WatchOptionRow, iValue619));
  }
  return -1;
}

void FillIndicator(WatchOptionRow& w, const char* r, bool ownPage) {
  const int id = At<int32_t>(r, 80);
  const int64_t value = At<int64_t>(r, 84);
  if (ownPage) {
    // These three values are computed on the own page, by FillPrices and BuildOwnRows, so the
    // records must not overwrite them.
    if (id == 2 || id == 14 || id == 21) return;
  } else if (id == 2) {
    // Indicator 2 is scaled by 100 and indicator 14 by 10000: 523 becomes 5.23 and 125 becomes
    // 0.0125. The other indicators are stored unscaled.
    w.dChangePct = double(value) / 100.0;
    return;
  } else if (id == 14) {
    w.dChange = double(value) / 10000.0;
    return;
  }
  // An id without a field gives -1 and the record is ignored, so new indicators in the table do no
  // harm to the row.
  const int at = IndicatorOffset(id);
  if (at >= 0) std::memcpy(reinterpret_cast<char*>(&w) + at, &value, sizeof value);  // the row is packed
}

void FillBasic(WatchOptionRow& w, const char* b) {
  // Both texts are copied at full width and may fill their fields without a terminator, so read
  // them with Field and the field's width.
  std::memcpy(w.szUnderlyingCode, b + 64, 8);
  std::memcpy(w.szUnderlyingName, b + 72, 16);
  w.iStrike = At<uint32_t>(b, 102);
  w.nExpireDate = At<int32_t>(b, 122);
  w.nExerciseDate = At<int32_t>(b, 114);
}

}  // namespace

std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

const std::vector<KRGRIDCTRL_HEAD>& Catalogue() {
  // The third and fourth arguments are the byte offset and size of the field in WatchOptionRow, so
  // a change to that struct must be repeated here. Only the row number has no field, hence 0 and
  // 0. The list is built on the first call and the returned reference stays valid afterwards.
  static const std::vector<KRGRIDCTRL_HEAD> heads = {
      Head("序号", kTypeRowNumber, 0, 0, 0, 48, kRowNumberId, 1), Head("合约编码", kTypeText, 0, 16, 0, 75, 0, 5),
      Head("合约名称", kTypeText, 16, 32, 0, 130, 1, 5),  Head("现价", kTypePrice, 48, 8, 4, 68, 3, 3),
      Head("涨幅(%)", kTypeDouble, 56, 8, 2, 68, 2, 2),   Head("升跌", kTypeDouble, 64, 8, 4, 68, 14, 2),
      Head("委买价", kTypePrice, 72, 8, 4, 68, 9, 3),     Head("委卖价", kTypePrice, 80, 8, 4, 68, 10, 3),
      Head("委买量", kTypeInt64, 88, 8, 0, 68, 12, 3),    Head("委卖量", kTypeInt64, 96, 8, 0, 68, 13, 3),
      Head("Delta", kTypePrice, 104, 8, 4, 68, 601, 3),   Head("Theta", kTypePrice, 112, 8, 4, 68, 602, 3),
      Head("Gamma", kTypePrice, 120, 8, 4, 68, 603, 3),   Head("Vega", kTypePrice, 128, 8, 4, 68, 604, 3),
      Head("Rho", kTypePrice, 136, 8, 4, 68, 605, 3),     Head("昨结", kTypePrice, 144, 8, 4, 68, 4, 3),
      Head("今结", kTypePrice, 152, 8, 4, 68, 6, 3),      Head("开盘", kTypePrice, 160, 8, 4, 68, 5, 3),
      Head("最高", kTypePrice, 168, 8, 4, 68, 7, 3),      Head("最低", kTypePrice, 176, 8, 4, 68, 8, 3),
      Head("持仓", kTypeInt64, 184, 8, 0, 68, 18, 3),     Head("仓差", kTypeInt64, 232, 8, 0, 68, 21, 3),
      Head("标的代码", kTypeText, 192, 8, 0, 68, 611, 5), Head("标的名称", kTypeText, 200, 16, 0, 68, 612, 5),
      Head("行权日", kTypeDate, 228, 4, 0, 80, 613, 3),   Head("行权价格", kTypePrice, 216, 8, 4, 68, 614, 3),
      Head("期权到期日", kTypeDate, 224, 4, 0, 80, 615, 3), Head("溢价率", kTypePrice, 240, 8, 4, 68, 616, 3),
      Head("内在价值", kTypePrice, 248, 8, 4, 68, 617, 3), Head("时间价值", kTypePrice, 256, 8, 4, 68, 618, 3),
      Head("行权价值", kTypePrice, 264, 8, 2, 68, 619, 3), Head("理论价格", kTypePrice, 272, 8, 4, 68, 609, 3),
      Head("波动率", kTypePrice, 280, 8, 2, 68, 607, 3),  Head("隐含波动率", kTypePrice, 288, 8, 2, 75, 608, 3),
  };
  return heads;
}

std::vector<KRGRIDCTRL_HEAD> Defaults() {
  // The defaults are a prefix of the catalogue, so a head inserted among the first 21 pushes the
  // last default out of the set.
  return std::vector<KRGRIDCTRL_HEAD>(Catalogue().begin(), Catalogue().begin() + 21);
}

// The id only has to be known. Type, offset, size and width are taken from the saved head and not
// from the catalogue entry, which is why each head is checked against the row. Order and
// duplicates are kept.
std::vector<KRGRIDCTRL_HEAD> UsableHeads(const KRGRIDCTRL_HEAD* saved, int count) {
  std::vector<KRGRIDCTRL_HEAD> out;
  for (int i = 0; saved && i < count; ++i) {
    KRGRIDCTRL_HEAD h = saved[i];
    bool known = false;
    for (const KRGRIDCTRL_HEAD& c : Catalogue()) known = known || c.nId == h.nId;
    const int t = h.nType;
    const bool typeKnown = t == kTypeRowNumber || t == kTypeDate || t == kTypeDouble || t == kTypeText ||
                           t == kTypeInt64 || t == kTypePrice;
    // The row number has size 0 and would fail the size test, so it is exempt. The sum is made in
    // 64 bits because a saved offset and size could overflow an int. Offset 296 with size 8 ends
    // at 304 and is dropped.
    const bool fits = t == kTypeRowNumber ||
                      (h.nOffset >= 0 && h.nSize > 0 && int64_t(h.nOffset) + int64_t(h.nSize) <= kRowSize);
    if (!known || !typeKnown || !fits) continue;
    // A saved title may lack its terminator, so the last byte is forced to zero before the head is
    // passed on.
    h.szTitle[sizeof h.szTitle - 1] = 0;
    out.push_back(h);
  }
  return out;
}

// A full last page needs its own case: 95 rows by 10 give 95 - 5 + 1 = 91, while 100 rows have
// remainder 0 and would give 101 by the same formula. The total must be positive, which Wheel
// checks before it calls.
int LastPageStart(int total, int visible) {
  if (visible <= 0) return 1;
  return total % visible ? total - total % visible + 1 : total - visible + 1;
}

bool Wheel(Paging& p, bool away, int notches) {
  const int R = p.visible, T = p.total;
  if (R <= 0 || T <= 0) return false;
  const int P = LastPageStart(T, R);
  if (!away) {
    // At the end the count restarts from 0, so one notch down leads to rows 1 to visible.
    int L = p.last >= T ? 0 : p.last;
    // The direction comes from away alone, so the sign of notches is dropped. From 1-10 three
    // notches give 10 + 30 = 40 and the page 31-40.
    L += R * std::abs(notches);
    if (L < T) {
      p.first = L - R + 1;
      p.last = L;
    } else {
      // A step that reaches or passes the end stops on the last page, which may be short: from
      // 81-90 of 95 the sum is 100, so 91-95 is shown.
      p.last = T;
      p.first = P;
    }
  } else {
    // The row before the present first one becomes the new last row. From 41 that is 40, and the
    // page is 31-40; from 1 it is 0, which wraps.
    const int L = p.first - 1;
    if (L > 0) {
      p.last = L;
      p.first = L - R + 1;
      // When the first row is not on a page boundary the page above can start below 1. From first
      // row 5 with 10 visible it would be -5.
      if (p.first < 1) p.first = 1;
    } else {
      p.last = T;
      p.first = P;
    }
  }
  return true;
}

void BuildRankingRows(const char* codes, int count, const Tables& t, const std::vector<struOneselfOption>& own,
                      std::vector<WatchOptionRow>& rows) {
  rows.assign(size_t(count > 0 && codes ? count : 0), WatchOptionRow());
  if (rows.empty()) return;
  std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(WatchOptionRow));
  // Built once for the whole call, so each row costs a few lookups and not a scan of the three
  // tables.
  const Index ix(t);
  for (int i = 0; i < count; ++i) {
    const char* c = codes + size_t(i) * kCodeBytes;
    WatchOptionRow& w = rows[size_t(i)];
    CopyText(w.szCode, sizeof w.szCode, c, 16);
    CopyText(w.szName, sizeof w.szName, c + 40, 32);
    const std::string code = Key(c, 16);
    auto s = ix.snaps.find(code);
    if (s != ix.snaps.end())
      for (const char* r : s->second) FillPrices(w, r, false);
    auto x = ix.inds.find(code);
    if (x != ix.inds.end())
      for (const char* r : x->second) FillIndicator(w, r, false);
    auto b = ix.basics.find(code);
    if (b != ix.basics.end()) FillBasic(w, b->second);
    // All 16 bytes are compared, padding included, so an own code must be filled up with zeros as
    // CopyText does for the row.
    for (const struOneselfOption& o : own)
      if (std::memcmp(o.szCode, w.szCode, 16) == 0) w.nOwn = 1;
  }
}

void OwnChange(uint32_t last, uint32_t preSettle, double& change, double& pct) {
  if (last == 0) {
    change = pct = 0;
    return;
  }
  // The subtraction is done in double because the unsigned difference would wrap when the price
  // has fallen: 800 against 1000 gives -200, so -0.02 and -20 percent.
  const double diff = double(last) - double(preSettle);
  change = diff / 10000.0;
  pct = preSettle ? diff * 100.0 / double(preSettle) : 0.0;
}

void BuildOwnRows(const std::vector<struOneselfOption>& own, const Tables& t, std::vector<WatchOptionRow>& rows) {
  rows.assign(own.size(), WatchOptionRow());
  if (rows.empty()) return;
  std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(WatchOptionRow));
  const Index ix(t);
  for (size_t i = 0; i < own.size(); ++i) {
    WatchOptionRow& w = rows[i];
    CopyText(w.szCode, sizeof w.szCode, own[i].szCode, 16);
    CopyText(w.szName, sizeof w.szName, own[i].szName, 32);
    const std::string code = Key(own[i].szCode, 16);
    auto s = ix.snaps.find(code);
    if (s != ix.snaps.end())
      for (const char* r : s->second) FillPrices(w, r, true);
    auto x = ix.inds.find(code);
    if (x != ix.inds.end())
      for (const char* r : x->second) FillIndicator(w, r, true);
    // This step must come after FillPrices, which sets iOpenInterest. Without a snapshot that
    // field is still 0, and the difference is then 0 less the previous open interest.
    auto b = ix.basics.find(code);
    if (b != ix.basics.end()) {
      FillBasic(w, b->second);
      // Wrapping difference: both counts come from the server as they are.
      w.iOpenInterestChange = int64_t(uint64_t(w.iOpenInterest) - uint64_t(At<int64_t>(b->second, 127)));
    }
  }
}

bool AddOwn(std::vector<struOneselfOption>& list, const std::string& code, const std::string& name) {
  if (code.empty() || name.empty()) return false;
  // The new texts are cut to the field widths before comparing, as they are when stored. Otherwise
  // a longer code would not match its own stored form and could be added twice.
  for (const struOneselfOption& o : list)
    if (Field(o.szCode, 16) == code.substr(0, 16) && Field(o.szName, 32) == name.substr(0, 32)) return false;
  struOneselfOption e;
  std::memcpy(e.szCode, code.data(), std::min<size_t>(code.size(), 16));
  std::memcpy(e.szName, name.data(), std::min<size_t>(name.size(), 32));
  list.push_back(e);
  return true;
}

bool RemoveOwn(std::vector<struOneselfOption>& list, const std::string& code, const std::string& name) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (Field(it->szCode, 16) == code && Field(it->szName, 32) == name) {
      // erase invalidates the iterator, so the function returns at once and leaves later equal
      // entries in place.
      list.erase(it);
      return true;
    }
  return false;
}

std::vector<char> OwnCodeRecords(const std::vector<struOneselfOption>& own, const char* codes, int count) {
  std::unordered_map<std::string, const char*> byCode;
  // The map points into codes and keeps the first record of a repeated code.
  for (int i = 0; codes && i < count; ++i) byCode.emplace(Key(codes + size_t(i) * kCodeBytes, 16), codes + size_t(i) * kCodeBytes);
  std::vector<char> out;
  for (const struOneselfOption& o : own) {
    auto it = byCode.find(Key(o.szCode, 16));
    // Whole records are copied, so the result's size is a multiple of 76. The name in it is the
    // code record's, not the own entry's.
    if (it != byCode.end()) out.insert(out.end(), it->second, it->second + kCodeBytes);
  }
  return out;
}

namespace {
// Red is the lowest byte: Rgb(255, 0, 0) is 0x0000FF and cyan is 0xFFFF00.
constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
const uint32_t kWhite = Rgb(255, 255, 255), kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kCyan = Rgb(0, 255, 255),
               kYellow = Rgb(255, 255, 0);

uint32_t Compared(double v, double base) { return v > base ? kRed : v == base ? kWhite : kGreen; }

int64_t PriceOf(int id, const WatchOptionRow& r) {
  switch (id) {
    case 5: return r.iOpen;
    case 7: return r.iHigh;
    case 8: return r.iLow;
    case 9: return r.iBid;
    case 10: return r.iAsk;
  }
  return r.iLast;  // 3
}
}  // namespace

// An id outside the cases keeps the defaults: no colour and left-aligned. Where the colour depends
// on row data and there is no row, set still fixes the alignment and only the colour flag is
// cleared again.
CellLook LookOf(int id, const WatchOptionRow* row) {
  CellLook l;
  auto set = [&](uint32_t c, bool right) {
    l.colour = true;
    l.text = c;
    l.right = right;
  };
  switch (id) {
    case 0: case 611: case 612: case kRowNumberId:
      set(kWhite, false);
      break;
    case 1:
      set(row && row->nOwn ? kCyan : kWhite, false);
      break;
    case 2: case 14:
      set(row ? Compared(row->dChange, 0) : kWhite, true);
      if (!row) l.colour = false;
      break;
    case 3:
      // The last price follows the sign of the change, as the two change columns.
      set(row ? Compared(row->dChange, 0) : kWhite, true);
      if (!row) l.colour = false;
      break;
    case 4: case 6: case 613: case 614: case 615:
      set(kWhite, true);
      break;
    case 5: case 7: case 8: case 9: case 10:
      set(row ? Compared(double(PriceOf(id, *row)), double(row->iPreSettle)) : kWhite, true);
      if (!row) l.colour = false;
      break;
    case 12: case 13:
      set(kYellow, true);
      break;
    case 18: case 21: case 601: case 602: case 603: case 604: case 605: case 607: case 608: case 609: case 616:
    case 617: case 618: case 619:
      set(kCyan, true);
      break;
  }
  return l;
}

bool DashColumn(int id) {
  if (id == 0 || id == 1 || id == 2 || id == 14) return false;
  if (id >= 601 && id <= 605) return false;
  if (id >= 611 && id <= 618) return false;
  return true;
}

bool ShowsDash(int id, const std::string& text) {
  if (!DashColumn(id) || text.empty()) return false;
  char* end = nullptr;
  // strtod accepts a leading number, so text after the digits does not prevent the dash. Tiny
  // negative values such as -0.0000001 count as 0 too.
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;  // not a number
  return v > -0.000001 && v < 0.000001;
}

void WindowSize(int screenWidth, int screenHeight, int trayHeight, int parentHeight, int& width, int& height) {
  // Multiplying before dividing keeps the precision: 1366 * 7 / 10 is 956, while dividing first
  // would give 952.
  width = screenWidth * 7 / 10;
  height = std::max(screenHeight - trayHeight - parentHeight, 1);
}

State StartState(const KR_SelectOptionSaveData* saved) {
  State s;
  if (!saved) return s;
  // A page other than 0 or 1 falls back to 0, since SaveRecord stores the page number unchecked.
  s.page = saved->nView == 0 || saved->nView == 1 ? saved->nView : 0;
  // Without a valid target the saved link flag is ignored as well, and the link starts on with
  // target 4. With a valid target the radios are enabled only while the link is on.
  if (saved->nLinkTarget == 2 || saved->nLinkTarget == 4) {
    s.linkOn = saved->nLink != 0;
    s.target = saved->nLinkTarget;
    s.radiosEnabled = s.linkOn;
  } else {
    s.linkOn = true;
    s.target = 4;
    s.radiosEnabled = true;
  }
  return s;
}

KR_SelectOptionSaveData SaveRecord(bool linkOn, bool orderSelected, bool trendSelected, int activePage) {
  KR_SelectOptionSaveData r;
  r.nLink = linkOn ? 1 : 0;
  // The order window wins if both are selected. With neither the record holds 0, which StartState
  // treats as no saved target.
  r.nLinkTarget = orderSelected ? 2 : trendSelected ? 4 : 0;
  r.nView = activePage;
  return r;
}

}  // namespace krwatch
