// The shared code tables: rows kept at 181 bytes, the three indexes, the compact records, and readers that
// keep matching while a writer replaces the table under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KrCodeTable.h"

namespace {

KRMD_struSecurityCode Code(int32_t number, const char* first, const char* security, const char* name) {
  KRMD_struSecurityCode r;
  std::memset(&r, 0, sizeof r);
  r.nContractNo = number;
  std::memcpy(r.szCode, first, std::min(std::strlen(first), sizeof r.szCode));
  std::memcpy(r.szSecurityCode, security, std::min(std::strlen(security), sizeof r.szSecurityCode));
  std::memcpy(r.szName, name, std::min(std::strlen(name), sizeof r.szName));
  return r;
}

std::vector<KRMD_struSecurityCode> Chain(int n, int generation) {
  std::vector<KRMD_struSecurityCode> rows;
  for (int i = 0; i < n; ++i) {
    const std::string first = std::to_string(10000001 + i);
    const std::string trade = "510050C2701M0" + std::to_string(2000 + i);
    const std::string name = "g" + std::to_string(generation) + "-" + std::to_string(i);
    rows.push_back(Code((10000001 + i) * 100 + 6 + i % 2, first.c_str(), trade.c_str(), name.c_str()));
  }
  return rows;
}

TEST(CodeTableTest, IndexesAndCompactRecords) {
  KRMD_struSecurityCode rows[4] = {
      Code(60000001, "600000", "600000", "浦发银行"),
      Code(120701, "", "000001", "平安银行"),
      Code(1207, "IF2703", "IF2703", "沪深300指数2703"),
      Code(-301, "X", "X", "negative"),
  };
  std::memset(rows[0].arrReserved, 'R', sizeof rows[0].arrReserved);  // bytes no frame carries
  auto t = CKR_CodeTable::Build(reinterpret_cast<const char*>(rows), 4);
  ASSERT_EQ(t->Count(), 4);
  struct Find {
    int byNumber;
    const char* code;
    const char* security;
    int want;
  } finds[] = {{60000001, "600000", "600000", 0}, {120701, "", "000001", 1}, {1207, "IF2703", "IF2703", 2},
               {-301, "X", "X", 3}, {1208, "IF27", "IF27030", -1}};
  for (const Find& f : finds) {
    SCOPED_TRACE(f.security);
    EXPECT_EQ(t->FindNumber(f.byNumber), f.want);
    if (f.want != 1) {
      EXPECT_EQ(t->FindCode(f.code), f.want);
    }
    EXPECT_EQ(t->FindSecurityCode(f.security), f.want);
  }

  // Compact records: 60 bytes (code, name, market) or 76 (first code, trade code, name, market),
  // followed by 10 zero bytes; the market is the contract number modulo 100, with its sign.
  const int markets[4] = {1, 1, 7, -1};
  char* stock = KR_NewCodeRecords(*t, 60);
  ASSERT_NE(stock, nullptr);
  const CKRDCM_struStockMarketCode* s = reinterpret_cast<const CKRDCM_struStockMarketCode*>(stock);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(s[i].szCode), rows[i].szSecurityCode);
    EXPECT_EQ(std::string(s[i].szName), rows[i].szName);
    EXPECT_EQ(s[i].nMarket, markets[i]);
  }
  EXPECT_EQ(std::string(stock + 4 * 60, 10), std::string(10, '\0'));
  delete[] stock;
  char* option = KR_NewCodeRecords(*t, 76);
  const CKRDCM_struOptionMarketCode* o = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(option);
  EXPECT_EQ(std::string(o[2].szOptionCode), "IF2703");
  EXPECT_EQ(std::string(o[2].szTradeCode), "IF2703");
  EXPECT_EQ(std::string(o[0].szName), "浦发银行");
  EXPECT_EQ(o[2].nMarket, 7);
  delete[] option;

  // Rows of another size are cut or padded to 181 bytes; nothing to copy gives an empty table.
  std::vector<char> wide(2 * 200, 'W');
  std::memcpy(wide.data(), &rows[0], 181);
  std::memcpy(wide.data() + 200, &rows[2], 181);
  auto cut = CKR_CodeTable::Build(wide.data(), 2, 200);
  EXPECT_EQ(cut->FindSecurityCode("IF2703"), 1);
  auto padded = CKR_CodeTable::Build(reinterpret_cast<const char*>(rows), 1, 85);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(padded->Row(0)) + 85, 96), std::string(96, '\0'));
  EXPECT_EQ(CKR_CodeTable::Build(nullptr, 3)->Count(), 0);
  EXPECT_EQ(CKR_CodeTable::Build(wide.data(), -1)->Count(), 0);
  EXPECT_EQ(KR_NewCodeRecords(*CKR_CodeTable::Build(nullptr, 0), 60), nullptr);
}

// Several readers match codes while one writer keeps publishing new tables: every reader sees a whole
// table (its rows all of one generation) and never a freed one (the host build runs this under ASan).
TEST(CodeTableTest, ReadersKeepTheirTableWhileItIsReplaced) {
  CKR_CodeTableHolder holder;
  EXPECT_EQ(holder.Get(), nullptr);
  const int kRows = 200;
  std::atomic<bool> stop{false};
  std::atomic<long> matched{0}, torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      while (!stop) {
        std::shared_ptr<const CKR_CodeTable> table = holder.Get();
        if (!table) continue;
        const int i = (t * 37 + int(matched % kRows)) % table->Count();
        const std::string trade = "510050C2701M0" + std::to_string(2000 + i);
        const int at = table->FindSecurityCode(trade.c_str());
        if (at != i) ++torn;
        auto generation = [&](int row) {
          const std::string name(table->Row(row)->szName);
          return name.substr(0, name.find('-'));
        };
        if (generation(0) != generation(at < 0 ? 0 : at)) ++torn;
        ++matched;
      }
    });
  }
  for (int g = 0; g < 300; ++g) {
    std::vector<KRMD_struSecurityCode> rows = Chain(kRows, 100 + g);
    holder.Publish(CKR_CodeTable::Build(reinterpret_cast<const char*>(rows.data()), kRows));
  }
  while (matched < 2000) std::this_thread::yield();
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn.load(), 0);
  holder.Reset();
  EXPECT_EQ(holder.Get(), nullptr);
}

}  // namespace
