// The market code tables the market data layer shares: one market's code list (the 181-byte code rows of
// answers 1010 to 1012), published whole as an immutable snapshot with its indexes, and the compact code
// records handed to windows. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"

// The market number of a contract number: its remainder modulo 100 (with the number's sign).
inline int32_t KR_CodeMarket(int32_t contractNo) { return contractNo % 100; }

// One market's code rows, with indexes by contract number, by first code text (bytes 8 to 23) and by
// security code (bytes 24 to 47). Built once and never changed: readers share it through a holder.
class CKR_CodeTable {
public:
  // Copies count rows of rowSize bytes (each brought to 181 bytes: cut, or padded with zeros). A null or
  // short input gives the rows that are there; count below 0 counts as 0.
  static std::shared_ptr<const CKR_CodeTable> Build(const char* rows, int count, int rowSize = KR_CODE_ROW_SIZE);

  int Count() const { return m_count; }
  const KRMD_struSecurityCode* Row(int i) const;
  const char* Rows() const { return m_rows.empty() ? nullptr : m_rows.data(); }
  // Index of the first row with the key, or -1. Texts are compared up to their zero byte.
  int FindNumber(int32_t contractNo) const;
  int FindCode(const char* text) const;
  int FindSecurityCode(const char* text) const;

  // The compact records of the rows, in row order, into out (count records of its size).
  void StockRecords(CKRDCM_struStockMarketCode* out) const;
  void OptionRecords(CKRDCM_struOptionMarketCode* out) const;

private:
  CKR_CodeTable() = default;
  std::vector<char> m_rows;
  int m_count = 0;
  std::unordered_map<int32_t, int> m_byNumber;
  std::unordered_map<std::string, int> m_byCode, m_bySecurity;
};

// The published table of one market: readers take a reference and keep using it while a newer one is
// published; the rows of a table go with its last reader.
class CKR_CodeTableHolder {
public:
  std::shared_ptr<const CKR_CodeTable> Get() const;
  void Publish(std::shared_ptr<const CKR_CodeTable> table);
  void Reset() { Publish(nullptr); }

private:
  mutable std::mutex m_mx;
  std::shared_ptr<const CKR_CodeTable> m_table;
};

// Brings n code rows of rowSize bytes into compact records: a new[] array of n records of recordSize
// bytes plus 10 zero bytes, or null when n is not above 0. recordSize is 60 (stock and future records)
// or 76 (option records).
char* KR_NewCodeRecords(const CKR_CodeTable& table, int recordSize);
