/*
 * Implements the byte streams under the PDUs: deadlines, local and TCP listeners and connectors,
 * the named-pipe open preamble, and bounded reads and writes. Each blocking read polls against a
 * steady-clock Deadline before a non-blocking recv, so one deadline can span several reads.
 * connect_pipe and accept_pipe_open run the same preamble from the two ends: the pipe_auth proof,
 * then the pipe name and a little-endian status reply. read_pdu builds on read_exact and
 * parse_header to return one whole fragment.
 */
#include "platform/rpc/transport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/core/local_socket.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/pipe_auth.h"

namespace vqr::platform::rpc {
namespace {

constexpr std::string_view kPipeMagic = "VQNP";
constexpr std::size_t kMaxPipeName = 256;
constexpr int kBacklog = 64;
constexpr std::uint32_t kPipeOpen = 0;
constexpr std::uint32_t kNoSuchPipe = 2;
constexpr std::uint32_t kAccessDenied = 5;

// Clamped at zero so that a passed deadline makes poll return at once; a negative poll timeout
// would wait forever.
int remaining_ms(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Deadline::clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string local_name(std::string_view endpoint) { return local_socket_name("rpc", endpoint); }

std::optional<std::string> read_pipe_name(int fd, Deadline deadline) {
    char head[6];
    if (!read_exact(fd, head, sizeof head, deadline) || std::string_view(head, 4) != kPipeMagic) return std::nullopt;
    // The length is little-endian: bytes 0x0C 0x00 give 12.
    const std::size_t length = static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8;
    // An empty name is refused, and the name buffer is bounded at 256 bytes.
    if (length == 0 || length > kMaxPipeName) return std::nullopt;
    std::string name(length, '\0');
    if (!read_exact(fd, name.data(), length, deadline)) return std::nullopt;
    return name;
}

bool answer_pipe_open(int fd, std::uint32_t status) {
    // Little-endian like the name length: status 5 goes out as 05 00 00 00.
    const char bytes[4] = {static_cast<char>(status & 0xFF), static_cast<char>((status >> 8) & 0xFF),
                           static_cast<char>((status >> 16) & 0xFF), static_cast<char>(status >> 24)};
    return write_all(fd, std::string_view(bytes, 4));
}

}  // namespace

Deadline deadline_in(int ms) { return Deadline::clock::now() + std::chrono::milliseconds(ms); }

std::uint16_t pipe_port() {
    const char* text = std::getenv("VQR_RPC_PIPE_PORT");
    unsigned value = 0;
    if (text != nullptr) {
        const std::string_view s = text;
        // The whole value must be digits giving 1 to 65535; "4455x", "0", "70000" or an
        // out-of-range number fall back to 4455.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec == std::errc{} && end == s.data() + s.size() && value > 0 && value < 65536)
            return static_cast<std::uint16_t>(value);
    }
    return 4455;
}

UniqueFd connect_local(std::string_view endpoint, int timeoutMs) {
    if (endpoint.empty()) return {};
    return connect_local_socket(local_name(endpoint), timeoutMs);
}

UniqueFd connect_pipe(std::string_view server, std::string_view pipe, int timeoutMs) {
    // The same 256-byte bound the server applies, which also keeps the length within its two
    // bytes.
    if (pipe.size() > kMaxPipeName) return {};
    const auto secret = pipe_secret();
    if (!secret) return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host(server);
    const std::string port = std::to_string(pipe_port());
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return {};
    UniqueFd fd;
    // Tries each resolved address in turn until one connects.
    for (addrinfo* a = found; a != nullptr && !fd; a = a->ai_next) {
        UniqueFd candidate(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!candidate) continue;
        set_socket_timeouts(candidate.get(), timeoutMs, timeoutMs);
        if (::connect(candidate.get(), a->ai_addr, a->ai_addrlen) == 0) fd = std::move(candidate);
    }
    ::freeaddrinfo(found);
    if (!fd) return {};
    const int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // One deadline covers both the proof exchange and the reply to the pipe open.
    const Deadline deadline = deadline_in(timeoutMs);
    if (!prove_to_server(fd.get(), *secret, deadline)) return {};
    std::string open(kPipeMagic);
    open += static_cast<char>(pipe.size() & 0xFF);
    open += static_cast<char>(pipe.size() >> 8);
    open += pipe;
    unsigned char status[4];
    // Any nonzero status, 2 and 5 included, fails the connection.
    if (!write_all(fd.get(), open) || !read_exact(fd.get(), reinterpret_cast<char*>(status), 4, deadline) ||
        (status[0] | status[1] | status[2] | status[3]) != 0)
        return {};
    return fd;
}

UniqueFd listen_local(std::string_view endpoint) {
    if (endpoint.empty()) return {};
    return listen_local_socket(local_name(endpoint), kBacklog);
}

UniqueFd listen_tcp(std::string_view address, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST means no name lookup; only the first result is bound.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string host(address);
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return {};
    UniqueFd fd(::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol));
    const int one = 1;
    // SO_REUSEADDR lets a restarted server bind a port whose earlier connections are still
    // closing.
    const bool ok = fd && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(fd.get(), found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd.get(), kBacklog) == 0;
    ::freeaddrinfo(found);
    return ok ? std::move(fd) : UniqueFd{};
}

std::uint16_t bound_port(int listener) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    // After binding port 0, this reports the port the kernel chose.
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

UniqueFd accept_client(int listener, int sendTimeoutMs) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // The listener's address family picks the local accept, which checks the peer's user, or plain
    // accept4 for TCP.
    UniqueFd fd = addr.ss_family == AF_UNIX ? accept_local_client(listener)
                                            : UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    // Only sends get a time limit from the argument; server reads are bounded by the deadlines
    // given to read_exact.
    if (fd) set_socket_timeouts(fd.get(), 0, sendTimeoutMs);
    return fd;
}

bool accept_pipe_open(int fd, std::string_view pipe, std::string_view secret, Deadline deadline) {
    if (!check_client_proof(fd, secret, deadline)) {
        // A failed proof is answered with status 5; the open fails whether or not that write
        // succeeds.
        answer_pipe_open(fd, kAccessDenied);
        return false;
    }
    const auto opened = read_pipe_name(fd, deadline);
    // A missing or malformed name gets no status reply.
    if (!opened) return false;
    const bool known = *opened == pipe;
    // An unknown name is still answered, with status 2, before being refused.
    return answer_pipe_open(fd, known ? kPipeOpen : kNoSuchPipe) && known;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // A zero-byte send counts as failure, so the loop cannot spin.
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool wait_readable(int fd, Deadline deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, remaining_ms(deadline));
        if (r < 0 && errno == EINTR) continue;
        // Also true for hang-up or error events, which the following recv then reports.
        return r > 0;
    }
}

bool read_exact(int fd, char* out, std::size_t n, Deadline deadline) {
    while (n > 0) {
        if (!wait_readable(fd, deadline)) return false;
        // MSG_DONTWAIT keeps recv from blocking past the deadline when poll reports readiness
        // without data; EAGAIN returns to polling.
        const ssize_t got = ::recv(fd, out, n, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A zero return means the peer closed the stream.
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> read_pdu(int fd, Deadline deadline) {
    std::string pdu(kHeaderSize, '\0');
    if (!read_exact(fd, pdu.data(), kHeaderSize, deadline)) return std::nullopt;
    const auto header = parse_header(pdu);
    if (!header) return std::nullopt;
    // parse_header guarantees 16 <= fragLength <= kMaxFrag, so the buffer stays within 5840 bytes
    // and the subtraction below cannot underflow.
    pdu.resize(header->fragLength);
    if (!read_exact(fd, pdu.data() + kHeaderSize, header->fragLength - kHeaderSize, deadline)) return std::nullopt;
    return pdu;
}

}  // namespace vqr::platform::rpc
