/*
 * Reads a version value from a file on disk by handing find_version_value a reader over a
 * descriptor opened read-only with close-on-exec. The reader uses pread at absolute offsets, so no
 * file position is shared between reads. The descriptor closes when fd leaves scope, after the
 * parser has returned.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/unique_fd.h"
#include "platform/version/version_info.h"

namespace vqr::platform {

std::optional<std::string> read_version_value(const std::filesystem::path& file, std::string_view key) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    return find_version_value(
        [&fd](std::uint64_t offset, std::size_t length, std::string& out) {
            out.resize(length);
            std::size_t done = 0;
            // pread may return fewer bytes than asked, so the loop continues from where it
            // stopped. EINTR retries, while 0 (end of file before `length`) or any other error
            // fails the whole read.
            while (done < length) {
                const ssize_t n = ::pread(fd.get(), out.data() + done, length - done, static_cast<off_t>(offset + done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += static_cast<std::size_t>(n);
            }
            return true;
        },
        key);
}

}  // namespace vqr::platform
