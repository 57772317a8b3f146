#pragma once
// Unix stream sockets between processes of one user and one root. They live in the abstract
// namespace, named "vqr-<uid>-<root tag>/<area>/<name>": nothing is left on disk to go stale,
// the length of the root does not matter, and a name that a live process listens on cannot be
// taken over (binding it again fails). Any process may connect to an abstract name, so both ends
// check that the other runs as this user.
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace vqr::platform {

// The socket name of `name` in `area` for this user and the current root; a name too long for a
// socket address is replaced by a hash of it.
std::string local_socket_name(std::string_view area, std::string_view name);

// Listens on `socketName`; invalid when a process already listens there, or on failure.
UniqueFd listen_local_socket(std::string_view socketName, int backlog);

// Connects to `socketName` and checks that the listener runs as this user; a positive
// `timeoutMs` bounds the connect and becomes the socket's send and receive timeout.
UniqueFd connect_local_socket(std::string_view socketName, int timeoutMs);

// Accepts one connection of a local listener; invalid when the client runs as another user.
UniqueFd accept_local_client(int listener);

// True when the process at the other end of a Unix socket runs under our effective user id.
bool peer_is_same_user(int fd);

// Sets how long a receive and a send on the socket `fd` may block (0 = no limit).
void set_socket_timeouts(int fd, int receiveMs, int sendMs);

}  // namespace vqr::platform
