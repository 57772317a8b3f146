/*
 * Serves one RPC interface over local sockets and over named pipes carried by TCP. Each listen
 * call starts an acceptor thread that waits on its listener and on the stop eventfd. The acceptor
 * admits each connection into a std::list under the mutex, ending an unbound connection when all
 * slots are taken, and gives it its own serving thread. That thread runs the optional pipe
 * preamble, then answers binds, reassembles request fragments, passes whole stubs to the
 * Dispatcher and splits each answer into response fragments. stop() ends the acceptors first, then
 * the connections.
 */
#include "platform/rpc/server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/rpc/pdu.h"
#include "platform/rpc/pipe_auth.h"
#include "platform/rpc/transport.h"

namespace vqr::platform::rpc {
namespace {

// Stub bytes per response fragment: kMaxFrag less the 16-byte header and 8 more body bytes, 5840 -
// 16 - 8 = 5816.
constexpr std::size_t kMaxResponseStub = kMaxFrag - kHeaderSize - 8;
constexpr std::size_t kMaxRequest = 1 << 20;

bool send_response(int fd, std::uint32_t callId, std::string_view stub) {
    std::size_t offset = 0;
    // A do-while, so an empty stub still sends one fragment flagged both first and last; a
    // 12000-byte stub goes out as 5816, 5816 and 368 bytes.
    do {
        Response r;
        r.callId = callId;
        r.stub = std::string(stub.substr(offset, kMaxResponseStub));
        r.flags = (offset == 0 ? kFirstFrag : 0) | (offset + r.stub.size() >= stub.size() ? kLastFrag : 0);
        offset += r.stub.size();
        if (!write_all(fd, encode(r))) return false;
    } while (offset < stub.size());
    return true;
}

}  // namespace

Server::Server(SyntaxId interfaceId, std::uint16_t procedures, Dispatcher& dispatcher, ServerLimits limits)
    : interface_(interfaceId),
      procedures_(procedures),
      dispatcher_(dispatcher),
      limits_(limits),
      stop_(::eventfd(0, EFD_CLOEXEC)) {}

Server::~Server() { stop(); }

bool Server::listen_local(std::string_view endpoint) {
    // Without the eventfd no acceptor could be woken by stop(), so no listener is started.
    if (!stop_) return false;
    UniqueFd fd = rpc::listen_local(endpoint.empty() ? interface_.uuid.to_string() : std::string(endpoint));
    if (!fd) return false;
    std::lock_guard lock(mutex_);
    const int listener = fd.get();
    // listeners_ owns the fd; the acceptor gets only its number, which stays open until stop()
    // clears the list after joining the acceptors.
    listeners_.push_back(std::move(fd));
    acceptors_.emplace_back([this, listener] { accept_loop(listener, std::nullopt); });
    return true;
}

std::uint16_t Server::listen_pipe(std::string_view pipe, std::string_view address, std::uint16_t port) {
    // The secret is fetched before listening, so a missing key fails the call before any port
    // opens.
    auto secret = pipe_secret();
    if (!secret || !stop_) return 0;
    UniqueFd fd = listen_tcp(address, port);
    if (!fd) return 0;
    const std::uint16_t bound = bound_port(fd.get());
    std::lock_guard lock(mutex_);
    const int listener = fd.get();
    listeners_.push_back(std::move(fd));
    acceptors_.emplace_back(
        [this, listener, p = Pipe{std::string(pipe), std::move(*secret)}] { accept_loop(listener, p); });
    return bound;
}

void Server::stop() {
    std::vector<std::thread> acceptors;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Swapping the list out under the lock lets a second stop(), as the destructor makes, find
        // nothing left to join.
        acceptors.swap(acceptors_);
    }
    if (stop_) {
        const std::uint64_t one = 1;
        // The eventfd is never read, so it stays readable and ends every acceptor's poll.
        [[maybe_unused]] const ssize_t n = ::write(stop_.get(), &one, sizeof one);
    }
    // Wakes an acceptor waiting in make_room, which then sees stopping_ and refuses.
    finished_.notify_all();
    for (auto& t : acceptors) t.join();
    // Acceptors have ended, so the connection list no longer grows.
    for (auto& c : connections_) ::shutdown(c.fd.get(), SHUT_RDWR);
    for (auto& c : connections_) c.thread.join();
    connections_.clear();
    listeners_.clear();
}

void Server::accept_loop(int listener, const std::optional<Pipe>& pipe) {
    for (;;) {
        // Blocks until a client calls or stop() begins.
        pollfd p[2] = {{listener, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before accepting, so no client is taken once stop() has begun.
        if (p[1].revents != 0) return;
        UniqueFd fd = accept_client(listener, limits_.requestMs);
        if (!fd) continue;
        std::unique_lock lock(mutex_);
        // On refusal the new fd is closed as it leaves scope.
        if (!make_room(lock)) continue;
        auto& c = connections_.emplace_back();
        c.fd = std::move(fd);
        // The Pipe is copied into the thread, so name and secret outlive the acceptor; the
        // reference to c stays valid because list elements never move.
        c.thread = std::thread([this, &c, id = nextId_++, pipe] { serve(c, id, pipe); });
    }
}

void Server::reap_finished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = connections_.erase(it);
    }
}

// A client that never finishes its handshake must not keep a bound client out, so the oldest
// such connection is ended; its thread ends at once, as its socket is shut down.
bool Server::make_room(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        reap_finished();
        if (stopping_) return false;
        if (connections_.size() < limits_.connections) return true;
        const auto oldest =
            std::find_if(connections_.begin(), connections_.end(), [](const Connection& c) { return !c.established; });
        // Every slot holds a bound association, so the newcomer is refused.
        if (oldest == connections_.end()) return false;
        ::shutdown(oldest->fd.get(), SHUT_RDWR);
        // The wait releases the lock, so the ended connection can set done and notify; the loop
        // then reaps it and checks again.
        finished_.wait(lock);
    }
}

void Server::serve(Connection& c, std::uint64_t id, const std::optional<Pipe>& pipe) {
    const int fd = c.fd.get();
    const Deadline handshake = deadline_in(limits_.handshakeMs);
    // A pipe client first proves the secret and opens the pipe by name; only the served pipe opens.
    bool open = !pipe || accept_pipe_open(fd, pipe->name, pipe->secret, handshake);
    bool bound = false;
    std::string pending;
    while (open) {
        // Until the bind the handshake's limit holds; a bound association may then idle between
        // calls, but a call once started must keep coming.
        const Deadline next = !bound            ? handshake
                              : pending.empty() ? deadline_in(limits_.idleMs)
                                                : deadline_in(limits_.requestMs);
        // A time-out closes the connection; once bound with nothing pending, this is the idle
        // close.
        if (!wait_readable(fd, next)) break;
        // Once bound, a started PDU gets a fresh requestMs for its remaining bytes.
        const auto pdu = read_pdu(fd, bound ? deadline_in(limits_.requestMs) : handshake);
        if (!pdu || !handle(fd, id, *pdu, bound, pending)) break;
        // Setting this under the lock keeps make_room from ending the connection.
        if (bound && !c.established) {
            std::lock_guard lock(mutex_);
            c.established = true;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    dispatcher_.disconnected(id);
    std::lock_guard lock(mutex_);
    c.done = true;
    finished_.notify_all();
}

bool Server::handle(int fd, std::uint64_t id, const std::string& pdu, bool& bound, std::string& pending) {
    if (const auto bind = decode_bind(pdu)) {
        // Each bind is judged afresh, so a later bind naming another interface or transfer syntax
        // unbinds the association.
        bound = bind->abstract == interface_ && bind->transfer == ndr_syntax();
        return write_all(fd, encode_bind_ack(bind->callId, bound, ""));
    }
    const auto request = decode_request(pdu);
    const auto header = parse_header(pdu);
    // A PDU that is not a request, or a request before a successful bind, faults with protocol
    // error and ends the connection.
    if (!request || !bound) {
        write_all(fd, encode(Fault{header ? header->callId : 0, kNcaProtoError}));
        return false;
    }
    // A first fragment drops any request left half-assembled.
    if (request->flags & kFirstFrag) pending.clear();
    pending += request->stub;
    if (pending.size() > kMaxRequest) {
        write_all(fd, encode(Fault{request->callId, kNcaProtoError}));
        return false;
    }
    if (!(request->flags & kLastFrag)) return true;
    const std::string stub = std::move(pending);
    pending.clear();
    // The operation number is checked only once the last fragment arrives; this fault and the one
    // below leave the association open.
    if (request->opnum >= procedures_) return write_all(fd, encode(Fault{request->callId, kNcaOpRangeError}));
    const auto answer = dispatcher_.call(id, request->opnum, stub);
    if (!answer) return write_all(fd, encode(Fault{request->callId, kRpcXBadStubData}));
    return send_response(fd, request->callId, *answer);
}

}  // namespace vqr::platform::rpc
