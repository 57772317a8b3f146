/*
 * Names, opens and checks Unix stream sockets in the abstract namespace. local_socket_name builds
 * a name per user and per root, abstract_address turns it into a sockaddr_un with a leading NUL,
 * and listen_local_socket and connect_local_socket bind or connect on that address. Both connect
 * and accept drop a peer whose credentials show another effective user id. Every failure comes
 * back as an empty UniqueFd.
 */
#include "platform/core/local_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/core/format.h"
#include "platform/core/hash.h"
#include "platform/core/root.h"

namespace vqr::platform {
namespace {

// The first byte of an abstract address is NUL; the name takes the rest of sun_path.
constexpr std::size_t kMaxName = sizeof(sockaddr_un::sun_path) - 1;

struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
};

// Rejects an empty name and one longer than kMaxName. The zero-initialised address already holds
// the leading NUL in sun_path[0]. The length counts only the used bytes, because an abstract name
// has no terminator and trailing zeros would become part of it.
std::optional<Address> abstract_address(std::string_view socketName) {
    if (socketName.empty() || socketName.size() > kMaxName) return std::nullopt;
    Address a;
    a.addr.sun_family = AF_UNIX;
    std::memcpy(a.addr.sun_path + 1, socketName.data(), socketName.size());
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    return a;
}

}  // namespace

std::string local_socket_name(std::string_view area, std::string_view name) {
    const std::string prefix =
        format("vqr-%u-%s/", static_cast<unsigned>(::geteuid()), root_tag().c_str()) + std::string(area) + "/";
    std::string leaf = object_file_name(name);
    // Only the leaf is shortened: a name whose escaped form would overflow becomes '#' plus 16 hex
    // digits of its hash, 17 characters in all.
    if (prefix.size() + leaf.size() > kMaxName)
        leaf = format("#%016llx", static_cast<unsigned long long>(fnv1a64(name)));
    return prefix + leaf;
}

UniqueFd listen_local_socket(std::string_view socketName, int backlog) {
    const auto a = abstract_address(socketName);
    if (!a) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a->addr), a->length) != 0 ||
        ::listen(fd.get(), backlog) != 0)
        return {};
    return fd;
}

UniqueFd connect_local_socket(std::string_view socketName, int timeoutMs) {
    const auto a = abstract_address(socketName);
    if (!a) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    if (timeoutMs > 0) set_socket_timeouts(fd.get(), timeoutMs, timeoutMs);
    int r;
    do {
        r = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a->addr), a->length);
    } while (r != 0 && errno == EINTR);
    if (r != 0 || !peer_is_same_user(fd.get())) return {};
    return fd;
}

UniqueFd accept_local_client(int listener) {
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd || !peer_is_same_user(fd.get())) return {};
    return fd;
}

void set_socket_timeouts(int fd, int receiveMs, int sendMs) {
    // Splits milliseconds into seconds and microseconds, e.g. 1500 ms becomes 1 s and 500000 µs.
    const auto timeout = [](int ms) { return timeval{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000}; };
    const timeval receive = timeout(receiveMs);
    const timeval send = timeout(sendMs);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
}

bool peer_is_same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

}  // namespace vqr::platform
