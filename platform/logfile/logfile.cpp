#include "platform/logfile/logfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/core/unique_fd.h"

namespace vqr::platform::logfile {
namespace {

// One write call per record: appends from several writers never interleave inside a record,
// and a short write counts as a failure.
bool write_whole(int fd, std::string_view bytes) {
    ssize_t n;
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool append_exclusive(const std::filesystem::path& path, std::string_view header, std::string_view record) {
    // Threads of one process take turns, so only writers in other processes can meet the lock;
    // the turn is as short as one write.
    static std::mutex turn;
    const std::lock_guard lock(turn);
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return false;
    // The lock stands for opening with read sharing only: a second writer at that instant loses its record.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    if (st.st_size == 0 && !write_whole(fd.get(), header)) return false;
    if (::lseek(fd.get(), 0, SEEK_END) < 0) return false;
    return write_whole(fd.get(), record);
}

bool append(const std::filesystem::path& path, std::string_view text) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    return fd && write_whole(fd.get(), text);
}

}  // namespace vqr::platform::logfile
