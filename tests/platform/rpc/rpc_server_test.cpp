// The server under many idle or stalled connections: its threads stay bounded, real clients
// are still served, and connections that stall or idle are closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/client.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/server.h"
#include "platform/rpc/transport.h"
#include "tests/platform/rpc/rpc_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test::rpc {
namespace {

std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(RpcServerLoad, IdleConnectionsLeaveTheThreadsBoundedAndARealClientServed) {
    const std::size_t before = thread_count();
    EchoDispatcher dispatcher;
    prpc::Server server(kIface, 3, dispatcher);
    ASSERT_TRUE(server.listen_local(""));
    const std::uint16_t port = server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0);
    ASSERT_NE(port, 0);
    ::setenv("VQR_RPC_PIPE_PORT", std::to_string(port).c_str(), 1);
    // Both acceptors and every connection the server keeps, nothing for the idle rest, and a few
    // for the runtime (ThreadSanitizer starts a thread of its own on the first thread made).
    const std::size_t bound = before + 2 + prpc::ServerLimits{}.connections + 2;

    struct Case {
        const char* binding;
        bool local;
    } cases[] = {{"ncalrpc:", true}, {"ncacn_np:127.0.0.1[\\pipe\\TEST]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        std::vector<platform::UniqueFd> idle;
        for (int i = 0; i < 500; ++i) {
            idle.push_back(c.local ? prpc::connect_local(kIface.uuid.to_string(), 10000)
                                   : connect_loopback(port, 10000));
            ASSERT_TRUE(idle.back()) << i;
        }
        // Served after every idle connection ahead of it was accepted.
        prpc::Client client(binding(c.binding), kIface, 10000);
        EXPECT_EQ(client.call(0, "abc"), "cba");
        EXPECT_LE(thread_count(), bound);
    }
}

// Waits for the server to close `fd`: true on end of stream, false when it stays open.
bool closed_by_server(int fd) {
    char byte;
    for (;;) {
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got == 0) return true;
        if (got < 0) return false;
    }
}

TEST(RpcServerLoad, ClosesConnectionsThatStallOrIdle) {
    prpc::ServerLimits limits;
    limits.handshakeMs = 200;
    limits.requestMs = 200;
    limits.idleMs = 400;
    EchoDispatcher dispatcher;
    prpc::Server server(kIface, 3, dispatcher, limits);
    ASSERT_TRUE(server.listen_local(""));
    const std::uint16_t port = server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0);
    ASSERT_NE(port, 0);

    const std::string bind = prpc::encode(prpc::Bind{1, 0, kIface, prpc::ndr_syntax()});
    const std::string request =
        prpc::encode(prpc::Request{2, 0, 0, prpc::kFirstFrag | prpc::kLastFrag, std::string(40, 'x')});
    struct Case {
        const char* what;
        bool local;
        std::string sent;
        bool bound;  // the server answers a bind first
    } cases[] = {
        {"pipe opened with nothing sent", false, "", false},
        {"pipe open cut short", false, "VQ", false},
        {"local, nothing sent", true, "", false},
        {"local, bind cut short", true, bind.substr(0, 30), false},
        {"local, bound and then idle", true, bind, true},
        {"local, request cut short", true, bind + request.substr(0, 20), true},
        {"local, first of several fragments only", true,
         bind + prpc::encode(prpc::Request{2, 0, 0, prpc::kFirstFrag, "x"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::UniqueFd fd =
            c.local ? prpc::connect_local(kIface.uuid.to_string(), 5000) : connect_loopback(port, 5000);
        ASSERT_TRUE(fd);
        ASSERT_TRUE(prpc::write_all(fd.get(), c.sent));
        if (c.bound) {
            const auto ack = prpc::read_pdu(fd.get(), prpc::deadline_in(5000));
            ASSERT_TRUE(ack && prpc::decode_bind_answer(*ack) && prpc::decode_bind_answer(*ack)->accepted);
        }
        EXPECT_TRUE(closed_by_server(fd.get()));
    }
    EXPECT_EQ(dispatcher.calls, 0);
}

// The acceptors sleep until a client calls or the server stops.
TEST(RpcServerLoad, IdleAcceptorsSleep) {
    std::thread([] {}).join();  // ThreadSanitizer's own thread, which wakes on its own, starts here
    const std::set<int> before = thread_ids();
    EchoDispatcher dispatcher;
    prpc::Server server(kIface, 3, dispatcher);
    ASSERT_TRUE(server.listen_local(""));
    ASSERT_NE(server.listen_pipe("\\pipe\\TEST", "127.0.0.1", 0), 0);
    const std::set<int> acceptors = threads_started_since(before);
    EXPECT_EQ(acceptors.size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long long woken = wakeups_of(acceptors);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Acceptors looking for a stop every 100 ms would wake twenty times.
    EXPECT_LE(wakeups_of(acceptors) - woken, 1);
    server.stop();
    EXPECT_TRUE(threads_started_since(before).empty());
}

}  // namespace
}  // namespace vqr::test::rpc
