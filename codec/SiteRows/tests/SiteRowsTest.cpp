// The balancer's server rows as bytes: which rows offer a site of a class, at the row size received.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SiteRows.h"

namespace {

// Rows of rowSize bytes: (offers, class, address, port) each.
struct Row {
  // These land at the offsets the readers use: offers at 0, cls at 4, address from 9 and port at
  // 137.
  int offers, cls;
  const char* address;
  int port;
};
// The buffer starts zeroed, so bytes that no field covers, including the tail of longer rows, read
// as zero.
std::vector<char> Rows(const std::vector<Row>& rows, int rowSize) {
  std::vector<char> out(rows.size() * rowSize, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    char* p = out.data() + i * rowSize;
    std::memcpy(p, &rows[i].offers, 4);
    std::memcpy(p + 4, &rows[i].cls, 4);
    // At most 127 characters are written, to bytes 9..135, so a long name runs past the 20 bytes
    // that are read but cannot reach the port at 137.
    std::strncpy(p + 9, rows[i].address, 127);
    std::memcpy(p + 137, &rows[i].port, 4);
  }
  return out;
}

// Rows 0 and 3 match. Row 1 has 0 in its first int and row 2 is of class 10001, so ports 82 and 83
// must be missing from the result.
TEST(SiteRows, OnlyOfferingRowsOfTheClassGiveSitesAtAnyRowSizeFromTheLocalOne) {
  const std::vector<Row> rows = {{1, 10004, "10.0.0.1", 81},
                                 {0, 10004, "10.0.0.2", 82},
                                 {1, 10001, "10.0.0.3", 83},
                                 {1, 10004, "a-name-of-more-than-twenty", 84}};
  struct {
    const char* name;
    int rowSize;
    std::vector<int> ports;
  } cases[] = {
      {"the local size", 145, {81, 84}},
      {"longer rows of a newer server", 160, {81, 84}},
      {"rows too short to hold a port", 144, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> bytes = Rows(rows, c.rowSize);
    std::vector<KR_struSpeedSite> sites = KR_BalanceSites(bytes.data(), 4, c.rowSize, 10004);
    std::vector<int> ports;
    for (auto& s : sites) ports.push_back(s.nPort);
    EXPECT_EQ(c.ports, ports);
    // The 144-byte case gives no sites, so the element checks are skipped there instead of
    // indexing an empty vector.
    if (sites.size() == 2) {
      EXPECT_STREQ("10.0.0.1", sites[0].szAddress);
      // The address fills all 20 bytes with no zero behind it, so it is compared by length; a
      // string comparison would read on into the next field.
      EXPECT_EQ(0, std::memcmp("a-name-of-more-than-", sites[1].szAddress, 20)) << "the first 20 characters";
      EXPECT_EQ(0, sites[0].nRole);
    }
  }
  EXPECT_TRUE(KR_BalanceSites(nullptr, 4, 145, 10004).empty());
}

// Each row is tried alone, and each refused one breaks a single condition. The 20-character name
// has its zero at row byte 29, one past the field at 9..28, while the 19-character name ends on
// the last byte inside it.
TEST(SiteRows, MarketRowsOfTheSubtypeWithAUsableAddressAndPortGiveServers) {
  struct {
    Row row;
    bool used;
  } cases[] = {
      {{2, 20003, "10.0.0.1", 81}, true},
      {{2, 20003, "quote-1.example_a", 65535}, true},
      {{2, 20003, "a-name-of-19-chars.", 82}, true},
      {{2, 20003, "a-name-of-20-chars.x", 83}, false},  // no end within the field
      {{2, 20001, "10.0.0.1", 84}, false},               // another market kind
      {{1, 20003, "10.0.0.1", 85}, false},               // a trade row
      {{2, 20003, "", 86}, false},
      {{2, 20003, "10.0.0.1;rm", 87}, false},
      {{2, 20003, "10.0.0.1", 0}, false},
      {{2, 20003, "10.0.0.1", 65536}, false},
      {{2, 20003, "10.0.0.1", -5}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.row.address) + ":" + std::to_string(c.row.port));
    std::vector<char> bytes = Rows({c.row}, 145);
    std::vector<KR_struSpeedSite> sites = KR_MarketBalanceSites(bytes.data(), 1, 145, 20003);
    // The assertion stops the test on a wrong count, so sites[0] exists when it is read below.
    ASSERT_EQ(c.used ? 1u : 0u, sites.size());
    if (c.used) {
      EXPECT_STREQ(c.row.address, sites[0].szAddress);
      EXPECT_EQ(c.row.port, sites[0].nPort);
      EXPECT_EQ(0, sites[0].nRole);
    }
  }
  // Order kept, unusable rows skipped between usable ones.
  std::vector<char> bytes = Rows({{2, 20003, "10.0.0.1", 1}, {2, 20003, "", 2}, {2, 20003, "10.0.0.3", 3}}, 150);
  // At 150 bytes the rows start at 0, 150 and 300. The middle one is dropped for its empty
  // address, although its port of 2 is valid.
  std::vector<KR_struSpeedSite> sites = KR_MarketBalanceSites(bytes.data(), 3, 150, 20003);
  ASSERT_EQ(2u, sites.size());
  EXPECT_EQ(1, sites[0].nPort);
  EXPECT_EQ(3, sites[1].nPort);
  // The same bytes announced at 144 per row are refused on the row size, before a row is looked
  // at.
  EXPECT_TRUE(KR_MarketBalanceSites(bytes.data(), 3, 144, 20003).empty());
}

}  // namespace

namespace {

TEST(SiteRows, TheBalancerQuestionAsTheBytesOfItsHeadAndBody) {
  const KR_BalanceRequest r = KR_MakeBalanceRequest(1, 20003, 2, 20003);
  const char* h = reinterpret_cast<const char*>(&r.head);
  // Fields are read by byte offset to fix the layout on the wire. The one-byte tag at 12 leaves
  // the ints after it unaligned, so they are copied out.
  auto at = [&](int offset) {
    int32_t v;
    std::memcpy(&v, h + offset, 4);
    return v;
  };
  // The head's size in its own first field: the last int checked starts at 97 and ends at 101.
  EXPECT_EQ(101, at(0));
  EXPECT_EQ(5000000, at(4));
  EXPECT_EQ(999999, at(8));
  EXPECT_EQ(1, h[12]);
  EXPECT_EQ(1, at(13)) << "item groups";
  EXPECT_EQ(1, at(17)) << "one item";
  EXPECT_EQ(12, at(37)) << "of 12 bytes";
  EXPECT_EQ(20003, at(69)) << "answer message";
  EXPECT_EQ(0, at(73)) << "no window";
  EXPECT_EQ(0, at(93));
  EXPECT_EQ(1, at(97)) << "standing";
  // These stay zero because the request is cleared before its fields are set.
  for (int offset : {21, 25, 29, 33, 41, 57, 61, 65, 77, 81, 85, 89}) EXPECT_EQ(0, at(offset)) << offset;
  EXPECT_EQ(13, r.body[0]);
  EXPECT_EQ(2, r.body[1]);
  EXPECT_EQ(20003, r.body[2]);
}

TEST(SiteRows, AMarketProbeRowGivesItsFieldsAndTheHalfRoundTripItsGrade) {
  // A row of eleven ints: the first is the connection count plus one, then ten values.
  std::vector<char> row(44);
  // The row becomes 7, 101, 102 up to 110, so the connection count must be 6 and the last of the
  // ten values 110.
  for (int k = 0; k < 11; ++k) {
    const int v = k == 0 ? 7 : 100 + k;
    std::memcpy(row.data() + 4 * k, &v, 4);
  }
  struct {
    const char* name;
    int rowSize;  // 0: no row
    int half;
    int grade;
    const char* text;
    int conn;
    int lastValue;  // arrnValues[9]
  } cases[] = {
      {"199 ms is good", 44, 199, KR_SPEED_GOOD, "良好", 6, 110},
      {"200 ms is average", 44, 200, KR_SPEED_AVERAGE, "一般", 6, 110},
      {"500 ms is average", 44, 500, KR_SPEED_AVERAGE, "一般", 6, 110},
      {"501 ms is poor", 44, 501, KR_SPEED_POOR, "较差", 6, 110},
      {"no row: no fields, no round trip, good", 0, 900, KR_SPEED_GOOD, "良好", 0, 0},
      {"a short row gives the fields it holds", 12, 300, KR_SPEED_AVERAGE, "一般", 6, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    KR_struSpeedResult r;
    std::memset(&r, 0, sizeof r);
    // The 28 characters and their zero are longer than any grade text, so the comparison below
    // passes only if the new text brings its own ending zero.
    std::memcpy(r.szText, "an older text that is longer", 29);
    KR_GradeSpeedFields(r, c.rowSize ? row.data() : nullptr, c.rowSize, c.half);
    EXPECT_EQ(c.grade, r.nGrade);
    EXPECT_STREQ(c.text, r.szText);
    // Without a row the 900 ms are dropped and 0 is graded, which is why that case expects good.
    EXPECT_EQ(c.rowSize ? c.half : 0, r.nHalfTime);
    EXPECT_EQ(c.conn, r.nConnNumber);
    EXPECT_EQ(c.lastValue, r.arrnValues[9]);
    // The buffer still holds all 44 bytes, so a zero third value shows that the announced row
    // size, not the memory behind it, limits the copy.
    if (c.rowSize == 12) {
      EXPECT_EQ(101, r.arrnValues[0]);
      EXPECT_EQ(102, r.arrnValues[1]);
      EXPECT_EQ(0, r.arrnValues[2]) << "nothing read past the row";
    }
  }
  // A first int of 0 or 1 gives a connection count of 0, never below.
  const int zero = 0;
  KR_struSpeedResult r;
  std::memset(&r, 0, sizeof r);
  // Four bytes is the shortest row accepted: it holds the first int and none of the ten values.
  KR_GradeSpeedFields(r, reinterpret_cast<const char*>(&zero), 4, 10);
  EXPECT_EQ(0, r.nConnNumber);
}

}  // namespace
