/*
 * Carries framed packets over blocking TCP sockets. Client and server objects both build on
 * Session, which owns one socket from connect or accept to close. Its reader thread passes bytes
 * from recv through CKR_SockPackReader to the packet routine, while sends run on the caller's
 * thread. An error on either side ends in Fail, which shuts the socket down so that the reader
 * wakes, reports the loss and ends. A registry of weak references lets DelIOCP and
 * KR_SockLinkBytesIn find a connection by id without keeping it alive. The callbacks run with no
 * lock of this code held, so they may send or close.
 */
#include "SocketLink.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KrAfxCore.h"
#include "KrAfxFault.h"
#include "SockFrame.h"
#include "ToolBox.h"

namespace {

const int kConnectTimeoutMs = 5000;
// A send the socket cannot take within this time breaks the link: the other end has stopped reading.
const DWORD kSendTimeoutMs = 10000;
const int kSocketBuffer = 512 << 10;
const long kPollMicros = 250000;  // the accept thread re-checks its stop flag this often
const DWORD kJoinMs = 2000;
const size_t kReceiveChunk = 64u << 10;

// Both counters are incremented before use, so the first id is 1 and 0 stays free to mean "none"
// or "failed". Client objects and accepted connections draw from the same g_connIds, which keeps
// their keys in the shared registry apart.
std::atomic<int64_t> g_packIds{0};
std::atomic<int64_t> g_connIds{0};

int64_t NewPackId() { return ++g_packIds; }

bool StartWinsock() {
    static std::once_flag once;
    static bool ready = false;
    // Winsock is started once per process, and the outcome is kept: after a failed start, later
    // calls return false without trying again.
    std::call_once(once, [] {
        WSADATA data;
        ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return ready;
}


std::string Text(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and the terminating zero.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Threads of this library keep the module loaded while they run.
struct ThreadStart {
    std::function<void()> fn;
};

DWORD WINAPI ThreadMain(LPVOID p) {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThreadMain), &self);
    {
        // The inner block destroys the closure, and with it the references it captured, before the
        // thread leaves. FreeLibraryAndExitThread does not return, so nothing still in scope at
        // that call would be destroyed.
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(p));
        start->fn();
    }
    FreeLibraryAndExitThread(self, 0);
    return 0;
}

HANDLE StartThread(std::function<void()> fn, DWORD* threadId) {
    HMODULE self = nullptr;
    // This takes the module reference on behalf of the new thread, before the thread exists, so
    // the module cannot be unloaded under it. ThreadMain looks the handle up without adding a
    // reference and gives this one back as it exits.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ThreadMain), &self))
        return nullptr;
    auto* start = new ThreadStart{std::move(fn)};
    HANDLE h = CreateThread(nullptr, 0, ThreadMain, start, 0, threadId);
    if (!h) {
        // ThreadMain owns start only if the thread was created; otherwise both the closure and the
        // module reference have to be released here.
        delete start;
        FreeLibrary(self);
    }
    return h;
}

// A connected socket as every connection uses it: blocking (its reader thread sleeps in recv, sends
// complete on the caller's thread), Nagle off, large buffers, and a bound on how long a send may wait.
void Configure(SOCKET s) {
    // Sockets arrive here non-blocking, either from ConnectTo or inherited from the listener
    // through accept. Left that way, recv would fail at once with WSAEWOULDBLOCK, and ReaderLoop
    // would take that for a lost link.
    u_long nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    int size = kSocketBuffer;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
    DWORD sendTimeout = kSendTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout), sizeof sendTimeout);
}

// Connects with a time-out; the socket comes back configured, or
// INVALID_SOCKET with *err and *text set.
SOCKET ConnectTo(const std::string& address, int port, int* err, std::string* text) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);
    addrinfo* found = nullptr;
    int r = getaddrinfo(address.c_str(), portText, &hints, &found);
    if (r != 0 || !found) {
        *err = r ? r : WSAHOST_NOT_FOUND;
        *text = Text("解析服务器地址%s失败,错误码:%d", address.c_str(), *err);
        return INVALID_SOCKET;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        freeaddrinfo(found);
        *err = WSAGetLastError();
        *text = Text("创建套接字失败,错误码:%d", *err);
        return INVALID_SOCKET;
    }
    // Non-blocking only while connecting, so that the connect can time out.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    // Only the first address found is tried. A non-blocking connect normally returns
    // WSAEWOULDBLOCK, and its outcome is then collected by the select below.
    r = connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    *err = 0;
    if (r != 0) {
        *err = WSAGetLastError();
        if (*err == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            // Winsock signals a failed connect through the third set and a successful one through
            // the second, so both are watched. With only the writable set, a refused connect would
            // look like a time-out.
            FD_SET(s, &failed);
            // 5000 ms becomes 5 seconds and 0 microseconds.
            timeval tv = {kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
            r = select(0, nullptr, &writable, &failed, &tv);
            if (r == 0) {
                *err = WSAETIMEDOUT;
            } else if (r < 0) {
                *err = WSAGetLastError();
            } else {
                int soError = 0;
                int len = sizeof soError;
                // SO_ERROR holds the real result of the connect. Should the socket be in the
                // failed set while this reads 0, a refusal is assumed, because an error of 0 would
                // count as success below.
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
                *err = FD_ISSET(s, &failed) && soError == 0 ? WSAECONNREFUSED : soError;
            }
        }
    }
    if (*err != 0) {
        *text = *err == WSAETIMEDOUT ? Text("连接服务器%s:%d超时", address.c_str(), port)
                                     : Text("连接服务器%s:%d失败,错误码:%d", address.c_str(), port, *err);
        closesocket(s);
        return INVALID_SOCKET;
    }
    Configure(s);
    *text = Text("连接服务器%s:%d成功", address.c_str(), port);
    return s;
}

// Waits at most kPollMicros for a connection to accept on the listener ls.
bool WaitListener(SOCKET ls) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(ls, &ready);
    FD_SET(ls, &failed);
    timeval tv = {0, kPollMicros};
    // A time-out (0) and a select error (negative) both give false; the accept loop then just
    // looks at its stop flag again.
    return select(0, &ready, nullptr, &failed, &tv) > 0;
}

// Wakes the accept thread waiting on the listener ls (its stop flag already set) instead of leaving it to its next
// poll: a connection of our own, which the thread closes unused. The connecting socket, or INVALID_SOCKET
// (the thread then stops at its next poll); the caller closes it once the thread has ended.
SOCKET WakeListener(SOCKET ls) {
    sockaddr_in at = {};
    int len = sizeof at;
    if (getsockname(ls, reinterpret_cast<sockaddr*>(&at), &len) != 0 || at.sin_family != AF_INET) return INVALID_SOCKET;
    if (at.sin_addr.s_addr == htonl(INADDR_ANY)) at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at);  // under way; the listener sees it at once
    return s;
}

struct Callbacks {
    // Atomic because a setter may replace a routine while reader threads load it. The sessions
    // share this object through a shared_ptr, so it outlives the connection object for as long as
    // a reader still needs it.
    std::atomic<KR_CltRecvDataFun> recv{nullptr};
    std::atomic<KR_CltConnectStatusFun> status{nullptr};
};

// Something DelIOCP can close by connection id.
struct Closable {
    virtual ~Closable() = default;
    virtual void CloseQuiet() = 0;
    virtual int64_t BytesIn() = 0;
};

std::mutex g_registryMx;
// Weak references: the client object or the server's map decides how long a connection lives, and
// an entry left behind simply fails to lock.
std::map<int64_t, std::weak_ptr<Closable>> g_registry;

void Register(int64_t id, const std::shared_ptr<Closable>& c) {
    std::lock_guard<std::mutex> lock(g_registryMx);
    g_registry[id] = c;
}

void Unregister(int64_t id) {
    std::lock_guard<std::mutex> lock(g_registryMx);
    g_registry.erase(id);
}

// One socket from connect (or accept) to close. Its reader thread sleeps in a
// blocking recv, reports the statuses and hands each packet to the packet
// routine itself; sends go out on the caller's thread under the send lock.
// Closing shuts the socket down, which wakes the reader (and a blocked send);
// the socket handle itself is closed only when nothing uses it any more.
class Session : public Closable, public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Callbacks> cb, int64_t connId, std::string address, int port, SOCKET s)
        : cb_(std::move(cb)), connId_(connId), address_(std::move(address)), port_(port), sock_(s),
          up_(s != INVALID_SOCKET) {}

    ~Session() override {
        // The reader thread and any running Send hold their own reference to the session, so this
        // runs only after they are done. Closing the handle earlier could let Windows reuse its
        // number while another thread still passes it to a socket call.
        if (sock_ != INVALID_SOCKET) closesocket(sock_);
        if (reader_) CloseHandle(reader_);
    }

    int64_t ConnId() const { return connId_; }
    std::function<void()> onEnd;  // runs on the reader thread as it ends

    // Starts the reader thread; with an unconnected session it first connects.
    bool Start() {
        // The captured reference keeps the session alive until ReaderLoop returns, even if its
        // owner drops it before that.
        std::shared_ptr<Session> self = shared_from_this();
        reader_ = StartThread([self] { self->ReaderLoop(); }, &readerId_);
        return reader_ != nullptr;
    }

    int64_t Send(int64_t packId, const char* buf, int len, int rawLen, int encrypted, int compressed,
                 int serviceType, int keyDate) {
        if (keyDate <= 0) KRComBaseTool_GetDateMillTime(&keyDate, nullptr);
        KR_SockPackHead h;
        h.marker = KR_SOCKPACK_MARKER;
        h.version = KR_SOCKPACK_VERSION;
        h.flags = static_cast<uint16_t>((compressed ? 1u * KR_SOCKPACK_COMPRESSED : 0u) |
                                        (encrypted ? 1u * KR_SOCKPACK_ENCRYPTED : 0u));
        h.serviceType = serviceType;
        h.packId = packId;
        h.keyDate = keyDate;
        h.rawLength = rawLen;
        h.bodyLength = static_cast<uint32_t>(len);
        unsigned char head[KR_SOCKPACK_HEAD_SIZE];
        KR_SockPackEncodeHead(h, head);

        // The lock covers the whole packet, so the bytes of two senders cannot mix on the stream.
        // The socket is looked up after the lock is taken: a sender that waited behind a failed
        // send then sees the dead link and returns 0.
        std::lock_guard<std::mutex> lock(sendMx_);
        SOCKET s = Socket();
        if (s == INVALID_SOCKET) return 0;
        // Head and body go out in one gathered call, which avoids copying the body and, with Nagle
        // off, avoids sending the small head on its own.
        WSABUF parts[2];
        parts[0].len = KR_SOCKPACK_HEAD_SIZE;
        parts[0].buf = reinterpret_cast<char*>(head);
        parts[1].len = static_cast<ULONG>(len);
        parts[1].buf = const_cast<char*>(buf);
        DWORD count = 2;
        WSABUF* part = parts;
        while (count > 0) {
            DWORD sent = 0;
            if (WSASend(s, part, count, &sent, 0, nullptr, nullptr) != 0) {
                // After an error the other end may hold part of a packet, and anything sent later
                // would be read as the rest of it. The link is therefore given up instead of the
                // send being repeated.
                Fail(WSAGetLastError());
                return 0;
            }
            if (sent == 0) {
                Fail(WSAECONNABORTED);
                return 0;
            }
            // A blocking send takes everything; should one stop short, the rest follows.
            while (count > 0 && sent >= part->len) {
                // For a 32-byte head and a 100-byte body with sent = 50, this drops the head and
                // leaves sent = 18; the body part then starts at byte 18 with 82 bytes to go.
                sent -= part->len;
                ++part;
                --count;
            }
            if (count > 0) {
                part->buf += sent;
                part->len -= sent;
            }
        }
        return packId;
    }

    // Closes on purpose: nothing more is reported or delivered.
    void CloseQuiet() override {
        // The flag has to be set before Fail wakes the reader, or the reader could still report
        // the link as lost.
        closing_ = true;
        Fail(0);
    }

    int64_t BytesIn() override { return bytesIn_.load(); }

    // Waits for the reader thread, unless this is the reader thread.
    void Join(DWORD ms) {
        // The thread check lets a callback destroy its own connection object without waiting for
        // itself. If the time runs out, the reader carries on and keeps the session alive through
        // its own reference.
        if (reader_ && GetCurrentThreadId() != readerId_) WaitForSingleObject(reader_, ms);
    }

private:
    // The socket while the link is up; INVALID_SOCKET before the connect and after a failure.
    SOCKET Socket() {
        std::lock_guard<std::mutex> lock(stateMx_);
        return up_ && !dead_ ? sock_ : INVALID_SOCKET;
    }

    // The socket is done for: shutting it down wakes the reader from its recv
    // (and a send blocked on another thread); the reader reports the loss.
    // error: the Winsock error behind it, kept for that report (the first wins).
    void Fail(int error) {
        SOCKET s;
        {
            std::lock_guard<std::mutex> lock(stateMx_);
            // Later calls change nothing, so Fail may be called from a sender, a closer and the
            // reader in any order. When no socket exists yet, setting dead_ is enough: a connect
            // still under way finds it and discards its result.
            if (dead_) return;
            dead_ = true;
            failError_ = error;
            s = sock_;
        }
        if (s != INVALID_SOCKET) {
            shutdown(s, SD_BOTH);
            // A recv already waiting may not notice the shutdown on every system; cancel it.
            CancelIoEx(reinterpret_cast<HANDLE>(s), nullptr);
        }
    }

    void Report(int status, int error) {
        // Tested just before the call, so a routine that is already running when the close comes
        // is allowed to finish.
        if (closing_) return;
        KR_CltConnectStatusFun fn = cb_->status.load();
        if (!fn) return;
        _IOCP_CONNECT_STATUS st = {};
        st.status = status;
        st.errorCode = error;
        st.port = port_;
        // The address is cut to 63 characters and the terminating zero; a host name is reported as
        // it was given, not as the resolved IP.
        std::snprintf(st.address, sizeof st.address, "%s", address_.c_str());
        fn(&st, connId_);
    }

    void ReaderLoop() {
        // Sessions from ConnectServer and from accept start with a connected socket. Only
        // OnReconnect passes INVALID_SOCKET, which moves the connect onto this thread.
        if (!up_) {
            int err = 0;
            std::string text;
            SOCKET s = ConnectTo(address_, port_, &err, &text);
            bool connected = false;
            if (s != INVALID_SOCKET) {
                std::lock_guard<std::mutex> lock(stateMx_);
                // The session may have been closed while the connect was waiting. The new socket
                // is then not published in sock_, so the destructor would not close it and it is
                // closed below instead.
                if (!dead_) {
                    sock_ = s;
                    up_ = true;
                    connected = true;
                }
            }
            if (!connected) {
                if (s != INVALID_SOCKET) closesocket(s);
                Report(KR_LINK_FAILED, err ? err : WSAECONNABORTED);
                if (onEnd) onEnd();
                return;
            }
        }
        Report(KR_LINK_CONNECTED, 0);
        Report(KR_LINK_READY, 0);

        CKR_SockPackReader reader;
        int lostError = 0;
        for (;;) {
            size_t room = 0;
            char* p = reader.Reserve(kReceiveChunk, &room);
            // sock_ can be read without the lock here, since it no longer changes once the link is
            // up. The cap is needed because recv takes its length as an int.
            const int n = recv(sock_, p, static_cast<int>(std::min<size_t>(room, INT_MAX)), 0);
            if (n <= 0) {
                // recv returns 0 when the peer has closed in an orderly way, and that loss is
                // reported with error 0.
                lostError = n == 0 ? 0 : WSAGetLastError();
                break;
            }
            bytesIn_ += n;
            reader.Commit(static_cast<size_t>(n));
            KR_SockPackHead h;
            char* body = nullptr;
            // One recv may bring several packets, or only part of one, so packets are taken out
            // until Next returns 0 or -1. Each body points into the reader's buffer, so Deliver
            // has to return before the next Reserve.
            int r;
            while ((r = reader.Next(&h, &body)) == 1) Deliver(h, body);
            if (r < 0) {
                lostError = -1;
                break;
            }
        }
        // If a send already failed the link, this call does nothing and the first error is kept.
        // The report then carries the send's error, not the one that recv returned because of the
        // shutdown.
        Fail(lostError);
        {
            std::lock_guard<std::mutex> lock(stateMx_);
            lostError = failError_;
        }
        Report(KR_LINK_LOST, lostError);
        // Runs after the loss is reported, so during that status call a server still finds the
        // client in its map.
        if (onEnd) onEnd();
    }

    void Deliver(const KR_SockPackHead& h, char* body) {
        // Packets already buffered when the connection is closed on purpose are dropped, also
        // halfway through a batch.
        if (closing_) return;
        KR_CltRecvDataFun fn = cb_->recv.load();
        if (!fn) return;
        fn(connId_, body, static_cast<int>(h.bodyLength), h.serviceType, h.packId,
           (h.flags & KR_SOCKPACK_COMPRESSED) ? 1 : 0, (h.flags & KR_SOCKPACK_ENCRYPTED) ? 1 : 0, h.keyDate,
           h.rawLength);
    }

    std::shared_ptr<Callbacks> cb_;
    const int64_t connId_;
    const std::string address_;
    const int port_;
    std::atomic<bool> closing_{false};
    std::atomic<int64_t> bytesIn_{0};
    HANDLE reader_ = nullptr;
    DWORD readerId_ = 0;

    std::mutex sendMx_;   // one packet at a time on the socket
    std::mutex stateMx_;  // guards the fields below; never held across a socket call that may wait
    SOCKET sock_;         // set once (here or by the reader's connect); closed by the destructor
    bool up_;
    bool dead_ = false;
    int failError_ = 0;
};

bool ValidPacket(const char* buf, int len, int rawLen) {
    // Applies the limits that the receiver's decoder checks: a body over 32 MB or a negative raw
    // length would be taken there as a bad head and break the link. len > 0 is tested before the
    // cast, so a negative length cannot pass as a large unsigned one.
    return buf && len > 0 && static_cast<uint32_t>(len) <= KR_SOCKPACK_MAX_BODY && rawLen >= 0;
}

// State of a client connection object, shared with DelIOCP's registry.
struct ClientState : Closable {
    std::shared_ptr<Callbacks> cb = std::make_shared<Callbacks>();
    // The id belongs to the client object, not to a socket: each session made by ConnectServer or
    // OnReconnect reports under the same one.
    int64_t connId = ++g_connIds;
    std::mutex mx;  // guards the fields below
    std::shared_ptr<Session> session;
    std::string address;
    int port = 0;
    bool deleted = false;

    void CloseQuiet() override {
        std::shared_ptr<Session> s;
        {
            std::lock_guard<std::mutex> lock(mx);
            // Final, as nothing sets it back: ConnectServer and OnReconnect refuse from here on,
            // and Current returns null.
            deleted = true;
            s = std::move(session);
        }
        if (s) s->CloseQuiet();
    }

    int64_t BytesIn() override {
        std::shared_ptr<Session> s = Current();
        // Before the first connect this gives 0. The count lives in the session, so it starts
        // again from 0 with each new one.
        return s ? s->BytesIn() : 0;
    }

    std::shared_ptr<Session> Current() {
        std::lock_guard<std::mutex> lock(mx);
        // The returned copy keeps the session alive for the caller's Send, even if another thread
        // replaces or closes it meanwhile.
        return deleted ? nullptr : session;
    }
};

}  // namespace

struct KR_SockClientCore {
    std::shared_ptr<ClientState> state;
};

// ---- client -----------------------------------------------------------------

CKR_CltReqDataProcessIOCP::CKR_CltReqDataProcessIOCP() : m_core(new KR_SockClientCore) {
    m_core->state = std::make_shared<ClientState>();
    Register(m_core->state->connId, m_core->state);
}

CKR_CltReqDataProcessIOCP::~CKR_CltReqDataProcessIOCP() {
    ClientState& st = *m_core->state;
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> lock(st.mx);
        // Copied before CloseQuiet, which moves the session out of the state and would leave
        // nothing to wait for.
        s = st.session;
    }
    Unregister(st.connId);
    st.CloseQuiet();
    if (s) s->Join(kJoinMs);
    delete m_core;
}

int CKR_CltReqDataProcessIOCP::KR_CltSetRecvDataCallBackFun(KR_CltRecvDataFun fn) {
    m_core->state->cb->recv = fn;
    return 0;
}

int CKR_CltReqDataProcessIOCP::KR_CltSetConnectStataCallBackFun(KR_CltConnectStatusFun fn) {
    m_core->state->cb->status = fn;
    return 0;
}

int CKR_CltReqDataProcessIOCP::ConnectServer(CString& outText, const char* address, int port, const char*, int,
                                             int) {
    ClientState& st = *m_core->state;
    if (!address || !*address || port <= 0 || port > 65535) {
        outText = "服务器地址或端口无效";
        return -1;
    }
    if (!StartWinsock()) {
        outText = "网络库初始化失败";
        return -1;
    }
    std::shared_ptr<Session> old;
    {
        std::lock_guard<std::mutex> lock(st.mx);
        if (st.deleted) {
            outText = "连接已释放";
            return -1;
        }
        // The old session leaves the state under the lock but is closed after it, so st.mx is not
        // held across socket calls. The address is stored before connecting, so OnReconnect can
        // use it even when this connect fails.
        old = std::move(st.session);
        st.address = address;
        st.port = port;
    }
    if (old) old->CloseQuiet();

    // The connect below waits up to its time-out for a silent host: made while a window handles a message,
    // it freezes that window's thread. Such a call is a fault of the caller (the window test kit fails the
    // test); the connect still runs.
    if (AfxInWindowMessage())
        AfxReportFault(Text("窗口线程%lu在处理窗口消息时阻塞连接服务器%s:%d: 连接应在后台作业中进行",
                            static_cast<unsigned long>(::GetCurrentThreadId()), address, port)
                           .c_str());

    int err = 0;
    std::string text;
    SOCKET s = ConnectTo(address, port, &err, &text);
    outText = text.c_str();
    if (s == INVALID_SOCKET) return -1;
    auto session = std::make_shared<Session>(st.cb, st.connId, address, port, s);
    {
        std::lock_guard<std::mutex> lock(st.mx);
        // The connect ran without the lock, so DelIOCP may have come in between. The local session
        // is then the only reference, and its destructor closes the socket.
        if (st.deleted) {
            outText = "连接已释放";
            return -1;
        }
        // Stored before Start, because the reader reports connected and ready at once and a status
        // routine may already send through Current.
        st.session = session;
    }
    if (!session->Start()) {
        session->CloseQuiet();
        outText = "启动连接线程失败";
        return -1;
    }
    return 0;
}

__int64 CKR_CltReqDataProcessIOCP::OnSendData_Ext(const char* buf, int len, int rawLen, int encrypted,
                                                  int compressed, int serviceType, int keyDate) {
    // Arguments are checked before the connection is looked up, so bad ones give -1 even when
    // there is no link.
    if (!ValidPacket(buf, len, rawLen)) return -1;
    std::shared_ptr<Session> s = m_core->state->Current();
    if (!s) return 0;
    return s->Send(NewPackId(), buf, len, rawLen, encrypted, compressed, serviceType, keyDate);
}

__int64 CKR_CltReqDataProcessIOCP::OnSendData_Id(__int64 packId, const char* buf, int len, int rawLen,
                                                 int encrypted, int compressed, int serviceType, int keyDate) {
    if (packId <= 0 || !ValidPacket(buf, len, rawLen)) return -1;
    std::shared_ptr<Session> s = m_core->state->Current();
    if (!s) return 0;
    return s->Send(packId, buf, len, rawLen, encrypted, compressed, serviceType, keyDate);
}

__int64 KR_SockLinkNewPackId() { return NewPackId(); }

__int64 CKR_CltReqDataProcessIOCP::OnGetOnlysigns() {
    ClientState& st = *m_core->state;
    std::lock_guard<std::mutex> lock(st.mx);
    return st.deleted ? 0 : st.connId;
}

int CKR_CltReqDataProcessIOCP::OnReconnect(CString& outText) {
    ClientState& st = *m_core->state;
    std::shared_ptr<Session> old, fresh;
    std::string address;
    int port = 0;
    {
        std::lock_guard<std::mutex> lock(st.mx);
        if (st.deleted) {
            outText = "连接已释放";
            return -1;
        }
        if (st.address.empty()) {
            outText = "尚未连接过服务器";
            return -1;
        }
        address = st.address;
        port = st.port;
        old = std::move(st.session);
        // The unconnected session replaces the old one within the same lock. If two reconnects
        // overlap, the later one therefore takes out and closes the session of the earlier one,
        // and only one stays current.
        fresh = std::make_shared<Session>(st.cb, st.connId, address, port, INVALID_SOCKET);
        st.session = fresh;
    }
    // Closed before the new reader starts, so the loss of the old socket is not reported in the
    // middle of the new connection's statuses.
    if (old) old->CloseQuiet();
    if (!StartWinsock() || !fresh->Start()) {
        fresh->CloseQuiet();
        outText = "启动连接线程失败";
        return -1;
    }
    outText = Text("正在重新连接服务器%s:%d", address.c_str(), port).c_str();
    return 0;
}

// ---- server -----------------------------------------------------------------

namespace {

struct ServerState : std::enable_shared_from_this<ServerState> {
    std::shared_ptr<Callbacks> cb = std::make_shared<Callbacks>();
    std::mutex mx;  // guards clients and the listener fields
    std::map<int64_t, std::shared_ptr<Session>> clients;
    SOCKET listener = INVALID_SOCKET;
    HANDLE acceptThread = nullptr;
    std::atomic<bool> stop{false};

    void AcceptLoop(SOCKET ls) {
        while (!stop) {
            if (!WaitListener(ls)) continue;
            sockaddr_in peer = {};
            int len = sizeof peer;
            SOCKET s = accept(ls, reinterpret_cast<sockaddr*>(&peer), &len);
            // A pending connection can vanish between select and accept; the non-blocking listener
            // then fails here instead of holding the thread.
            if (s == INVALID_SOCKET) continue;
            Configure(s);
            char address[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
            const int64_t id = ++g_connIds;
            auto session = std::make_shared<Session>(cb, id, address, ntohs(peer.sin_port), s);
            // A strong reference would make a cycle: the server's map owns the session, the
            // session owns onEnd, and onEnd would own the server.
            std::weak_ptr<ServerState> weak = shared_from_this();
            session->onEnd = [weak, id] {
                if (auto server = weak.lock()) {
                    std::lock_guard<std::mutex> lock(server->mx);
                    server->clients.erase(id);
                }
                Unregister(id);
            };
            {
                std::lock_guard<std::mutex> lock(mx);
                // StopServer sets the flag under the same lock, so a connection accepted during
                // the stop, such as the wake-up one, is seen here and not added. The session's
                // destructor closes its socket.
                if (stop) {
                    session->CloseQuiet();
                    break;
                }
                // Both the map and the registry are filled before Start. The first callback can
                // then already answer by connection id, and onEnd cannot run its removal ahead of
                // the insertion and leave a stale entry.
                clients[id] = session;
            }
            Register(id, session);
            if (!session->Start()) {
                session->CloseQuiet();
                std::lock_guard<std::mutex> lock(mx);
                clients.erase(id);
                Unregister(id);
            }
        }
    }

    std::shared_ptr<Session> Find(int64_t id) {
        std::lock_guard<std::mutex> lock(mx);
        auto it = clients.find(id);
        return it == clients.end() ? nullptr : it->second;
    }
};

}  // namespace

struct KR_SockServerCore {
    std::shared_ptr<ServerState> state;
};

CKR_SrvReqDataProcessIOCP::CKR_SrvReqDataProcessIOCP() : m_core(new KR_SockServerCore) {
    m_core->state = std::make_shared<ServerState>();
}

CKR_SrvReqDataProcessIOCP::~CKR_SrvReqDataProcessIOCP() {
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> lock(m_core->state->mx);
        // StopServer empties the map, so the sessions are copied first to have something to wait
        // on.
        for (auto& c : m_core->state->clients) sessions.push_back(c.second);
    }
    StopServer();
    // One deadline is shared by all the readers: if the first takes 1500 ms to end, 500 ms are
    // left for the rest together. Past the deadline the remaining ones get a wait of 0.
    ULONGLONG until = GetTickCount64() + kJoinMs;
    for (auto& s : sessions) {
        ULONGLONG now = GetTickCount64();
        s->Join(now < until ? static_cast<DWORD>(until - now) : 0);
    }
    delete m_core;
}

int CKR_SrvReqDataProcessIOCP::KR_SrvSetRecvDataCallBackFun(KR_CltRecvDataFun fn) {
    m_core->state->cb->recv = fn;
    return 0;
}

int CKR_SrvReqDataProcessIOCP::KR_SrvSetConnectStataCallBackFun(KR_CltConnectStatusFun fn) {
    m_core->state->cb->status = fn;
    return 0;
}

int CKR_SrvReqDataProcessIOCP::StartServer(CString& outText, const char* address, int port) {
    ServerState& st = *m_core->state;
    if (port < 0 || port > 65535) {
        outText = "监听端口无效";
        return -1;
    }
    if (!StartWinsock()) {
        outText = "网络库初始化失败";
        return -1;
    }
    // Held to the end of the call, so two starts cannot both pass the listener check. An accept
    // thread that gets a client early waits on this lock until the fields are set.
    std::lock_guard<std::mutex> lock(st.mx);
    if (st.listener != INVALID_SOCKET) {
        outText = "服务已在监听";
        return -1;
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (address && *address) {
        if (inet_pton(AF_INET, address, &local.sin_addr) != 1) {
            outText = Text("监听地址%s无效", address).c_str();
            return -1;
        }
    } else {
        local.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (ls == INVALID_SOCKET) {
        outText = Text("创建套接字失败,错误码:%d", WSAGetLastError()).c_str();
        return -1;
    }
    BOOL exclusive = TRUE;
    // Keeps another socket from binding to the same address and port while this one listens.
    setsockopt(ls, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    u_long nonBlocking = 1;
    ioctlsocket(ls, FIONBIO, &nonBlocking);
    if (bind(ls, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(ls, SOMAXCONN) != 0) {
        outText = Text("监听端口%d失败,错误码:%d", port, WSAGetLastError()).c_str();
        closesocket(ls);
        return -1;
    }
    int len = sizeof local;
    // With port 0 the system picks the port at bind, so the real number has to be read back for
    // the result.
    getsockname(ls, reinterpret_cast<sockaddr*>(&local), &len);
    // An earlier StopServer leaves the flag set; it is cleared before the thread starts, as the
    // accept loop would otherwise end at once.
    st.stop = false;
    std::shared_ptr<ServerState> self = m_core->state;
    st.acceptThread = StartThread([self, ls] { self->AcceptLoop(ls); }, nullptr);
    if (!st.acceptThread) {
        closesocket(ls);
        outText = "启动监听线程失败";
        return -1;
    }
    st.listener = ls;
    const int bound = ntohs(local.sin_port);
    outText = Text("正在监听端口%d", bound).c_str();
    return bound;
}

int CKR_SrvReqDataProcessIOCP::StopServer() {
    ServerState& st = *m_core->state;
    HANDLE thread;
    SOCKET ls;
    {
        std::lock_guard<std::mutex> lock(st.mx);
        st.stop = true;
        thread = st.acceptThread;
        ls = st.listener;
        // Taking the handles out under the lock makes a second call harmless, such as the
        // destructor's after an explicit stop. The lock is released before the wait below, because
        // the accept thread needs it to finish.
        st.acceptThread = nullptr;
        st.listener = INVALID_SOCKET;
    }
    if (thread) {
        const SOCKET wake = ls != INVALID_SOCKET ? WakeListener(ls) : INVALID_SOCKET;
        // The accept thread calls no callback, so waiting for it is safe.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        if (wake != INVALID_SOCKET) closesocket(wake);
    }
    // Closed only after the accept thread has ended, since that thread uses the handle in select
    // and accept.
    if (ls != INVALID_SOCKET) closesocket(ls);
    std::map<int64_t, std::shared_ptr<Session>> clients;
    {
        std::lock_guard<std::mutex> lock(st.mx);
        // The accept thread is gone, so no client can be added after the swap. Closing works on
        // the local map without the lock, which each reader's onEnd needs as it ends; its erase
        // then finds nothing, which does no harm.
        clients.swap(st.clients);
    }
    for (auto& c : clients) {
        Unregister(c.first);
        c.second->CloseQuiet();
    }
    return 0;
}

__int64 CKR_SrvReqDataProcessIOCP::OnSendData_To(__int64 connId, const char* buf, int len, int rawLen,
                                                 int encrypted, int compressed, int serviceType, __int64 packId,
                                                 int keyDate) {
    if (!ValidPacket(buf, len, rawLen)) return -1;
    std::shared_ptr<Session> s = m_core->state->Find(connId);
    if (!s) return 0;
    // An answer goes out under the id of its request, which is how the other end can match the
    // two.
    return s->Send(packId > 0 ? packId : NewPackId(), buf, len, rawLen, encrypted, compressed, serviceType,
                   keyDate);
}

int CKR_SrvReqDataProcessIOCP::CloseClient(__int64 connId) {
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> lock(m_core->state->mx);
        auto it = m_core->state->clients.find(connId);
        if (it == m_core->state->clients.end()) return -1;
        s = it->second;
        // Removed at once, so sends to this id return 0 and the count drops without waiting for
        // the reader thread to end.
        m_core->state->clients.erase(it);
    }
    Unregister(connId);
    s->CloseQuiet();
    return 0;
}

int CKR_SrvReqDataProcessIOCP::GetClientCount() {
    std::lock_guard<std::mutex> lock(m_core->state->mx);
    // A client whose link broke is counted until its reader has reported the loss and run onEnd.
    return static_cast<int>(m_core->state->clients.size());
}

// ---- free functions ---------------------------------------------------------

namespace {

// The live connection registered under connId, if any; with take, it also leaves the registry.
std::shared_ptr<Closable> Registered(int64_t connId, bool take) {
    std::lock_guard<std::mutex> lock(g_registryMx);
    auto it = g_registry.find(connId);
    if (it == g_registry.end()) return nullptr;
    std::shared_ptr<Closable> c = it->second.lock();
    // Looked up and removed under one lock, so of two simultaneous DelIOCP calls for the same id
    // only one gets the connection and the other returns -1.
    if (take) g_registry.erase(it);
    return c;
}

}  // namespace

__int64 KR_SockLinkBytesIn(__int64 connId) {
    std::shared_ptr<Closable> c = Registered(connId, false);
    return c ? c->BytesIn() : -1;
}

int DelIOCP(__int64 connId) {
    std::shared_ptr<Closable> c = Registered(connId, true);
    if (!c) return -1;
    // Does not wait for the reader thread. A client object remains but can no longer connect or
    // send; a server's client leaves the server's map when its reader ends.
    c->CloseQuiet();
    return 0;
}
