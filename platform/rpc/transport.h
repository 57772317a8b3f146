#pragma once
// Byte streams that carry PDUs. "ncalrpc" is a local socket of the user and root (see
// platform/core/local_socket.h), the endpoint naming it; the peer's user is checked both ways.
// "ncacn_np" is a named pipe of a named server, reached over TCP. Both ends first prove that they
// hold the user's pipe secret (pipe_auth.h); then the client opens the pipe by sending "VQNP", a
// 16-bit little-endian length and the pipe name ("\pipe\NAME"), and the server answers a 32-bit
// status (0 = open, 2 = no such pipe, 5 = no proof); then the stream carries PDUs.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace vqr::platform::rpc {

using Deadline = std::chrono::steady_clock::time_point;
Deadline deadline_in(int ms);

// TCP port of the named-pipe service: $VQR_RPC_PIPE_PORT when it holds a port number, else 4455.
std::uint16_t pipe_port();

// Connected streams with send and receive timeouts of `timeoutMs`; an invalid fd on failure,
// also when the server does not prove the pipe secret.
UniqueFd connect_local(std::string_view endpoint, int timeoutMs);
UniqueFd connect_pipe(std::string_view server, std::string_view pipe, int timeoutMs);

// Listening sockets; an invalid fd on failure, and for a local endpoint also while another
// server listens on it. The pipe listener binds `address` (numeric) and `port` (0 = any, see
// bound_port).
UniqueFd listen_local(std::string_view endpoint);
UniqueFd listen_tcp(std::string_view address, std::uint16_t port);
std::uint16_t bound_port(int listener);
// Accepts one client; a client of a local listener only when it runs as this user. Sends wait
// at most `sendTimeoutMs`.
UniqueFd accept_client(int listener, int sendTimeoutMs);
// Server side of the pipe preamble by `deadline`: checks the client's proof of `secret`, reads
// the pipe it opens and answers it. True when the client proved the secret and opened `pipe`.
bool accept_pipe_open(int fd, std::string_view pipe, std::string_view secret, Deadline deadline);

bool write_all(int fd, std::string_view bytes);
// Reads exactly `n` bytes by `deadline`; false on end of stream, error or time-out.
bool read_exact(int fd, char* out, std::size_t n, Deadline deadline);
// True once `fd` has data (or end of stream) to read, false when `deadline` passes first.
bool wait_readable(int fd, Deadline deadline);
// One whole PDU (header checked) by `deadline`, nullopt on end of stream, time-out or a bad header.
std::optional<std::string> read_pdu(int fd, Deadline deadline);

}  // namespace vqr::platform::rpc
