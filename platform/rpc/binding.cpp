/*
 * Composes and parses RPC string bindings for the two supported protocol sequences, and derives a
 * Windows-style computer name from the host name.
 */
#include "platform/rpc/binding.h"

#include <unistd.h>

#include "platform/core/text.h"

namespace vqr::platform::rpc {

// For example ("ncacn_np", "SRV", "ep") gives "ncacn_np:SRV[ep]"; an empty endpoint leaves off the
// brackets, so ("ncalrpc", "", "") gives "ncalrpc:".
std::string compose_string_binding(std::string_view protseq, std::string_view address, std::string_view endpoint) {
    std::string s(protseq);
    s += ':';
    s += address;
    if (!endpoint.empty()) {
        s += '[';
        s += endpoint;
        s += ']';
    }
    return s;
}

std::uint32_t Binding::from_string(std::string_view text, Binding& out) {
    const auto colon = text.find(':');
    // Splits at the first colon and refuses any '@' outright; `out` is written only after every
    // check passes.
    if (colon == std::string_view::npos || text.find('@') != std::string_view::npos) return RPC_S_INVALID_STRING_BINDING;
    Binding b;
    b.protseq = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const auto open = rest.find('[');
    b.address = std::string(rest.substr(0, open));
    if (open != std::string_view::npos) {
        if (rest.back() != ']') return RPC_S_INVALID_STRING_BINDING;
        // The endpoint runs from after the first '[' up to the final ']', e.g. "SRV[ep]" yields
        // address "SRV" and endpoint "ep"; stray brackets left in either part are refused.
        b.endpoint = std::string(rest.substr(open + 1, rest.size() - open - 2));
        if (b.endpoint.find_first_of("[]") != std::string::npos) return RPC_S_INVALID_STRING_BINDING;
    }
    if (b.address.find_first_of("[]") != std::string::npos) return RPC_S_INVALID_STRING_BINDING;
    if (b.protseq == "ncalrpc") {
        if (!b.address.empty()) return RPC_S_INVALID_STRING_BINDING;
    } else if (b.protseq == "ncacn_np") {
        if (b.address.empty() || b.endpoint.empty()) return RPC_S_INVALID_STRING_BINDING;
    } else {
        return RPC_S_PROTSEQ_NOT_SUPPORTED;
    }
    out = std::move(b);
    return RPC_S_OK;
}

std::string computer_name() {
    char host[256] = {};
    // The buffer is zeroed and one byte short is passed, so the name stays terminated even when
    // truncated. E.g. "fileserver-primary.lan" becomes "FILESERVER-PRIM".
    if (::gethostname(host, sizeof host - 1) != 0) return "LOCALHOST";
    std::string_view name = host;
    name = name.substr(0, name.find('.')).substr(0, 15);
    return ascii_upper(name);
}

}  // namespace vqr::platform::rpc
