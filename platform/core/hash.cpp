/*
 * Hashes bytes with 64-bit FNV-1a, XORing each byte into the state before multiplying it.
 */
#include "platform/core/hash.h"

namespace vqr::platform {

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace vqr::platform
