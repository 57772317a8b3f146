#pragma once
// Server side: serves one interface on local endpoints and named pipes, one thread per
// listener and per connection, all owned and joined by the server.
#include <condition_variable>
#include <cstddef>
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

// What keeps a server serving when clients stall, idle or come in numbers. A connection buffers
// at most one fragment and a request of 1 MiB.
struct ServerLimits {
    // A new connection proves itself, opens its pipe and binds within this time.
    int handshakeMs = 10000;
    // Once a PDU has started, its rest, and the further fragments of a request, within this time;
    // also the longest a send to the client may block.
    int requestMs = 10000;
    // An association without a call for this long is closed (its context handles run down).
    int idleMs = 15 * 60 * 1000;
    // Connections served at once, one thread each. When all are taken, a new connection ends the
    // oldest one still in its handshake; when all are bound associations, it is closed.
    std::size_t connections = 32;
};

class Server {
public:
    // `procedures` is the interface's procedure count; higher numbers fault with op range error.
    Server(SyntaxId interfaceId, std::uint16_t procedures, Dispatcher& dispatcher, ServerLimits limits = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // ncalrpc; an empty endpoint listens where clients without an endpoint look (the interface).
    bool listen_local(std::string_view endpoint);
    // ncacn_np over TCP: pipe name ("\pipe\NAME"), numeric listen address, port (0 = any).
    // Clients must prove the user's pipe secret, whatever the address. Answers the bound port,
    // 0 on failure (also when the secret cannot be had).
    std::uint16_t listen_pipe(std::string_view pipe, std::string_view address, std::uint16_t port);
    // Stops listening, ends every connection and joins all threads.
    void stop();

private:
    struct Connection {
        UniqueFd fd;
        std::thread thread;
        bool established = false;  // under mutex_: the client has bound the interface
        bool done = false;         // under mutex_: the thread has finished and may be joined
    };
    struct Pipe {
        std::string name;
        std::string secret;
    };
    void accept_loop(int listener, const std::optional<Pipe>& pipe);
    void reap_finished();  // with mutex_ held
    // With mutex_ held: true once a connection may be added (see ServerLimits::connections).
    bool make_room(std::unique_lock<std::mutex>& lock);
    void serve(Connection& c, std::uint64_t id, const std::optional<Pipe>& pipe);
    bool handle(int fd, std::uint64_t id, const std::string& pdu, bool& bound, std::string& pending);

    SyntaxId interface_;
    std::uint16_t procedures_;
    Dispatcher& dispatcher_;
    ServerLimits limits_;
    std::mutex mutex_;
    std::condition_variable finished_;  // a connection's thread has finished
    bool stopping_ = false;
    UniqueFd stop_;  // an eventfd, readable once stop() has begun: ends the acceptors' waits
    std::uint64_t nextId_ = 1;
    std::vector<UniqueFd> listeners_;
    std::vector<std::thread> acceptors_;
    std::list<Connection> connections_;
};

}  // namespace vqr::platform::rpc
