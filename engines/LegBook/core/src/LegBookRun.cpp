// Runs of a position (opening and closing with the status merge) and the cancels of given cancellable
// rows with their re-send entries.
#include <cstdio>
#include <cstring>

#include "KrLegBookData.h"

namespace {

// What the shared cancel body needs to know about the kind: the stride of the built rows and the
// width of the code field, by which re-send entries are keyed.
struct CancelKind {
  bool option;
  int rowSize;
  size_t codeLen;
};

// The shared body of both cancels: rows are kept cancellable rows of the kind, fill builds one cancel row.
template <class Row, class Fill>
int CancelRows(KR_ArbPositionData& p, int s, const Row* rows, int n, const __KR_TradeType* type, int reSend,
               const KR_ArbSendFun& send, uint64_t notify, int message, bool* sent, const CancelKind& k, Fill fill) {
  // Cleared first because the return value does not tell: a wrong side, a side of the other kind
  // and a failed send return 0 just as success does. Only missing rows give -1.
  if (sent) *sent = false;
  if (!rows || n < 1) return -1;
  const int now = KR_ArbSecondsOfDay();
  if (!KR_ArbPositionData::ValidSide(s)) return 0;
  KR_ArbSide& d = p.side[s];
  if (d.IsOption() != k.option) return 0;
  char ref[24];
  KR_MakeOrderRef(ref, '1', s);
  std::vector<char> out(static_cast<size_t>(n) * k.rowSize, 0);
  for (int i = 0; i < n; ++i) fill(out.data() + static_cast<size_t>(i) * k.rowSize, &rows[i], &d.account, ref);
  __KR_RequestMark mark{};
  // This mark only carries the pack id; MarkRequest builds the stored one with account and
  // reference. Marks and re-send entries come after the send, so a failed one leaves neither.
  if (!KR_SendCancelRows(&d.account, k.option, out.data(), n, &mark, send)) return 0;
  if (sent) *sent = true;
  p.MarkRequest(mark.nPackId, d.account, ref);
  if (reSend == 1) {
    auto& map = k.option ? d.optReSends : d.stockReSends;
    for (int i = 0; i < n; ++i)
      KR_AddReSend(map, out.data() + static_cast<size_t>(i) * k.rowSize, k.rowSize, k.codeLen, type, notify, message,
                   now);
  }
  return 0;
}

const char kOpenStartText[] = "开始建仓";
const char kCloseStartText[] = "开始平仓";

// Where a cancel row takes each field of its cancellable row: {to, from, bytes}.
struct Span {
  // Byte offsets in the cancel row and the cancellable row, and the length to copy.
  int to, from, n;
};
// The targets run without a gap from byte 220 to the end, except for the 24 bytes of the order
// reference at 344: 320 + 24 = 344, 344 + 24 = 368, 368 + 40 = 408, the row size. A changed width
// moves everything behind it.
const Span kStockSpans[] = {{220, 40, 4},   {224, 44, 16},  {240, 60, 32}, {272, 92, 24},
                            {296, 180, 24}, {320, 204, 24}, {368, 254, 40}};
// The same plan with a code of 16 bytes instead of 24, so the fields behind it start 8 bytes
// earlier, the reference goes to 336 and the last span ends at 366 + 36 = 402.
const Span kOptionSpans[] = {{220, 40, 4},   {224, 44, 16}, {240, 60, 32}, {272, 92, 16}, {288, 260, 24},
                             {312, 284, 24}, {360, 334, 4}, {364, 338, 2}, {366, 340, 36}};

template <size_t N>
int FillCancelRow(char* out, size_t size, const void* row, const KR_ArbAccount* account, const char* orderRef24,
                  int refAt, const Span (&spans)[N]) {
  // Market and shareholder fields come from the cancellable row and are not looked up in the
  // account, so a cancel does not fail for want of a shareholder row, as an order does.
  if (!out || !row || !account || !orderRef24) return -1;
  std::memset(out, 0, size);
  if (account->LoginCount() > 0) std::memcpy(out, account->login.data(), 220);
  for (const Span& sp : spans) std::memcpy(out + sp.to, static_cast<const char*>(row) + sp.from, sp.n);
  std::memcpy(out + refAt, orderRef24, 24);
  return 0;
}

}  // namespace

void KR_AddReSend(std::map<std::string, KR_ArbReSend>& map, const char* cancelRow, int rowSize, size_t codeLen,
                  const __KR_TradeType* type, uint64_t notify, int message, int madeSeconds) {
  // Both kinds of cancel row hold the code at byte 272. It may fill its field without a
  // terminator, hence the bounded length.
  const std::string code(cancelRow + 272, strnlen(cancelRow + 272, codeLen));
  // The first entry of a code stays: a later cancel of the same code changes neither its row and
  // type nor its time, so its age is not reset.
  if (map.count(code)) return;
  KR_ArbReSend e;
  e.cancelRow.assign(cancelRow, cancelRow + rowSize);
  if (type) e.type = *type;
  e.notify = notify;
  e.message = message;
  e.madeSeconds = madeSeconds;
  map.emplace(code, std::move(e));
}

namespace {
// The mark is written only on success, and only its nPackId, so callers zero it first and read it
// only after a result of 1.
int SendRows(const KR_ArbAccount* account, int function, int rowSize, const char* rows, int count,
             __KR_RequestMark* mark, const KR_ArbSendFun& send) {
  if (!account || !rows || count < 1) return 0;
  int64_t packId = 0;
  if (send.Send(*account, function, count, rowSize, rows, packId) <= 0) return 0;
  if (mark) mark->nPackId = packId;
  return 1;
}
}  // namespace

// Function number and row size are chosen together by option, so the rows must have been built for
// the same kind; a wrong flag would cut the buffer at the wrong stride.
int KR_SendCancelRows(const KR_ArbAccount* account, bool option, const char* rows, int count, __KR_RequestMark* mark,
                      const KR_ArbSendFun& send) {
  return option ? SendRows(account, 140201, static_cast<int>(sizeof(CKROptionReqFun0201)), rows, count, mark, send)
                : SendRows(account, 110201, static_cast<int>(sizeof(CKRStockReqFun0201)), rows, count, mark, send);
}

// Follows the same rules for result, mark and row packing as KR_SendCancelRows.
int KR_SendOrderRows(const KR_ArbAccount* account, bool option, const char* rows, int count, __KR_RequestMark* mark,
                     const KR_ArbSendFun& send) {
  return option ? SendRows(account, 140200, static_cast<int>(sizeof(CKROptionReqFun0200)), rows, count, mark, send)
                : SendRows(account, 110200, static_cast<int>(sizeof(CKRStockReqFun0200)), rows, count, mark, send);
}

int KR_FillStockCancelRow(CKRStockReqFun0201* out, const CKRStockAnsFun0304* row, const KR_ArbAccount* account,
                          const char* orderRef24) {
  return FillCancelRow(reinterpret_cast<char*>(out), sizeof(CKRStockReqFun0201), row, account, orderRef24, 344,
                       kStockSpans);
}

int KR_FillOptionCancelRow(CKROptionReqFun0201* out, const CKROptionAnsFun0304* row, const KR_ArbAccount* account,
                           const char* orderRef24) {
  return FillCancelRow(reinterpret_cast<char*>(out), sizeof(CKROptionReqFun0201), row, account, orderRef24, 336,
                       kOptionSpans);
}

int KR_ArbPositionData::CancelStockOrders(int s, const CKRStockAnsFun0304* rows, int n, const __KR_TradeType* type,
                                          int reSend, const KR_ArbSendFun& send, uint64_t notify, int message,
                                          bool* sent) {
  // The spans are plain byte offsets; a changed struct has to stop the build here, or fields would
  // land in the wrong place unnoticed.
  static_assert(sizeof(CKRStockReqFun0201) == 408, "stock cancel row");
  const CancelKind k{false, static_cast<int>(sizeof(CKRStockReqFun0201)), 24};
  return CancelRows(*this, s, rows, n, type, reSend, send, notify, message, sent, k,
                    [](char* out, const CKRStockAnsFun0304* row, const KR_ArbAccount* a, const char* ref) {
                      KR_FillStockCancelRow(reinterpret_cast<CKRStockReqFun0201*>(out), row, a, ref);
                    });
}

int KR_ArbPositionData::CancelOptionOrders(int s, const CKROptionAnsFun0304* rows, int n, const __KR_TradeType* type,
                                           int reSend, const KR_ArbSendFun& send, uint64_t notify, int message,
                                           bool* sent) {
  static_assert(sizeof(CKROptionReqFun0201) == 402, "option cancel row");
  const CancelKind k{true, static_cast<int>(sizeof(CKROptionReqFun0201)), 16};
  return CancelRows(*this, s, rows, n, type, reSend, send, notify, message, sent, k,
                    [](char* out, const CKROptionAnsFun0304* row, const KR_ArbAccount* a, const char* ref) {
                      KR_FillOptionCancelRow(reinterpret_cast<CKROptionReqFun0201*>(out), row, a, ref);
                    });
}

// Joins a side already running or done with a request for the other side: 1 with 2 gives 3, 4 with
// 2 gives 5, 12 with 10 gives 13. A pair not listed gives the request itself, so 3 with 9 is 9.
// Run relies on this: while closing, a result equal to the request means it adds nothing new.
int KR_ArbMergeStatus(int status, int requested) {
  static const int kMerges[][3] = {{1, 2, 3},   {2, 1, 3},   {4, 2, 5},    {6, 1, 7},
                                   {9, 10, 11}, {10, 9, 11}, {12, 10, 13}, {14, 9, 15}};
  for (const auto& m : kMerges)
    if (m[0] == status && m[1] == requested) return m[2];
  return requested;
}

// Returns 0 when orders or cancels were sent, and also when a repeated close was only logged; -1
// when the request is refused or nothing was sent.
int KR_ArbPositionData::Run(int requested, const KR_ArbSendFun& send, uint64_t notify, int message) {
  const int status = head.nStatus;
  // Opening is refused when both sides are already opening (3) or closing has begun (above 8), and
  // everything is refused at 16. Status 4 with request 2 passes, which opens the second side
  // later.
  if (requested < 0 || (status == 3 && requested <= 3) || (status > 8 && requested <= 3) || status == 16) return -1;
  int date = 0, t = 0;
  KR_ArbNow(&date, &t);
  // Only the first run sets the opening date; opening the other side later keeps it.
  if (status == 0) {
    head.nOpenDate = date;
    head.nOpenTime = t / 1000;
    for (int s = 0; s < 2; ++s)
      if (!side[s].legs.empty()) AddLog(s, 1, kOpenStartText, "操作", '0');
  }
  // Likewise the closing date is set when closing starts and kept when the other side follows from
  // 9 or 12.
  if (status <= 8 && requested > 8) {
    head.nCloseDate = date;
    head.nCloseTime = t / 1000;
    for (int s = 0; s < 2; ++s)
      if (!side[s].legs.empty()) AddLog(s, 1, kCloseStartText, "操作", '0');
  } else if (status > 8 && requested > 8 && KR_ArbMergeStatus(status, requested) == requested) {
    // Closing again. A request that starts closing the side not yet started (9 or 12 with 10, 10 or 14
    // with 9) goes on and merges; without that, statuses 12 and 14 could never be closed.
    for (int s = 0; s < 2; ++s)
      if (!side[s].legs.empty()) AddLog(s, 1, "已经进行平仓操作，不需要在进行平仓", "操作", '1');
    return 0;
  }
  // Closing before the opening is complete works on what has been filled so far. Both sides get a
  // target, also the one not requested; SendSideOrders works it out again for the side it sends.
  if (status < 8 && requested > 8) {
    for (int s = 0; s < 2; ++s) {
      const bool round = !side[s].IsOption() && side[s].close.nTradeKind != 1 && side[s].close.nTradeKind != 5;
      for (auto& leg : side[s].legs)
        if (leg.nOpenFilled > 0) leg.nCloseTarget = round ? (leg.nOpenFilled + 50) / 100 * 100 : leg.nOpenFilled;
    }
  }
  int sent = 0;
  switch (requested) {
    case 1:
    case 2:
    case 3:
      // Side 0 goes for 1 and 3, side 1 for 2 and 3. An empty side 1 is not called, as
      // SendSideOrders would log that it has no data.
      if (requested != 2) sent += SendSideOrders(0, 0, send);
      if (requested != 1 && !side[1].legs.empty()) sent += SendSideOrders(1, 0, send);
      break;
    case 9:
    case 10:
    case 11:
      // The kept cancellable orders of both sides are cancelled first, whichever side is closed,
      // so that opening orders do not go on filling while the closing ones run.
      if (status < 8) {
        for (int s = 0; s < 2; ++s) {
          bool made = false;
          KR_ArbSide& d = side[s];
          if (d.IsOption()) {
            // A copy, so the rows handed over stay valid whatever happens to the kept list during
            // the cancel.
            const std::vector<CKROptionAnsFun0304> rows = d.optCancellables;
            if (!rows.empty())
              CancelOptionOrders(s, rows.data(), static_cast<int>(rows.size()), nullptr, 0, send, notify, message,
                                 &made);
          } else {
            const std::vector<CKRStockAnsFun0304> rows = d.stockCancellables;
            if (!rows.empty())
              CancelStockOrders(s, rows.data(), static_cast<int>(rows.size()), nullptr, 0, send, notify, message,
                                &made);
          }
          // A cancel counts like a side's orders: if only cancels are sent, the status still moves
          // on to closing.
          sent += made ? 1 : 0;
        }
      }
      if (requested != 10) sent += SendSideOrders(0, 1, send);
      if (requested != 9 && !side[1].legs.empty()) sent += SendSideOrders(1, 1, send);
      break;
    default:
      break;
  }
  if (sent == 0) {
    char text[160];
    std::snprintf(text, sizeof text, "没有发送任何委托或撤单,状态保持为%d", status);
    AddLog(0, 0, text, "操作", '1');
    return -1;
  }
  // Written last and only after something was sent, so a run that sent nothing can be repeated
  // from the same status.
  head.nStatus = KR_ArbMergeStatus(status, requested);
  return 0;
}
