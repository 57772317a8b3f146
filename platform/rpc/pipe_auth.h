#pragma once
// Proof at pipe open that client and server act for the same user. Each user has a secret of
// 32 random bytes in <root>/rpc/pipe.key (0600, made on first use; a client on another machine
// needs a copy of it). Neither end sends the secret: the client sends "VQNA" and a random
// challenge, the server answers its own challenge and HMAC-SHA-256(secret, "server" + both
// challenges), and the client answers HMAC-SHA-256(secret, "client" + both challenges).
#include <optional>
#include <string>
#include <string_view>

#include "platform/rpc/transport.h"

namespace vqr::platform::rpc {

// The user's pipe secret, made when missing; nullopt when it cannot be made or read, or when the
// file is not a regular file of this user that only the user may read or write.
std::optional<std::string> pipe_secret();

// Client side: true when the server proved the secret; the client's proof is then sent.
bool prove_to_server(int fd, std::string_view secret, Deadline deadline);
// Server side: true when the client proved the secret.
bool check_client_proof(int fd, std::string_view secret, Deadline deadline);

}  // namespace vqr::platform::rpc
