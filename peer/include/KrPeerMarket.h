// Test controls of the peer's market-data center: a log of the requests of each function number, muted
// functions (requests taken and logged, never answered), scripted answers for the next request of a
// function, rows pushed to every market client under no request, and renewed code lists.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "FeedRows.h"
#include "KrHeads.h"
#include "KrPeerPricing.h"
#include "KrTestPeer.h"

// One logged market request: its frame head and the bytes behind it.
struct KR_PeerMarketRequest {
  KR_struMarketFrameHead head;
  __int64 packId;
  __int64 connId;
  int bodyLen;
  char body[256];  // the first bytes of the rows
};

// A scripted answer: parts sent one after another under the request's pack id, each with up to three
// item groups of count rows of size bytes (row r of group g filled with the byte 'A' + (r + g) % 26,
// its first int the row's number across all parts).
struct KR_PeerMarketScript {
  int parts;
  int groups;
  int counts[3];
  int sizes[3];
  int result;
  char text[128];
};

extern "C" {
// Requests of funNo logged since the last reset (every function when funNo is 0).
PEERCORE_API int KR_PeerMarketRequestCount(int funNo);
// Waits at most ms until at least n requests of funNo have been logged. TRUE when they have.
PEERCORE_API BOOL KR_PeerWaitMarketRequests(int funNo, int n, int ms);
// Copies the index-th logged request of funNo. 0; -1 when there is none.
PEERCORE_API int KR_PeerGetMarketRequest(int funNo, int index, KR_PeerMarketRequest* out);
// Forgets the log, the mutes and the scripts.
PEERCORE_API void KR_PeerResetMarketControls();
// Mutes (on != 0) or unmutes a function.
PEERCORE_API void KR_PeerMuteMarket(int funNo, int on);
// Answers the next request of funNo with the script instead of the peer's own answer.
PEERCORE_API void KR_PeerScriptMarket(int funNo, const KR_PeerMarketScript* script);
// Sends rows of funNo (count rows of size bytes, one group) to every market client under pack id 0.
// The number of clients reached.
PEERCORE_API int KR_PeerPushMarketRows(int funNo, const char* rows, int count, int size);
// Renews the code lists of the running peer: from now on the first row of every list (1010 to 1012)
// carries a new name ("name#n"). n, the number of renewals since the peer started; -1 without a peer.
PEERCORE_API int KR_PeerRenewMarketCodes();
// Sets an option's status characters 213-216 of the basic information (suspended '1', within 10 days of
// expiry '1', adjusted '1', listing 'A' or 'D'; status: 4 characters) and its exercise, delivery and expiry
// dates (0 keeps a date), then renews the code lists as KR_PeerRenewMarketCodes does, so a client's next
// option generation (started by a reset notice, KR_PeerPushMarketRows of 3002 for market 6) fetches the basic
// information anew. The renewal number; -1 without a peer, for an unknown option or a status shorter than 4.
PEERCORE_API int KR_PeerSetOptionStatus(const char* contract, const char* status, int exerciseDate, int deliveryDate,
                                        int expireDate);
// Push modes of the moving market: alone != 0 sends each contract's rows in a frame of its own; stamp != 0
// writes the step number into the option price rows (1104, the int at 204) for measurements. The option
// price rows carry the upper and lower limits at 208 and 212.
PEERCORE_API void KR_PeerSetPushMode(int alone, int stamp);
// Leaves a code's rows out of every price answer and push (on != 0) or sends them again from the next push (0),
// so a client gets answers that hold only some of the codes it asked for. A null code releases every code. Kept for
// the process: a test that withholds releases.
PEERCORE_API void KR_PeerWithholdQuote(const char* code, int on);
// Sets an option's price limits and previous settlement price (1/10000 yuan; a settlement of 0 keeps the
// contract's own): the last price stays within the new limits, the basic information (1032) and the price
// rows carry them, and the code lists are renewed as KR_PeerSetOptionStatus does, so a client's next option
// generation fetches the basic information anew. The renewal number; -1 without a peer, for an unknown
// option or limits that are not upper >= lower > 0.
PEERCORE_API int KR_PeerSetOptionLimits(const char* contract, long long upper, long long lower, long long prevSettle);
// The option market's phase in the option price rows (1104/1109, status bytes 0 and 1 at 188): the phase
// character and the Shenzhen suspension flag ('1' suspended all day). 'T' and '0' at start; kept for the
// process (tests that change it set it back) and carried by the next answers and pushes.
PEERCORE_API void KR_PeerSetOptionPhase(char phase, char suspended);
// Standing price, indicator and ranking requests kept (of funNo; every function for 0).
PEERCORE_API int KR_PeerStandingCount(int funNo);
// The pricing kernel's inputs from which the indicator rows (1105) of an option (its code, the contract
// number) are made now: tests take their expected values from the kernel with them. TRUE for an option of
// the running peer.
PEERCORE_API BOOL KR_PeerIndicatorInputs(const char* code, krkernel::KrPeerOptionInputs* out);
// Steps of the market since the process started (the session clock: 09:30:00.000 plus 500 ms a step).
PEERCORE_API long long KR_PeerSessionSteps();
// Holds (on != 0) the answers of funNo: requests are logged and answered only when released, in their
// order, so a test fixes a round trip on its own clock. Off sends nothing: release first.
PEERCORE_API void KR_PeerHoldMarket(int funNo, int on);
// Answers the held requests of funNo now. The number answered.
PEERCORE_API int KR_PeerReleaseMarket(int funNo);
// The day's ticks of a contract number in the peer's history: their number, and the time of the last
// (0 without one).
PEERCORE_API int KR_PeerTickCount(int contractNo);
PEERCORE_API int KR_PeerLastTickTime(int contractNo);
// Publishes a new ETF list: the version (1030) grows by one and every ETF's cash figures and basket
// quantities change. shape: KR_PEER_ETF_WHOLE, or a malformed list for tests (the last ETF's record counts
// two basket rows more than are sent; or no basket rows at all). The new version. Forgotten with the
// market controls' reset.
enum { KR_PEER_ETF_WHOLE = 0, KR_PEER_ETF_COUNT_PAST_ROWS = 1, KR_PEER_ETF_NO_BASKETS = 2 };
PEERCORE_API int KR_PeerPublishEtfList(int shape);
// Loads another ETF basket file into the running peer (KR_PeerConfig::etfBasketFile) and publishes its list as
// a new version; the ETFs and constituents the market lacks join it and the code lists are renewed. A null
// or empty path goes back to the list built from the model. The new version; -1 without a peer, -2 when the
// file cannot be read, -3 when it is refused (the list served stays; KR_PeerEtfBasketNote says why).
PEERCORE_API int KR_PeerLoadEtfBaskets(const char* path);
// What the last basket file loaded or refused left to say (GBK, copied within size), and the number of ETFs of
// the file list served now (0: the built-in list; -1 without a peer).
PEERCORE_API int KR_PeerEtfBasketNote(char* text, int size);
// The path of a data file the build puts beside the peer (its "peerdata" folder): the basket files of the
// tests, "Etf14Baskets.txt" (fourteen ETFs of both markets). name keeps letters, digits, '_', '-' and '.'
// (no ".."). The path's length; -1 for a refused name or a buffer too small.
PEERCORE_API int KR_PeerDataFile(const char* name, char* path, int size);
// Operation files of the market-data center (type 1 plate workbook, 2 baskets, 3 positions, 4 fees), made
// on the first request of 3100 to 3102 at version 1 and forgotten with the market controls' reset.
// Publishes a new version of a type (shape 0 whole; 1 broken: a workbook that is no workbook, a basket or
// position file whose counts reach past its size) and answers every standing 3100 request that names the
// type again. The new version; -1 before the first request or for an unknown type.
PEERCORE_API long long KR_PeerPublishOperationFile(int type, int shape);
PEERCORE_API long long KR_PeerOperationVersion(int type);
// Uploads (3102) answered with this row result and nothing stored; 0 stores them again.
PEERCORE_API void KR_PeerFailOperationUploads(int result);
// The same after the next `stored` uploads are stored as usual.
PEERCORE_API void KR_PeerFailOperationUploadsAfter(int stored, int result);
// The files a type holds: their number, and one file's name and bytes (its size; -1 when there is none).
PEERCORE_API int KR_PeerOperationFileCount(int type);
PEERCORE_API int KR_PeerGetOperationFile(int type, int index, char* name, int nameSize, char* buf, int size);
// The plate workbook's rows (sheet 1: plate code and name; sheet 2: plate code, market text, code, name),
// GBK texts, without the title row. Their number.
struct KR_PeerPlateRow {
  char cells[4][72];
};
PEERCORE_API int KR_PeerPlateRows(int sheet, KR_PeerPlateRow* rows, int max);
}
