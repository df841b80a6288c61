/*
 * Runs SocketLink clients and servers against each other over loopback in one process, and against
 * plain sockets that write bytes by hand. The receive and status callbacks run on the links'
 * reader threads and store what they see in two shared recorders, g_client and g_server. The test
 * thread sends, closes or reconnects, then waits on a recorder until the expected packets or
 * statuses are there. Before each test the fixture clears both recorders, fixes the clock and
 * starts a server on a free port; Connect brings up a client and returns once both sides know it.
 */
#include <gtest/gtest.h>

#include "KrAfxCore.h"
#include "SockFrame.h"
#include "SocketLink.h"
#include "ToolBox.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Status {
    __int64 conn;
    int status;
    int error;
    DWORD thread;  // the thread that reported it: the connection's reader
};

// One received packet with its own copy of the body. The field order matters: the tests build
// expected packets with brace lists, with compressed before encrypted.
struct Packet {
    __int64 conn;
    std::string data;
    int service;
    __int64 packId;
    int compressed, encrypted, keyDate, rawSize;
};

// What one side's callbacks saw.
// Recursive, so that wait predicates may use the helpers below.
struct Recorder {
    std::recursive_mutex mx;
    // The _any variant is needed because std::condition_variable works only with a std::mutex, not
    // with a recursive one.
    std::condition_variable_any cv;
    std::vector<Status> statuses;
    std::vector<Packet> packets;
    // Switched off by the test whose hook checks the requests itself, so that the server side does
    // not pile up bodies.
    bool keepPackets = true;
    std::function<void(const Packet&)> onPacket;  // runs on the reader thread, outside the lock

    // Also drops the hook, which may hold references to the locals of the test that set it.
    void Clear() {
        std::lock_guard<std::recursive_mutex> lock(mx);
        statuses.clear();
        packets.clear();
        keepPackets = true;
        onPacket = nullptr;
    }
    // The predicate runs with the lock held and may lock again through StatusesOf or CountStatus.
    // Don't call this while already holding mx: the wait gives up one level of the lock only, so
    // the callbacks could never get in. At the time-out the result is what the predicate says at
    // that moment.
    bool Wait(const std::function<bool()>& ready, int ms = 10000) {
        std::unique_lock<std::recursive_mutex> lock(mx);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }
    // Returns a copy in the order of reporting, so a test can compare the whole history of a
    // connection with one list.
    std::vector<int> StatusesOf(__int64 conn) {
        std::lock_guard<std::recursive_mutex> lock(mx);
        std::vector<int> out;
        for (const Status& s : statuses)
            if (s.conn == conn) out.push_back(s.status);
        return out;
    }
    size_t CountStatus(__int64 conn, int status) {
        std::vector<int> all = StatusesOf(conn);
        return static_cast<size_t>(std::count(all.begin(), all.end(), status));
    }
};

Recorder g_client, g_server;

void Record(Recorder& r, __int64 conn, char* data, int len, int service, __int64 packId, int compressed,
            int encrypted, int keyDate, int rawSize) {
    // Built with an explicit length, because bodies may contain zero bytes.
    Packet p{conn, std::string(data, static_cast<size_t>(len)), service, packId, compressed, encrypted, keyDate,
             rawSize};
    std::function<void(const Packet&)> hook;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mx);
        hook = r.onPacket;
    }
    // The hook is copied under the lock but runs outside it, so it can send an answer without
    // blocking the test thread or the other callbacks. The packet is stored after the hook has
    // returned, so a test that sees a packet in the list knows its hook is done.
    if (hook) hook(p);
    {
        std::lock_guard<std::recursive_mutex> lock(r.mx);
        if (r.keepPackets) r.packets.push_back(std::move(p));
    }
    r.cv.notify_all();
}

int ClientRecv(__int64 conn, char* data, int len, int service, __int64 packId, int c, int e, int d, int raw) {
    Record(g_client, conn, data, len, service, packId, c, e, d, raw);
    return 0;
}
int ServerRecv(__int64 conn, char* data, int len, int service, __int64 packId, int c, int e, int d, int raw) {
    Record(g_server, conn, data, len, service, packId, c, e, d, raw);
    return 0;
}
int RecordStatus(Recorder& r, _IOCP_CONNECT_STATUS* st, __int64 conn) {
    {
        std::lock_guard<std::recursive_mutex> lock(r.mx);
        // The thread id is kept because ReaderThread later uses it to open the thread that
        // reported a connection as ready.
        r.statuses.push_back({conn, st->status, st->errorCode, GetCurrentThreadId()});
    }
    r.cv.notify_all();
    return 0;
}
int ClientStatus(_IOCP_CONNECT_STATUS* st, __int64 conn) { return RecordStatus(g_client, st, conn); }
int ServerStatus(_IOCP_CONNECT_STATUS* st, __int64 conn) { return RecordStatus(g_server, st, conn); }

// Compares field by field with EXPECT, so one failure shows every field that differs.
void ExpectPacket(const Packet& expected, const Packet& p) {
    EXPECT_EQ(expected.conn, p.conn);
    EXPECT_EQ(expected.data, p.data);
    EXPECT_EQ(expected.service, p.service);
    EXPECT_EQ(expected.packId, p.packId);
    EXPECT_EQ(expected.compressed, p.compressed);
    EXPECT_EQ(expected.encrypted, p.encrypted);
    EXPECT_EQ(expected.keyDate, p.keyDate);
    EXPECT_EQ(expected.rawSize, p.rawSize);
}

// The time that FixedClock hands out. It is written in SetUp before the server starts and then
// left alone, since other threads may read it.
SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) { *now = g_now; }

// Gives each test its own server on a port the system picks, and a clock that stands still, so
// that key dates can be predicted.
class SocketLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_client.Clear();
        g_server.Clear();
        g_now = SYSTEMTIME{};
        // This date is where the key date 20261212 comes from that the tests expect on packets
        // sent without one of their own.
        g_now.wYear = 2026;
        g_now.wMonth = 12;
        g_now.wDay = 12;
        g_now.wHour = 9;
        g_now.wMinute = 30;
        previousClock_ = KRComBaseTool_SetClockHook(FixedClock);
        server_.KR_SrvSetRecvDataCallBackFun(ServerRecv);
        server_.KR_SrvSetConnectStataCallBackFun(ServerStatus);
        CString text;
        port_ = server_.StartServer(text, "127.0.0.1", 0);
        ASSERT_GT(port_, 0) << static_cast<const char*>(text);
    }
    void TearDown() override {
        // The server stops before the old clock returns, so the fixed clock stays in place for as
        // long as the server runs.
        server_.StopServer();
        KRComBaseTool_SetClockHook(previousClock_);
    }

    // A client connected to the server, with the server's id for it.
    __int64 Connect(CKR_CltReqDataProcessIOCP& client) {
        // The callbacks are set before connecting; set afterwards, the first statuses could be
        // missed.
        client.KR_CltSetRecvDataCallBackFun(ClientRecv);
        client.KR_CltSetConnectStataCallBackFun(ClientStatus);
        // Taken before connecting, because the wait below looks for a change of this count. That
        // works for the first client (0 to 1) as well as for the fifth (4 to 5).
        const int before = server_.GetClientCount();
        CString text;
        EXPECT_EQ(0, client.ConnectServer(text, "127.0.0.1", port_, "", 0, 32)) << static_cast<const char*>(text);
        const __int64 id = client.OnGetOnlysigns();
        EXPECT_TRUE(g_client.Wait([&] {
            for (const Status& s : g_client.statuses)
                if (s.conn == id && s.status == KR_LINK_READY) return true;
            return false;
        }));
        // The server holds a client before its side reports the link ready.
        EXPECT_TRUE(g_server.Wait([&] { return server_.GetClientCount() != before; })) << "the server holds the client";
        return id;
    }

    // The server's connection id of the last client that became ready.
    __int64 LastServerConn() {
        std::lock_guard<std::recursive_mutex> lock(g_server.mx);
        // Searches from the newest status backwards, so after a reconnect it finds the new
        // connection. With no ready status the result is 0, which lets tests wait for a value
        // other than 0.
        for (auto it = g_server.statuses.rbegin(); it != g_server.statuses.rend(); ++it)
            if (it->status == KR_LINK_READY) return it->conn;
        return 0;
    }

    CKR_SrvReqDataProcessIOCP server_;
    int port_ = 0;
    KR_ClockHookFun previousClock_ = nullptr;
};

// Follows one connection from its first status through a request, its answer and a push from the
// server, checking every field the callbacks receive.
TEST_F(SocketLinkTest, StatusSequenceAndOneRoundTrip) {
    CKR_CltReqDataProcessIOCP client;
    const __int64 id = Connect(client);
    ASSERT_GT(id, 0);
    EXPECT_EQ((std::vector<int>{KR_LINK_CONNECTED, KR_LINK_READY}), g_client.StatusesOf(id));
    // Connect waits only until the server holds the client, which can be before its ready status
    // is recorded, so both statuses are awaited here.
    ASSERT_TRUE(g_server.Wait([&] { return !g_server.statuses.empty() && g_server.statuses.size() >= 2; }));
    const __int64 serverConn = LastServerConn();
    ASSERT_GT(serverConn, 0);
    EXPECT_NE(id, serverConn);
    EXPECT_EQ((std::vector<int>{KR_LINK_CONNECTED, KR_LINK_READY}), g_server.StatusesOf(serverConn));

    // Request: the key date is today's by the clock.
    const char request[] = "request body with a \0 inside";
    // sizeof sends 29 bytes, including the zero inside and the one at the end, so treating the
    // body as a C string would lose data. The raw size 77 is independent of the length and has to
    // arrive unchanged. The flags 1, 0 are encrypted, then compressed; the callback reports them
    // in the opposite order.
    const __int64 packId = client.OnSendData_Ext(request, sizeof request, 77, 1, 0, 2000000);
    ASSERT_GT(packId, 0);
    ASSERT_TRUE(g_server.Wait([&] { return g_server.packets.size() == 1; }));
    ExpectPacket({serverConn, std::string(request, sizeof request), 2000000, packId, 0, 1, 20261212, 77},
                 g_server.packets[0]);

    // Answer under the request's pack id, with the key date it was built with.
    const char answer[] = "answer";
    // The explicit key date is one day before the clock's, which shows that a given date wins over
    // today's. The compressed flag is only carried along: the six bytes arrive as they were sent.
    EXPECT_EQ(packId, server_.OnSendData_To(serverConn, answer, 6, 1234, 0, 1, 1000000, packId, 20261211));
    ASSERT_TRUE(g_client.Wait([&] { return g_client.packets.size() == 1; }));
    ExpectPacket({id, "answer", 1000000, packId, 1, 0, 20261211, 1234}, g_client.packets[0]);
    // A server push without a request gets a fresh pack id.
    const __int64 pushId = server_.OnSendData_To(serverConn, "push", 4, 4, 0, 0, 1000000, 0);
    // Asks for more than a positive id: the server's fresh id must lie above the one the client
    // got earlier.
    EXPECT_GT(pushId, packId);
    ASSERT_TRUE(g_client.Wait([&] { return g_client.packets.size() == 2; }));
    EXPECT_EQ(pushId, g_client.packets[1].packId);
    EXPECT_EQ(20261212, g_client.packets[1].keyDate);
}

// Makes a body that sender and receiver can both compute from thread and seq, so nothing has to be
// stored for the comparison. The first 8 bytes hold the two numbers, and the smallest size is 8,
// so they always fit. Every 50th body is large: seq 50 gives 65586 bytes, while seq 1 gives 8 + 37
// = 45.
std::string Body(int thread, int seq) {
    size_t size = seq % 50 == 0 ? 65536 + static_cast<size_t>(seq) : 8 + static_cast<size_t>(seq * 37 % 900);
    std::string body(size, '\0');
    std::memcpy(&body[0], &thread, 4);
    std::memcpy(&body[4], &seq, 4);
    for (size_t i = 8; i < size; ++i) body[i] = static_cast<char>(thread * 7 + seq * 13 + i);
    return body;
}

// Four threads send 400 packets each through one client while the server echoes them, so sends mix
// on the same link. Order is required within each thread, not between threads.
TEST_F(SocketLinkTest, ManyPacketsBothDirectionsWithoutLossOrReordering) {
    CKR_CltReqDataProcessIOCP client;
    const __int64 id = Connect(client);
    const int threads = 4, perThread = 400;

    // The server checks each request and echoes it under its pack id.
    std::mutex checkMx;
    std::vector<int> nextSeq(threads, 0);
    int badRequests = 0;
    CKR_SrvReqDataProcessIOCP* server = &server_;
    {
        // The server's reader thread is already running, so the hook is put in place under the
        // recorder's lock.
        std::lock_guard<std::recursive_mutex> lock(g_server.mx);
        g_server.keepPackets = false;
        g_server.onPacket = [&, server](const Packet& p) {
            int t = -1, seq = -1;
            std::memcpy(&t, p.data.data(), 4);
            std::memcpy(&seq, p.data.data() + 4, 4);
            {
                std::lock_guard<std::mutex> lock(checkMx);
                // nextSeq moves on only for a good packet, so after a lost or reordered one the
                // following packets of that thread count as bad too.
                if (t < 0 || t >= threads || seq != nextSeq[t] || p.data != Body(t, seq) ||
                    p.rawSize != static_cast<int>(p.data.size()) || p.service != 1000000 + t)
                    ++badRequests;
                else
                    ++nextSeq[t];
            }
            // Bad requests are echoed as well, so the client still gets its full number of answers
            // and the failure shows in badRequests rather than as a time-out.
            server->OnSendData_To(p.conn, p.data.data(), static_cast<int>(p.data.size()), p.rawSize, 0, 0, p.service,
                                  p.packId);
        };
    }
    std::mutex idsMx;
    std::vector<__int64> sentIds;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int seq = 0; seq < perThread; ++seq) {
                std::string body = Body(t, seq);
                __int64 pid = client.OnSendData_Ext(body.data(), static_cast<int>(body.size()),
                                                    static_cast<int>(body.size()), 0, 0, 1000000 + t);
                // Covers only the list of ids. The send above stays outside the lock, so the four
                // threads really do compete for the link.
                std::lock_guard<std::mutex> lock(idsMx);
                sentIds.push_back(pid);
            }
        });
    for (auto& th : pool) th.join();

    ASSERT_TRUE(g_client.Wait([&] { return g_client.packets.size() == threads * perThread; }, 60000))
        << g_client.packets.size();
    std::set<__int64> unique(sentIds.begin(), sentIds.end());
    EXPECT_EQ(static_cast<size_t>(threads * perThread), unique.size());
    // The set is sorted, so checking its smallest id checks them all; a refused send would have
    // put 0 or -1 there.
    EXPECT_GT(*unique.begin(), 0);

    std::vector<int> echoed(threads, 0);
    std::set<__int64> answered;
    for (const Packet& p : g_client.packets) {
        int t, seq;
        std::memcpy(&t, p.data.data(), 4);
        std::memcpy(&seq, p.data.data() + 4, 4);
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(echoed[t], seq) << "thread " << t;
        // Set from the packet itself rather than counted up, so one gap is reported once and not
        // for every later packet.
        echoed[t] = seq + 1;
        EXPECT_EQ(Body(t, seq), p.data);
        EXPECT_EQ(id, p.conn);
        answered.insert(p.packId);
    }
    // Each answer must carry the id of a request, and each request must have been answered.
    EXPECT_EQ(unique, answered);
    std::lock_guard<std::mutex> lock(checkMx);
    EXPECT_EQ(0, badRequests);
    EXPECT_EQ(std::vector<int>(threads, perThread), nextSeq);
}

// A plain listening socket on a free loopback port.
SOCKET RawListener(int* port) {
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(ls, 4);
    int len = sizeof a;
    // Replaces the 0 that was bound with the port the system chose.
    getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return ls;
}

// Reads until the other end closes; false on time-out.
bool WaitForClose(SOCKET s) {
    // Winsock takes this time-out as a DWORD in milliseconds, so a link that stays open fails the
    // test after 10 seconds without data instead of hanging it.
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buf[256];
    for (;;) {
        int n = recv(s, buf, sizeof buf, 0);
        if (n == 0) return true;
        // Any error other than the time-out, such as a reset by the other end, counts as closed.
        if (n < 0) return WSAGetLastError() != WSAETIMEDOUT;
    }
}

// Feeds each side a head it must refuse and checks that the link is closed, the loss is reported
// once and nothing is delivered.
TEST_F(SocketLinkTest, BadHeadClosesTheLinkAndReportsLost) {
    // Client side: a server that answers with a head of another format.
    int rawPort = 0;
    SOCKET ls = RawListener(&rawPort);
    CKR_CltReqDataProcessIOCP client;
    client.KR_CltSetRecvDataCallBackFun(ClientRecv);
    client.KR_CltSetConnectStataCallBackFun(ClientStatus);
    CString text;
    ASSERT_EQ(0, client.ConnectServer(text, "127.0.0.1", rawPort));
    // Accepting after ConnectServer works on one thread because the system completes the
    // connection from the listen queue.
    SOCKET peer = accept(ls, nullptr, nullptr);
    ASSERT_NE(INVALID_SOCKET, peer);
    // 40 bytes are more than one 32-byte head, so the reader has a full head to judge and does not
    // wait for more.
    char garbage[40];
    std::memset(garbage, 0x5A, sizeof garbage);
    send(peer, garbage, sizeof garbage, 0);
    const __int64 id = client.OnGetOnlysigns();
    ASSERT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_LOST) == 1; }));
    EXPECT_EQ((std::vector<int>{KR_LINK_CONNECTED, KR_LINK_READY, KR_LINK_LOST}), g_client.StatusesOf(id));
    // -1 marks a stream that broke the format. It must be the last status, as nothing follows a
    // loss without a reconnect.
    EXPECT_EQ(-1, g_client.statuses.back().error);
    EXPECT_TRUE(WaitForClose(peer));
    EXPECT_TRUE(g_client.packets.empty());
    EXPECT_EQ(0, client.OnSendData_Ext("x", 1, 1, 0, 0, 1000000));  // the link is gone
    closesocket(peer);
    closesocket(ls);

    // Server side: a client whose first head declares a body over the bound.
    SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<u_short>(port_));
    ASSERT_EQ(0, connect(raw, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_TRUE(g_server.Wait([&] { return g_server.statuses.size() >= 2; }));
    const __int64 serverConn = LastServerConn();
    // Marker and version are right and the other fields are zero, so only the length can be the
    // reason for refusal. Byte 31 is the top byte of the body length: 0x7F000000 is 2130706432.
    unsigned char head[32] = {'K', 'R', 'S', 'P', 1, 0, 0, 0};
    head[31] = 0x7F;  // 2 GiB body
    send(raw, reinterpret_cast<char*>(head), sizeof head, 0);
    ASSERT_TRUE(g_server.Wait([&] { return g_server.CountStatus(serverConn, KR_LINK_LOST) == 1; }));
    EXPECT_TRUE(WaitForClose(raw));
    closesocket(raw);
    // The server lets the connection go just after it reports the loss, with no event of its own: asked
    // every 10 ms, at most 2 s.
    for (int i = 0; i < 200 && server_.GetClientCount() != 0; ++i) Sleep(10);
    EXPECT_EQ(0, server_.GetClientCount());
}

// Takes one client through a loss, a successful reconnect and a failed one. The recorder is not
// cleared in between, so the counts below include the earlier statuses.
TEST_F(SocketLinkTest, LostThenReconnectedThenFailed) {
    CKR_CltReqDataProcessIOCP client;
    const __int64 id = Connect(client);
    ASSERT_TRUE(g_server.Wait([&] { return g_server.statuses.size() >= 2; }));

    // The server drops the client: the client sees the link lost.
    ASSERT_EQ(0, server_.CloseClient(LastServerConn()));
    ASSERT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_LOST) == 1; }));
    EXPECT_EQ(0, client.OnSendData_Ext("x", 1, 1, 0, 0, 1000000));

    // Reconnect: same connection id, connected then ready, and packets flow.
    CString text;
    EXPECT_EQ(0, client.OnReconnect(text));
    // The first ready status is still in the list, so the reconnect is complete only when there
    // are two.
    ASSERT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_READY) == 2; }));
    EXPECT_EQ((std::vector<int>{KR_LINK_CONNECTED, KR_LINK_READY, KR_LINK_LOST, KR_LINK_CONNECTED, KR_LINK_READY}),
              g_client.StatusesOf(id));
    EXPECT_EQ(id, client.OnGetOnlysigns());
    // Without this wait LastServerConn could still return the old connection, because the server
    // reports on its own thread.
    ASSERT_TRUE(g_server.Wait([&] {
        return std::count_if(g_server.statuses.begin(), g_server.statuses.end(),
                             [](const Status& s) { return s.status == KR_LINK_READY; }) == 2;
    }));
    const __int64 again = LastServerConn();
    EXPECT_GT(client.OnSendData_Ext("after", 5, 5, 0, 0, 1000000), 0);
    ASSERT_TRUE(g_server.Wait([&] { return g_server.packets.size() == 1; }));
    EXPECT_EQ(again, g_server.packets[0].conn);
    EXPECT_EQ("after", g_server.packets[0].data);

    // Nobody listens any more: the reconnect is under way, then reported failed.
    server_.StopServer();
    ASSERT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_LOST) == 2; }));
    // 0 means only that the attempt has begun; its outcome arrives later as a status.
    EXPECT_EQ(0, client.OnReconnect(text));
    ASSERT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_FAILED) == 1; }));
    EXPECT_NE(0, g_client.statuses.back().error);
}

// Goes through the calls that must fail and pins their results: a negative value for a refused
// call, 0 for a send without a link, and a text where a connection could not be made.
TEST_F(SocketLinkTest, FailuresAreResults) {
    CKR_CltReqDataProcessIOCP client;
    client.KR_CltSetConnectStataCallBackFun(ClientStatus);
    CString text;
    const __int64 id = client.OnGetOnlysigns();
    EXPECT_GT(id, 0);
    EXPECT_LT(client.OnReconnect(text), 0);  // never connected
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_EQ(0, client.OnSendData_Ext("x", 1, 1, 0, 0, 1000000));  // not connected

    struct {
        const char* address;
        int port;
    } bad[] = {{nullptr, port_}, {"", port_}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    // A null address, an empty one, port 0, and 70000, which is above the highest port 65535. The
    // text is emptied each time, so that a message from an earlier case cannot satisfy the check.
    for (const auto& b : bad) {
        text.Empty();
        EXPECT_EQ(-1, client.ConnectServer(text, b.address, b.port)) << b.port;
        EXPECT_FALSE(text.IsEmpty());
    }
    // A port nobody listens on fails at once, with no status.
    int closedPort = 0;
    // Opening a listener and closing it again yields a port number that was free a moment ago.
    SOCKET ls = RawListener(&closedPort);
    closesocket(ls);
    text.Empty();
    EXPECT_LT(client.ConnectServer(text, "127.0.0.1", closedPort), 0);
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_TRUE(g_client.StatusesOf(id).empty());

    // The same object must still be able to connect after all these failures.
    Connect(client);
    struct {
        const char* buf;
        int len, raw;
    } badSends[] = {{nullptr, 4, 4}, {"abcd", 0, 4}, {"abcd", -1, 4}, {"abcd", 4, -1}};
    // The link is up here, so -1 comes from the arguments: no buffer, a length of 0 or below, or a
    // negative raw size.
    for (const auto& b : badSends) EXPECT_EQ(-1, client.OnSendData_Ext(b.buf, b.len, b.raw, 0, 0, 1000000));

    // DelIOCP closes without a status; the object then has no id.
    EXPECT_EQ(0, DelIOCP(id));
    EXPECT_EQ(0, client.OnGetOnlysigns());
    EXPECT_EQ(0, client.OnSendData_Ext("x", 1, 1, 0, 0, 1000000));
    EXPECT_LT(client.OnReconnect(text), 0);
    // The id was used up by the first call, so deleting it again is an error and not a second
    // success.
    EXPECT_EQ(-1, DelIOCP(id));
    Sleep(300);  // time for a status, which must not come
    EXPECT_EQ(0u, g_client.CountStatus(id, KR_LINK_LOST));
    // An unknown connection id is treated like a lost link: the result is 0.
    EXPECT_EQ(0, server_.OnSendData_To(123456789, "x", 1, 1, 0, 0, 1000000, 1));
}

// Connects five clients to one server and checks that each gets the answer to its own request.
// Then one client is destroyed, and the other four must stay.
TEST_F(SocketLinkTest, ServerAnswersEachClientOnItsOwnConnection) {
    CKR_SrvReqDataProcessIOCP* server = &server_;
    {
        std::lock_guard<std::recursive_mutex> lock(g_server.mx);
        g_server.onPacket = [server](const Packet& p) {
            std::string answer = "to " + p.data;
            server->OnSendData_To(p.conn, answer.data(), static_cast<int>(answer.size()), 0, 0, 0, p.service,
                                  p.packId);
        };
    }
    const int n = 5;
    std::vector<std::unique_ptr<CKR_CltReqDataProcessIOCP>> clients;
    std::map<__int64, std::string> expected;
    for (int i = 0; i < n; ++i) {
        clients.emplace_back(new CKR_CltReqDataProcessIOCP);
        Connect(*clients.back());
    }
    EXPECT_EQ(n, server_.GetClientCount());
    for (int i = 0; i < n; ++i) {
        std::string name = "client " + std::to_string(i);
        ASSERT_GT(clients[i]->OnSendData_Ext(name.data(), static_cast<int>(name.size()), 0, 0, 0, 1000000), 0);
        // An answer may arrive before this entry is made. That does no harm, since the map is used
        // only by this thread and read after all answers are in.
        expected[clients[i]->OnGetOnlysigns()] = "to " + name;
    }
    ASSERT_TRUE(g_client.Wait([&] { return g_client.packets.size() == n; }));
    for (const Packet& p : g_client.packets) EXPECT_EQ(expected[p.conn], p.data);

    // Destroying a client drops it from the server without a status on its side.
    const __int64 gone = clients[0]->OnGetOnlysigns();
    // The id was saved above, because the object can no longer be asked for it after this.
    clients[0].reset();
    ASSERT_TRUE(g_server.Wait([&] {
        for (const Status& s : g_server.statuses)
            if (s.status == KR_LINK_LOST) return true;
        return false;
    })) << "the server sees the client go";
    // It lets the connection go just after it reports the loss, with no event of its own: asked every 10 ms,
    // at most 2 s.
    for (int i = 0; i < 200 && server_.GetClientCount() != n - 1; ++i) Sleep(10);
    EXPECT_EQ(n - 1, server_.GetClientCount());
    EXPECT_EQ(0u, g_client.CountStatus(gone, KR_LINK_LOST));
}

// The time-out a closing side gives its reader thread.
const DWORD kReaderJoinMs = 2000;

// The reader thread of connection conn, from the thread its ready status came from.
HANDLE ReaderThread(Recorder& r, __int64 conn) {
    std::lock_guard<std::recursive_mutex> lock(r.mx);
    // The caller owns the handle and has to close it. It is opened while the thread still runs,
    // since an id is of no use once its thread is gone, whereas an open handle can still be waited
    // on. SYNCHRONIZE is all that waiting needs.
    for (const Status& s : r.statuses)
        if (s.conn == conn && s.status == KR_LINK_READY) return OpenThread(SYNCHRONIZE, FALSE, s.thread);
    return nullptr;
}

// Closes a connection in four ways while both readers are blocked in recv, and checks that both
// threads end in time and that the loss is reported on the right side.
TEST_F(SocketLinkTest, CloseWhileTheReaderWaitsInReceiveEndsItsThreadAndReportsOnce) {
    CKR_SrvReqDataProcessIOCP* server = &server_;
    const std::vector<int> up = {KR_LINK_CONNECTED, KR_LINK_READY};
    const std::vector<int> lost = {KR_LINK_CONNECTED, KR_LINK_READY, KR_LINK_LOST};
    enum Closer { kDestroyClient, kDelIOCP, kServerClosesClient, kClientReconnects };
    // The side that closes sees no loss, the other side sees exactly one. In the reconnect case
    // the client's list just goes on with a second connected and ready, while the server's old
    // connection ends as lost.
    const struct {
        Closer closer;
        const char* name;
        std::vector<int> clientStatuses, serverStatuses;  // of the connection that was closed
    } cases[] = {
        {kDestroyClient, "client object destroyed", up, lost},
        {kDelIOCP, "DelIOCP on the client", up, lost},
        {kServerClosesClient, "server closes the client", lost, up},
        {kClientReconnects, "client reconnects", {KR_LINK_CONNECTED, KR_LINK_READY, KR_LINK_CONNECTED, KR_LINK_READY},
         lost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_client.Clear();
        g_server.Clear();
        {
            std::lock_guard<std::recursive_mutex> lock(g_server.mx);
            g_server.onPacket = [server](const Packet& p) {
                server->OnSendData_To(p.conn, p.data.data(), static_cast<int>(p.data.size()), 0, 0, 0, p.service,
                                      p.packId);
            };
        }
        std::unique_ptr<CKR_CltReqDataProcessIOCP> client(new CKR_CltReqDataProcessIOCP);
        const __int64 id = Connect(*client);
        ASSERT_TRUE(g_server.Wait([&] { return LastServerConn() != 0; }));
        const __int64 serverConn = LastServerConn();
        // One round trip: afterwards both readers are back waiting in recv.
        ASSERT_GT(client->OnSendData_Ext("ping", 4, 4, 0, 0, 1000000), 0);
        ASSERT_TRUE(g_client.Wait([&] { return g_client.packets.size() == 1; }));
        // Both handles are taken before anything is closed, and for the reconnect case this is
        // also what fixes on the old reader, not the new one.
        HANDLE clientReader = ReaderThread(g_client, id);
        HANDLE serverReader = ReaderThread(g_server, serverConn);
        ASSERT_TRUE(clientReader && serverReader);

        CString text;
        switch (c.closer) {
            case kDestroyClient:
                client.reset();
                // The destructor waits for its reader: already gone when it returns.
                EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(clientReader, 0));
                break;
            case kDelIOCP:
                EXPECT_EQ(0, DelIOCP(id));
                break;
            case kServerClosesClient:
                EXPECT_EQ(0, server_.CloseClient(serverConn));
                break;
            case kClientReconnects:
                EXPECT_EQ(0, client->OnReconnect(text));
                // Waits for the second ready status, as the list compared below has to be
                // complete.
                EXPECT_TRUE(g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_READY) == 2; }));
                break;
        }
        // In the reconnect case this is the reader of the first connection, which must end even
        // though the client lives on.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(clientReader, kReaderJoinMs));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(serverReader, kReaderJoinMs));
        CloseHandle(clientReader);
        CloseHandle(serverReader);
        // Both readers have ended, so nothing more can be reported for these connections.
        EXPECT_EQ(c.clientStatuses, g_client.StatusesOf(id));
        EXPECT_EQ(c.serverStatuses, g_server.StatusesOf(serverConn));
        // Does nothing if the case has already destroyed the client. Otherwise it closes what is
        // left, such as the new connection after a reconnect, so that the server is empty before
        // the next case.
        client.reset();
        // The server lets a connection go just after it reports the loss, with no event of its own: asked
        // every 10 ms, at most 2 s.
        for (int i = 0; i < 200 && server_.GetClientCount() != 0; ++i) Sleep(10);
        EXPECT_EQ(0, server_.GetClientCount());
    }
}

// Waits until the reader of connection conn has taken at least n bytes from its socket.
bool WaitBytesIn(__int64 conn, __int64 n) {
    const ULONGLONG until = GetTickCount64() + 10000;
    while (KR_SockLinkBytesIn(conn) < n) {
        // Looked at only after a miss, so bytes that are already in give true however late it is.
        if (GetTickCount64() > until) return false;
        Sleep(1);  // the pause between asks of this bounded wait: the reader's count of bytes has no event
    }
    return true;
}

// Builds a packet by hand for the plain sockets, with the encrypted flag set. The raw length is a
// separate argument, so a test can see that it is passed on and not worked out from the body.
std::string WirePacket(const std::string& body, int service, __int64 packId, int keyDate, int rawLength) {
    KR_SockPackHead h = {};
    h.marker = KR_SOCKPACK_MARKER;
    h.version = KR_SOCKPACK_VERSION;
    h.flags = KR_SOCKPACK_ENCRYPTED;
    h.serviceType = service;
    h.packId = packId;
    h.keyDate = keyDate;
    h.rawLength = rawLength;
    h.bodyLength = static_cast<uint32_t>(body.size());
    std::string out(KR_SOCKPACK_HEAD_SIZE, '\0');
    KR_SockPackEncodeHead(h, reinterpret_cast<unsigned char*>(&out[0]));
    return out + body;
}

// Sends a 332-byte packet (32 of head, 300 of body) in small pieces to either side, and checks
// that nothing is delivered before the last byte and that the packet then comes exactly once.
TEST_F(SocketLinkTest, PacketSentInManySmallPiecesArrivesWholeAndOnce) {
    std::string body(300, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 1);
    const std::string wire = WirePacket(body, 2000000, 77, 20261212, 555);
    const std::string next = WirePacket("next", 2000000, 78, 20261212, 4);
    // Sizes of the pieces, repeated until the packet is out.
    const struct {
        const char* name;
        std::vector<size_t> pieces;
    } plans[] = {
        {"byte by byte", {1}},
        {"head cut inside, then across the body's start", {5, 11, 20, 7, 1000}},
        {"pieces of 3 and 8", {3, 8}},
    };
    for (bool toServer : {false, true}) {
        for (const auto& plan : plans) {
            SCOPED_TRACE(std::string(plan.name) + (toServer ? ", to the server" : ", to a client"));
            g_client.Clear();
            // The previous round's connection may still report its loss after this. That does not
            // disturb the round, because only ready statuses and the statuses of this round's own
            // connection are looked at.
            g_server.Clear();
            Recorder& rec = toServer ? g_server : g_client;
            // The raw end: a plain socket that writes the bytes by hand.
            SOCKET raw = INVALID_SOCKET, ls = INVALID_SOCKET;
            CKR_CltReqDataProcessIOCP client;
            __int64 conn = 0;
            if (toServer) {
                raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                sockaddr_in a = {};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<u_short>(port_));
                ASSERT_EQ(0, connect(raw, reinterpret_cast<sockaddr*>(&a), sizeof a));
                ASSERT_TRUE(g_server.Wait([&] { return LastServerConn() != 0; }));
                conn = LastServerConn();
            } else {
                int rawPort = 0;
                ls = RawListener(&rawPort);
                client.KR_CltSetRecvDataCallBackFun(ClientRecv);
                client.KR_CltSetConnectStataCallBackFun(ClientStatus);
                CString text;
                ASSERT_EQ(0, client.ConnectServer(text, "127.0.0.1", rawPort));
                raw = accept(ls, nullptr, nullptr);
                ASSERT_NE(INVALID_SOCKET, raw);
                // conn is always the id on the receiving side, as its byte count and its packets
                // are what the checks below look at.
                conn = client.OnGetOnlysigns();
            }
            BOOL one = TRUE;
            // Without this the system could hold back small pieces and join them, and the reader
            // would not see the cuts.
            setsockopt(raw, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);

            size_t sent = 0;
            for (size_t k = 0; sent < wire.size(); ++k) {
                // The list of pieces starts over when used up, and the last piece is cut to what
                // remains. The second plan ends at 5, 16, 36, 43 and 332: its third piece crosses
                // from head to body, and its 1000 shrinks to 289.
                const size_t n = std::min(plan.pieces[k % plan.pieces.size()], wire.size() - sent);
                ASSERT_EQ(static_cast<int>(n), send(raw, wire.data() + sent, static_cast<int>(n), 0));
                sent += n;
                // After the last byte the packet may be delivered at any moment, so the check for
                // an empty list must not run any more.
                if (sent == wire.size()) break;
                // The pause: until the reader has taken this piece, and delivered nothing yet.
                ASSERT_TRUE(WaitBytesIn(conn, static_cast<__int64>(sent))) << "piece ending at " << sent;
                std::lock_guard<std::recursive_mutex> lock(rec.mx);
                ASSERT_TRUE(rec.packets.empty()) << "delivered before its last byte, at " << sent;
            }
            // A second packet in one piece behind it: once it is in, the first cannot come again.
            ASSERT_EQ(static_cast<int>(next.size()), send(raw, next.data(), static_cast<int>(next.size()), 0));
            // Packets of one link arrive in order, so a repeat of the first would come before the
            // second. Waiting for at least two and then asking for exactly two brings it to light.
            ASSERT_TRUE(rec.Wait([&] { return rec.packets.size() >= 2; }));
            ASSERT_EQ(2u, rec.packets.size());
            ExpectPacket({conn, body, 2000000, 77, 0, 1, 20261212, 555}, rec.packets[0]);
            ExpectPacket({conn, "next", 2000000, 78, 0, 1, 20261212, 4}, rec.packets[1]);
            // Has to be checked before the raw socket is closed, since closing it ends the link.
            EXPECT_EQ(0u, rec.CountStatus(conn, KR_LINK_LOST));
            closesocket(raw);
            if (ls != INVALID_SOCKET) closesocket(ls);
        }
    }
}

// The peer accepts the connection but never reads. A send must then give up and break the link,
// and the reader must report the loss once.
TEST_F(SocketLinkTest, PeerThatStopsReadingBreaksTheLinkInsteadOfHoldingTheSender) {
    int rawPort = 0;
    SOCKET ls = RawListener(&rawPort);
    CKR_CltReqDataProcessIOCP client;
    client.KR_CltSetConnectStataCallBackFun(ClientStatus);
    CString text;
    ASSERT_EQ(0, client.ConnectServer(text, "127.0.0.1", rawPort));
    SOCKET peer = accept(ls, nullptr, nullptr);  // never read
    ASSERT_NE(INVALID_SOCKET, peer);
    const __int64 id = client.OnGetOnlysigns();

    // Sends until one is refused; the socket buffers fill, then the last send waits out its time-out.
    std::atomic<__int64> last{1};
    std::atomic<int> taken{0};
    std::thread sender([&] {
        const std::string body(1 << 20, 'x');
        // Ends with the first send that is not accepted. The sends run on their own thread because
        // one of them is expected to block, while the test thread waits for the status.
        while (last > 0) {
            last = client.OnSendData_Ext(body.data(), static_cast<int>(body.size()), 0, 0, 0, 1000000);
            if (last > 0) ++taken;
        }
    });
    const bool lostReported = g_client.Wait([&] { return g_client.CountStatus(id, KR_LINK_LOST) == 1; }, 60000);
    if (!lostReported) closesocket(peer);  // frees a sender that would otherwise wait for ever
    // Joined before the assertion, because ASSERT leaves the function, and destroying a thread
    // that is still joinable ends the whole program.
    sender.join();
    ASSERT_TRUE(lostReported);
    // The refused send must answer 0, as for a link that is gone, and not the -1 of bad arguments.
    EXPECT_EQ(0, last.load());
    // At least one packet must have been accepted first, which shows that the link worked until
    // the buffers were full.
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ((std::vector<int>{KR_LINK_CONNECTED, KR_LINK_READY, KR_LINK_LOST}), g_client.StatusesOf(id));
    {
        std::lock_guard<std::recursive_mutex> lock(g_client.mx);
        EXPECT_NE(0, g_client.statuses.back().error);
    }
    EXPECT_EQ(0, client.OnSendData_Ext("x", 1, 1, 0, 0, 1000000));
    closesocket(peer);
    closesocket(ls);
}

}  // namespace
