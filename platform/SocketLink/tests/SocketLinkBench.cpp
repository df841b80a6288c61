// Loopback measurement of SocketLink beside a plain Winsock echo in the same
// run: round trips per second one packet at a time, and MB/s with up to 32
// packets in flight, for 200-byte and 64 KiB packets. Both ends run in this
// process. Usage: SocketLinkBench [scale] (scale multiplies the packet counts).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KrAfxCore.h"
#include "SocketLink.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kWindow = 32;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// ---- SocketLink ----------------------------------------------------------

CKR_SrvReqDataProcessIOCP* g_server;
// Guards g_echoes, which the client's receive callback raises while the measuring thread waits for
// it.
std::mutex g_mx;
std::condition_variable g_cv;
long long g_echoes = 0;

// Sends each packet back under its own pack id and key date. The callback gets the compressed flag
// before the encrypted one, while OnSendData_To takes them the other way round, hence e before c.
int ServerRecv(__int64 conn, char* data, int len, int service, __int64 packId, int c, int e, int d, int raw) {
    g_server->OnSendData_To(conn, data, len, raw, e, c, service, packId, d);
    return 0;
}

int ClientRecv(__int64, char*, int, int, __int64, int, int, int, int) {
    {
        std::lock_guard<std::mutex> lock(g_mx);
        ++g_echoes;
    }
    // Signalled after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    g_cv.notify_one();
    return 0;
}

struct Result {
    double roundTrips, mbps;
};

// Measures twice with the same body: first each packet waits for its echo, then up to kWindow
// packets are under way. Echoes are only counted, not compared.
Result RunSocketLink(CKR_CltReqDataProcessIOCP& client, size_t size, int trips, int stream) {
    std::string body(size, 'q');
    auto wait = [](long long n) {
        std::unique_lock<std::mutex> lock(g_mx);
        g_cv.wait(lock, [&] { return g_echoes >= n; });
    };
    g_echoes = 0;
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < trips; ++i) {
        client.OnSendData_Ext(body.data(), static_cast<int>(size), static_cast<int>(size), 0, 0, 1000000);
        wait(i + 1);
    }
    Result r;
    r.roundTrips = trips / Seconds(t0);

    // Resetting without the lock works because the last wait saw every echo of the first phase, so
    // no callback is still to come.
    g_echoes = 0;
    t0 = Clock::now();
    for (int i = 0; i < stream; ++i) {
        // Before packet 32 (counted from 0) one echo must be back, before packet 33 two, so no
        // more than 32 are ever under way.
        if (i >= kWindow) wait(i - kWindow + 1);
        client.OnSendData_Ext(body.data(), static_cast<int>(size), static_cast<int>(size), 0, 0, 1000000);
    }
    wait(stream);
    // Counts the body bytes in one direction only: 2000 packets of 65536 bytes are 125 MB, so 5
    // seconds give 25 MB/s.
    r.mbps = static_cast<double>(size) * stream / (1 << 20) / Seconds(t0);
    return r;
}

// ---- plain Winsock echo ----------------------------------------------------

bool SendAll(SOCKET s, const char* p, size_t n) {
    // send may take fewer bytes than offered, so the rest is offered again until nothing is left.
    while (n > 0) {
        int k = send(s, p, static_cast<int>(n), 0);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool RecvAll(SOCKET s, char* p, size_t n) {
    while (n > 0) {
        int k = recv(s, p, static_cast<int>(n), 0);
        // 0 means the other end has closed, a negative value an error. For the echo server this is
        // the normal way out of its loop.
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Echo server: 4-byte length, then the body, sent back as received.
void PlainEchoServer(SOCKET ls) {
    SOCKET s = accept(ls, nullptr, nullptr);
    BOOL one = TRUE;
    // Turns off Nagle's algorithm, which could hold back a small packet until earlier data is
    // acknowledged and so distort the round trips.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    std::vector<char> buf;
    for (;;) {
        unsigned len = 0;
        if (!RecvAll(s, reinterpret_cast<char*>(&len), 4)) break;
        // Length and body share one buffer, so that the echo leaves in a single SendAll.
        buf.resize(4 + len);
        std::memcpy(buf.data(), &len, 4);
        if (!RecvAll(s, buf.data() + 4, len) || !SendAll(s, buf.data(), buf.size())) break;
    }
    closesocket(s);
}

Result RunPlain(SOCKET s, size_t size, int trips, int stream) {
    std::vector<char> packet(4 + size, 'q'), back(4 + size);
    // The length travels in host byte order, which works because both ends run in this process.
    unsigned len = static_cast<unsigned>(size);
    std::memcpy(packet.data(), &len, 4);
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < trips; ++i) {
        SendAll(s, packet.data(), packet.size());
        RecvAll(s, back.data(), back.size());
    }
    Result r;
    r.roundTrips = trips / Seconds(t0);

    // A reader thread takes the echoes while this thread keeps the window full.
    std::mutex mx;
    std::condition_variable cv;
    int received = 0;
    t0 = Clock::now();
    std::thread reader([&] {
        std::vector<char> in(4 + size);
        for (int i = 0; i < stream; ++i) {
            RecvAll(s, in.data(), in.size());
            {
                std::lock_guard<std::mutex> lock(mx);
                received = i + 1;
            }
            cv.notify_one();
        }
    });
    for (int i = 0; i < stream; ++i) {
        // The same window rule as in RunSocketLink, so that the two results can be compared.
        if (i >= kWindow) {
            std::unique_lock<std::mutex> lock(mx);
            cv.wait(lock, [&] { return received >= i - kWindow + 1; });
        }
        SendAll(s, packet.data(), packet.size());
    }
    reader.join();
    r.mbps = static_cast<double>(size) * stream / (1 << 20) / Seconds(t0);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max raises that and negative values to 1.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    CKR_SrvReqDataProcessIOCP server;
    g_server = &server;
    server.KR_SrvSetRecvDataCallBackFun(ServerRecv);
    CString text;
    // Port 0 lets the system pick a free port; the return value is the one the client then
    // connects to.
    const int port = server.StartServer(text, "127.0.0.1", 0);
    CKR_CltReqDataProcessIOCP client;
    client.KR_CltSetRecvDataCallBackFun(ClientRecv);
    if (port <= 0 || client.ConnectServer(text, "127.0.0.1", port) < 0) {
        std::printf("SocketLink setup failed: %s\n", static_cast<const char*>(text));
        return 1;
    }

    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(ls, 1);
    int alen = sizeof a;
    // The bind above asked for port 0, so the real port has to be read back before connect can use
    // the address.
    getsockname(ls, reinterpret_cast<sockaddr*>(&a), &alen);
    std::thread echo(PlainEchoServer, ls);
    SOCKET plain = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(plain, reinterpret_cast<sockaddr*>(&a), sizeof a);
    BOOL one = TRUE;
    setsockopt(plain, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);

    struct Size {
        size_t bytes;
        int trips, stream;
    } sizes[] = {{200, 2000 * scale, 20000 * scale}, {64 << 10, 300 * scale, 2000 * scale}};
    std::printf("%-10s %-12s %14s %12s\n", "packet", "path", "round trips/s", "MB/s");
    for (const Size& s : sizes) {
        Result link = RunSocketLink(client, s.bytes, s.trips, s.stream);
        Result raw = RunPlain(plain, s.bytes, s.trips, s.stream);
        const char* label = s.bytes == 200 ? "200 B" : "64 KiB";
        std::printf("%-10s %-12s %14.0f %12.2f\n", label, "SocketLink", link.roundTrips, link.mbps);
        std::printf("%-10s %-12s %14.0f %12.2f\n", label, "Winsock", raw.roundTrips, raw.mbps);
    }
    std::fflush(stdout);
    // Must come before the join: closing this end makes the echo thread's RecvAll fail, which is
    // what ends its loop.
    closesocket(plain);
    echo.join();
    closesocket(ls);
    return 0;
}
