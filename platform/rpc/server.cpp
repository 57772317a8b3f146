#include "platform/rpc/server.h"

#include <poll.h>
#include <sys/socket.h>

#include "platform/rpc/pdu.h"
#include "platform/rpc/transport.h"

namespace vqr::platform::rpc {
namespace {

constexpr std::size_t kMaxResponseStub = kMaxFrag - kHeaderSize - 8;
constexpr std::size_t kMaxRequest = 1 << 20;
constexpr int kAcceptPollMs = 100;

bool send_response(int fd, std::uint32_t callId, std::string_view stub) {
    std::size_t offset = 0;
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

Server::Server(SyntaxId interfaceId, std::uint16_t procedures, Dispatcher& dispatcher)
    : interface_(interfaceId), procedures_(procedures), dispatcher_(dispatcher) {}

Server::~Server() { stop(); }

bool Server::listen_local(std::string_view endpoint) {
    UniqueFd fd = rpc::listen_local(endpoint.empty() ? interface_.uuid.to_string() : std::string(endpoint));
    if (!fd) return false;
    std::lock_guard lock(mutex_);
    const int listener = fd.get();
    listeners_.push_back(std::move(fd));
    acceptors_.emplace_back([this, listener] { accept_loop(listener, std::nullopt); });
    return true;
}

std::uint16_t Server::listen_pipe(std::string_view pipe, std::string_view address, std::uint16_t port) {
    UniqueFd fd = listen_tcp(address, port);
    if (!fd) return 0;
    const std::uint16_t bound = bound_port(fd.get());
    std::lock_guard lock(mutex_);
    const int listener = fd.get();
    listeners_.push_back(std::move(fd));
    acceptors_.emplace_back([this, listener, name = std::string(pipe)] { accept_loop(listener, name); });
    return bound;
}

void Server::stop() {
    std::vector<std::thread> acceptors;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        acceptors.swap(acceptors_);
    }
    for (auto& t : acceptors) t.join();
    // Acceptors have ended, so the connection list no longer grows.
    for (auto& c : connections_) ::shutdown(c.fd.get(), SHUT_RDWR);
    for (auto& c : connections_) c.thread.join();
    connections_.clear();
    listeners_.clear();
}

void Server::accept_loop(int listener, std::optional<std::string> pipe) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, kAcceptPollMs) <= 0) continue;
        UniqueFd fd = accept_client(listener, 0);
        if (!fd) continue;
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        reap_finished();
        auto& c = connections_.emplace_back();
        c.fd = std::move(fd);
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

void Server::serve(Connection& c, std::uint64_t id, std::optional<std::string> pipe) {
    const int fd = c.fd.get();
    // A pipe client first opens the pipe by name; only the served pipe opens.
    bool open = !pipe;
    if (pipe) {
        const auto opened = read_pipe_open(fd);
        const bool known = opened && *opened == *pipe;
        open = opened && answer_pipe_open(fd, known ? 0 : 2) && known;
    }
    bool bound = false;
    std::string pending;
    while (open) {
        const auto pdu = read_pdu(fd);
        if (!pdu || !handle(fd, id, *pdu, bound, pending)) break;
    }
    ::shutdown(fd, SHUT_RDWR);
    dispatcher_.disconnected(id);
    std::lock_guard lock(mutex_);
    c.done = true;
}

bool Server::handle(int fd, std::uint64_t id, const std::string& pdu, bool& bound, std::string& pending) {
    if (const auto bind = decode_bind(pdu)) {
        bound = bind->abstract == interface_ && bind->transfer == ndr_syntax();
        return write_all(fd, encode_bind_ack(bind->callId, bound, ""));
    }
    const auto request = decode_request(pdu);
    const auto header = parse_header(pdu);
    if (!request || !bound) {
        write_all(fd, encode(Fault{header ? header->callId : 0, kNcaProtoError}));
        return false;
    }
    if (request->flags & kFirstFrag) pending.clear();
    pending += request->stub;
    if (pending.size() > kMaxRequest) {
        write_all(fd, encode(Fault{request->callId, kNcaProtoError}));
        return false;
    }
    if (!(request->flags & kLastFrag)) return true;
    const std::string stub = std::move(pending);
    pending.clear();
    if (request->opnum >= procedures_) return write_all(fd, encode(Fault{request->callId, kNcaOpRangeError}));
    const auto answer = dispatcher_.call(id, request->opnum, stub);
    if (!answer) return write_all(fd, encode(Fault{request->callId, kRpcXBadStubData}));
    return send_response(fd, request->callId, *answer);
}

}  // namespace vqr::platform::rpc
