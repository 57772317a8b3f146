#pragma once
// What the RPC tests share: the interface they serve, a dispatcher that echoes, bindings and
// plain TCP connections that speak whatever a test writes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/local_socket.h"
#include "platform/core/unique_fd.h"
#include "platform/rpc/binding.h"
#include "platform/rpc/server.h"
#include "platform/rpc/uuid.h"

namespace vqr::test::rpc {

namespace prpc = platform::rpc;

inline const prpc::SyntaxId kIface{*prpc::Uuid::parse("749286b0-bbf4-11d2-b3c8-0090cc003031"), 1, 0};

// Echoes the stub reversed; opnum 1 faults; counts calls and disconnections.
class EchoDispatcher : public prpc::Dispatcher {
public:
    std::optional<std::string> call(std::uint64_t, std::uint16_t opnum, std::string_view stub) override {
        ++calls;
        if (opnum == 1) return std::nullopt;
        return std::string(stub.rbegin(), stub.rend());
    }
    void disconnected(std::uint64_t) override { ++disconnects; }
    std::atomic<int> calls{0};
    std::atomic<int> disconnects{0};
};

inline prpc::Binding binding(const char* text) {
    prpc::Binding b;
    EXPECT_EQ(prpc::Binding::from_string(text, b), prpc::RPC_S_OK);
    return b;
}

// A TCP connection to 127.0.0.1:`port` whose receive waits at most `timeoutMs`.
inline platform::UniqueFd connect_loopback(std::uint16_t port, int timeoutMs) {
    platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    platform::set_socket_timeouts(fd.get(), timeoutMs, timeoutMs);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return {};
    return fd;
}

}  // namespace vqr::test::rpc
