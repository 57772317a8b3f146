#pragma once
// SHA-256 and HMAC-SHA-256 (FIPS 180-4, RFC 2104), for proofs of a shared secret.
#include <string>
#include <string_view>

namespace vqr::platform {

// The 32-byte digest.
std::string sha256(std::string_view bytes);
std::string hmac_sha256(std::string_view key, std::string_view message);

// Compares without an early exit, so the time taken tells nothing about where two proofs differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace vqr::platform
