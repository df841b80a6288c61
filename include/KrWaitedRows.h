// The rows of requests of several rows whose answers are still awaited, by pack id: the one table every window
// that sends several orders or cancels in one request keeps. The transport answers such a request in parts,
// each carrying the answer rows of some of its rows (a part that failed without rows stands for one row); when
// the rest never comes, or the link goes first, its own answer (KR_ANSRESULT_PARTSLOST, KR_ANSRESULT_LINKLOST)
// carries no rows, and the rows still awaited are the ones whose outcome is unknown: the window names them to
// the trader, to be looked up in 当日委托.
// Header only and portable. A table is used by one thread; a caller that shares one locks around it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// What an answer row takes whose key names no row still awaited: nothing (a row of no row of the request, or
// of one answered already), or the first row still awaited (for answer rows that do not echo the request's key
// faithfully, so that every answer row still counts as one).
enum class KrWaitedStray { kIgnored, kTakesFirst };

// Row: the request row kept. KeyOf: a stateless function object giving the key of a request row and of an
// answer row (a call operator for each, or one template); an empty key (equal to Key()) names no row, and an
// answer row without key takes the first row still awaited.
template <class Row, class KeyOf, KrWaitedStray kStray = KrWaitedStray::kIgnored>
class KrWaitedRows {
 public:
  using Key = decltype(KeyOf()(std::declval<const Row&>()));

  // keepAtMost: the most requests kept, the oldest forgotten first (0: no bound).
  explicit KrWaitedRows(size_t keepAtMost = 0) : m_keepAtMost(keepAtMost) {}

  // A request sent under packId (a pack id at or below 0, or no rows, is not kept; the same pack id again
  // replaces what was kept under it).
  void Sent(long long packId, std::vector<Row> rows) {
    if (packId <= 0 || rows.empty()) return;
    auto it = Find(packId);
    if (it != m_sent.end()) {
      it->second = std::move(rows);
      return;
    }
    m_sent.emplace_back(packId, std::move(rows));
    if (m_keepAtMost > 0 && m_sent.size() > m_keepAtMost) m_sent.erase(m_sent.begin());
  }
  void Sent(long long packId, const Row* rows, int count) {
    if (rows && count > 0) Sent(packId, std::vector<Row>(rows, rows + count));
  }

  // Takes off the row of packId that key names (an empty key: the first still awaited; a key of no row awaited:
  // by the stray rule). Whether a row went; it is copied to taken when given. A request with nothing left is
  // forgotten.
  bool Take(long long packId, const Key& key, Row* taken = nullptr) {
    auto it = Find(packId);
    if (it == m_sent.end()) return false;
    std::vector<Row>& left = it->second;
    auto row = left.begin();
    if (!(key == Key())) {
      const KeyOf keyOf{};
      row = std::find_if(left.begin(), left.end(), [&](const Row& r) { return keyOf(r) == key; });
      if (row == left.end() && kStray == KrWaitedStray::kTakesFirst) row = left.begin();
    }
    const bool took = row != left.end();
    if (took) {
      if (taken) *taken = *row;
      left.erase(row);
    }
    if (left.empty()) m_sent.erase(it);
    return took;
  }

  // Takes off the rows answer rows of packId answer, one each.
  template <class Answer>
  void Answered(long long packId, const Answer* rows, int count) {
    const KeyOf keyOf{};
    for (int i = 0; rows && i < count && Waiting(packId) > 0; ++i) Take(packId, keyOf(rows[i]));
  }
  // A part of packId that failed without rows: it stands for one row, the first still awaited.
  void AnsweredWithoutRows(long long packId) { Take(packId, Key()); }

  // The rows of packId still awaited, and the request forgotten.
  std::vector<Row> Unanswered(long long packId) {
    auto it = Find(packId);
    if (it == m_sent.end()) return {};
    std::vector<Row> left = std::move(it->second);
    m_sent.erase(it);
    return left;
  }

  // One answer of packId as a window receives it: its rows (none for a failure without rows, which takes one
  // row when failedWithoutRows), and whether it is the transport's answer for rows whose outcome is unknown
  // (unknown). Returns the rows whose outcome is unknown (none for any other answer).
  template <class Answer>
  std::vector<Row> Answered(long long packId, bool unknown, bool failedWithoutRows, const Answer* rows, int count) {
    Answered(packId, rows, count);
    if (failedWithoutRows && (!rows || count <= 0)) AnsweredWithoutRows(packId);
    return unknown ? Unanswered(packId) : std::vector<Row>();
  }

  // The same for an answer that carries no rows.
  std::vector<Row> Answered(long long packId, bool unknown, bool failedWithoutRows, std::nullptr_t, int) {
    return Answered(packId, unknown, failedWithoutRows, static_cast<const Row*>(nullptr), 0);
  }

  // The rows of packId still awaited (0 for a pack id not kept).
  size_t Waiting(long long packId) const {
    for (const auto& p : m_sent)
      if (p.first == packId) return p.second.size();
    return 0;
  }
  // The requests still kept, and the rows they still await.
  size_t Requests() const { return m_sent.size(); }
  size_t Rows() const {
    size_t n = 0;
    for (const auto& p : m_sent) n += p.second.size();
    return n;
  }

 private:
  using Sent_ = std::vector<std::pair<long long, std::vector<Row>>>;
  typename Sent_::iterator Find(long long packId) {
    return std::find_if(m_sent.begin(), m_sent.end(), [&](const auto& p) { return p.first == packId; });
  }

  size_t m_keepAtMost;
  Sent_ m_sent;
};
