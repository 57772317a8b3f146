/*
 * Builds the machine and user names that jobs record, from the host name and the effective user's
 * password entry, with fixed or numeric fallbacks when lookup fails.
 */
#include "platform/spooler/host.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace vqr::platform::spool::detail {

std::string machine_name() {
    char host[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zeroed buffer keeps a final zero byte even if the name is cut
    // short.
    if (::gethostname(host, sizeof host - 1) != 0) return "\\\\localhost";
    return std::string("\\\\") + host;
}

std::string user_name() {
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

}  // namespace vqr::platform::spool::detail
