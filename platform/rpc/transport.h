#pragma once
// Byte streams that carry PDUs. "ncalrpc" is a Unix socket under the root,
// <root>/rpc/lrpc/<endpoint>.sock, private to the user (the peer's uid is checked both ways).
// "ncacn_np" is a named pipe of a named server, reached over TCP: the client opens the pipe by
// sending "VQNP", a 16-bit little-endian length and the pipe name ("\pipe\NAME"), and the server
// answers a 32-bit status (0 = open, 2 = no such pipe); then the stream carries PDUs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace vqr::platform::rpc {

// TCP port of the named-pipe service: $VQR_RPC_PIPE_PORT when it holds a port number, else 4455.
std::uint16_t pipe_port();

std::filesystem::path local_socket_path(std::string_view endpoint);

// Connected streams with send and receive timeouts of `timeoutMs`; an invalid fd on failure.
UniqueFd connect_local(std::string_view endpoint, int timeoutMs);
UniqueFd connect_pipe(std::string_view server, std::string_view pipe, int timeoutMs);

// Listening sockets; an invalid fd on failure. The pipe listener binds `address` (numeric) and
// `port` (0 = any, see bound_port).
UniqueFd listen_local(std::string_view endpoint);
UniqueFd listen_tcp(std::string_view address, std::uint16_t port);
std::uint16_t bound_port(int listener);
// Accepts one client of a local listener only when it runs as this user.
UniqueFd accept_client(int listener, int timeoutMs);
// Server side of the pipe preamble: the pipe name the client opened, nullopt on a bad preamble.
std::optional<std::string> read_pipe_open(int fd);
bool answer_pipe_open(int fd, std::uint32_t status);

bool write_all(int fd, std::string_view bytes);
// One whole PDU (header checked), nullopt on end of stream, timeout or a bad header.
std::optional<std::string> read_pdu(int fd);

}  // namespace vqr::platform::rpc
