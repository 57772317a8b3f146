#include "platform/rpc/transport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/core/root.h"
#include "platform/rpc/pdu.h"

namespace vqr::platform::rpc {
namespace {

constexpr std::string_view kPipeMagic = "VQNP";
constexpr std::size_t kMaxPipeName = 256;

void set_timeouts(int fd, int timeoutMs) {
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool read_exact(int fd, char* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, out, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

std::optional<sockaddr_un> local_address(std::string_view endpoint) {
    const std::string path = local_socket_path(endpoint).string();
    sockaddr_un addr{};
    if (endpoint.empty() || path.size() >= sizeof addr.sun_path) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return addr;
}

}  // namespace

std::uint16_t pipe_port() {
    const char* text = std::getenv("VQR_RPC_PIPE_PORT");
    unsigned value = 0;
    if (text != nullptr) {
        const std::string_view s = text;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec == std::errc{} && end == s.data() + s.size() && value > 0 && value < 65536)
            return static_cast<std::uint16_t>(value);
    }
    return 4455;
}

std::filesystem::path local_socket_path(std::string_view endpoint) {
    const auto dir = root_subdir("rpc") / "lrpc";
    std::error_code ec;
    if (std::filesystem::create_directories(dir, ec)) ::chmod(dir.c_str(), 0700);
    return dir / (object_file_name(endpoint) + ".sock");
}

UniqueFd connect_local(std::string_view endpoint, int timeoutMs) {
    const auto addr = local_address(endpoint);
    if (!addr) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    set_timeouts(fd.get(), timeoutMs);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
        !peer_is_this_user(fd.get()))
        return {};
    return fd;
}

UniqueFd connect_pipe(std::string_view server, std::string_view pipe, int timeoutMs) {
    if (pipe.size() > kMaxPipeName) return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host(server);
    const std::string port = std::to_string(pipe_port());
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return {};
    UniqueFd fd;
    for (addrinfo* a = found; a != nullptr && !fd; a = a->ai_next) {
        UniqueFd candidate(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!candidate) continue;
        set_timeouts(candidate.get(), timeoutMs);
        if (::connect(candidate.get(), a->ai_addr, a->ai_addrlen) == 0) fd = std::move(candidate);
    }
    ::freeaddrinfo(found);
    if (!fd) return {};
    const int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string open(kPipeMagic);
    open += static_cast<char>(pipe.size() & 0xFF);
    open += static_cast<char>(pipe.size() >> 8);
    open += pipe;
    unsigned char status[4];
    if (!write_all(fd.get(), open) || !read_exact(fd.get(), reinterpret_cast<char*>(status), 4) ||
        (status[0] | status[1] | status[2] | status[3]) != 0)
        return {};
    return fd;
}

UniqueFd listen_local(std::string_view endpoint) {
    const auto addr = local_address(endpoint);
    if (!addr) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    ::unlink(addr->sun_path);  // a socket left by a server that died
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) return {};
    ::chmod(addr->sun_path, 0600);
    if (::listen(fd.get(), 16) != 0) return {};
    return fd;
}

UniqueFd listen_tcp(std::string_view address, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string host(address);
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return {};
    UniqueFd fd(::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol));
    const int one = 1;
    const bool ok = fd && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(fd.get(), found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd.get(), 16) == 0;
    ::freeaddrinfo(found);
    return ok ? std::move(fd) : UniqueFd{};
}

std::uint16_t bound_port(int listener) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

UniqueFd accept_client(int listener, int timeoutMs) {
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) return {};
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    if (addr.ss_family == AF_UNIX && !peer_is_this_user(fd.get())) return {};
    set_timeouts(fd.get(), timeoutMs);
    return fd;
}

std::optional<std::string> read_pipe_open(int fd) {
    char head[6];
    if (!read_exact(fd, head, sizeof head) || std::string_view(head, 4) != kPipeMagic) return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8;
    if (length == 0 || length > kMaxPipeName) return std::nullopt;
    std::string name(length, '\0');
    if (!read_exact(fd, name.data(), length)) return std::nullopt;
    return name;
}

bool answer_pipe_open(int fd, std::uint32_t status) {
    const char bytes[4] = {static_cast<char>(status & 0xFF), static_cast<char>((status >> 8) & 0xFF),
                           static_cast<char>((status >> 16) & 0xFF), static_cast<char>(status >> 24)};
    return write_all(fd, std::string_view(bytes, 4));
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::optional<std::string> read_pdu(int fd) {
    std::string pdu(kHeaderSize, '\0');
    if (!read_exact(fd, pdu.data(), kHeaderSize)) return std::nullopt;
    const auto header = parse_header(pdu);
    if (!header) return std::nullopt;
    pdu.resize(header->fragLength);
    if (!read_exact(fd, pdu.data() + kHeaderSize, header->fragLength - kHeaderSize)) return std::nullopt;
    return pdu;
}

}  // namespace vqr::platform::rpc
