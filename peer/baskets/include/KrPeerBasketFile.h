// The test peer's ETF basket file: the ETF list the market-data center serves (1031) written as text, so
// that a test or a person running the peer chooses the ETFs, their records and their constituents. Portable
// (no Windows header): the peer reads it, tests write it, the host build fuzzes the reader.
//
// The text is GBK, one item a line ("\n" or "\r\n"); blank lines and lines starting with '#' are skipped.
// Fields are separated by '|'. An ETF line is followed by its constituent lines:
//
//   ETF|code|name|market|creation code|publish IOPV|creation allowed|redemption allowed|trading day|
//      previous trading day|creation unit|max cash ratio|estimated cash|cash component|unit NAV|NAV|
//      unit dividend
//   STK|code|name|quantity|substitution flag|margin rate|fixed amount[|close price]
//
// market is the market-data center's number (0 Shenzhen, 1 Shanghai); the three switches are '0' or '1';
// days are yyyymmdd or 0 (the peer's trading day and the weekday before it); money in yuan. A constituent's close
// price (yuan) is used only when the peer's market lacks the stock; without it the peer seeds one. The basket
// count of each record is the number of its constituent lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"

namespace krpeer {

// Bounds of a file the reader accepts.
constexpr size_t kBasketFileMaxBytes = 8u << 20;
constexpr size_t kBasketMaxEtfs = 512;
constexpr size_t kBasketMaxRows = 5000;  // constituents of one ETF

struct KrPeerBasketStock {
    KRMD_struETFBasket row;  // code, name, quantity, flag, margin rate, fixed amount
    double close = 0;        // yuan; 0: none given
};

struct KrPeerBasketEtf {
    KRMD_struETFInfo record;  // nBasketCount is rows.size()
    std::string name;         // the fund's short name (GBK), for the code list when the market lacks it
    std::vector<KrPeerBasketStock> rows;
};

struct KrPeerBasketList {
    std::vector<KrPeerBasketEtf> etfs;
};

// Reads a basket file's text. 0 with the list in out; otherwise the number of the first faulty line (1-based;
// the last line + 1 for a fault of the whole text) with why the line was refused in why (GBK), and out left
// unchanged. A list without any ETF is refused.
int KrReadPeerBasketText(const std::string& text, KrPeerBasketList* out, std::string* why);

// Writes a list in the form the reader takes (what it reads back is the same list, texts within their
// fields, numbers as written with up to six decimals).
std::string KrWritePeerBasketText(const KrPeerBasketList& list);

// The market-data market number of a security code by its first digit: 5, 6 and 9 Shanghai (1), else
// Shenzhen (0).
int KrPeerBasketCodeMarket(const std::string& code);

}  // namespace krpeer
