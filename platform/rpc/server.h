#pragma once
// Server side: serves one interface on local endpoints and named pipes, one thread per
// listener and per connection, all owned and joined by the server.
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/unique_fd.h"
#include "platform/rpc/uuid.h"

namespace vqr::platform::rpc {

// What the server calls; it runs on connection threads, concurrently for different connections.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // The response stub for procedure `opnum`, or nullopt to fault the call as bad stub data.
    // `connection` identifies the association (context handles belong to it).
    virtual std::optional<std::string> call(std::uint64_t connection, std::uint16_t opnum, std::string_view stub) = 0;
    // The association ended: its context handles run down.
    virtual void disconnected(std::uint64_t connection) = 0;
};

class Server {
public:
    // `procedures` is the interface's procedure count; higher numbers fault with op range error.
    Server(SyntaxId interfaceId, std::uint16_t procedures, Dispatcher& dispatcher);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // ncalrpc; an empty endpoint listens where clients without an endpoint look (the interface).
    bool listen_local(std::string_view endpoint);
    // ncacn_np over TCP: pipe name ("\pipe\NAME"), numeric listen address, port (0 = any).
    // Answers the bound port, 0 on failure.
    std::uint16_t listen_pipe(std::string_view pipe, std::string_view address, std::uint16_t port);
    // Stops listening, ends every connection and joins all threads.
    void stop();

private:
    struct Connection {
        UniqueFd fd;
        std::thread thread;
        bool done = false;  // under mutex_: the thread has finished and may be joined
    };
    void accept_loop(int listener, std::optional<std::string> pipe);
    void reap_finished();  // with mutex_ held
    void serve(Connection& c, std::uint64_t id, std::optional<std::string> pipe);
    bool handle(int fd, std::uint64_t id, const std::string& pdu, bool& bound, std::string& pending);

    SyntaxId interface_;
    std::uint16_t procedures_;
    Dispatcher& dispatcher_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<UniqueFd> listeners_;
    std::vector<std::thread> acceptors_;
    std::list<Connection> connections_;
};

}  // namespace vqr::platform::rpc
