// What the peer's separate server behaviours use of its core.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "FeedRows.h"

// Sends one market answer on a client connection (head fields filled but the pack id and the date).
void KR_PeerSendMarket(__int64 connId, __int64 packId, KR_struMarketAnsFrameHead& head, const char* rows);
// Sends a market answer of one group: count rows of size bytes each (none: the head alone).
void KR_PeerSendMarketRows(__int64 connId, __int64 packId, int funNo, const void* rows, int count, int size);
// The client connections of the running peer.
std::vector<__int64> KR_PeerClients();
// Called for every decoded market request before the peer's own answer; true when it was handled
// (answered by a script, muted, or held: then later, the answer to make, is kept for the release).
bool KR_PeerMarketControl(__int64 connId, __int64 packId, const char* frame, int len,
                          const std::function<void()>* later = nullptr);
// The ETF list back to its first version (with the market controls' reset).
void PeerResetEtfList();
// The operation files back to their first versions (with the market controls' reset).
void PeerResetOperationFiles();

namespace krkernel {
struct KrPeerOptionInputs;
}
struct KR_PeerCore;
// The pricing kernel's inputs of an option (its code) at the market's prices now. False for any other code.
bool PeerIndicatorInputs(KR_PeerCore& c, const char* code, krkernel::KrPeerOptionInputs* out);
// Logs a decoded trade request (KrPeerTrade.h) before it is served.
void PeerLogTradeRequest(__int64 connId, int service, int funNo, int count, int size, const char* rows);

struct PeerAccount;
struct PeerOrder;
struct KRMD_struETFInfo;
struct KRMD_struETFBasket;
// The ETF of the list now served (1031) whose creation/redemption code is code: its record and basket
// rows. False when no ETF has that code. The broker's lock may be held.
bool PeerEtfOfCreationCode(KR_PeerCore& c, const std::string& code, KRMD_struETFInfo& record,
                           std::vector<KRMD_struETFBasket>& rows);
class PeerBroker;
// Reads a basket file (PeerBasketFile) into the broker, its lock held: the ETFs and constituents the market
// lacks join it and the file's list is served from now on. 0; -2 when the file cannot be read, -3 when it is
// refused: the list served stays as it was and etfFileNote and the peer's error output say why.
int PeerLoadEtfBasketFile(PeerBroker& b, const char* path);
// Moves the ETF list's version (1030) by one, its shape kept. The new version.
int PeerNextEtfVersion();
// Creation (business types 3, 5) or redemption (4, 6) of an ordinary account, the broker's lock held:
// 0 with the order appended as done, or the refusal text (the order kept as a rejection).
const char* PeerPlaceCreateRedeem(KR_PeerCore& c, PeerAccount& acc, PeerOrder& o);
