/*
 * Closes any descriptor already held before taking the new one.
 */
#include "platform/core/unique_fd.h"

#include <unistd.h>

namespace vqr::platform {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace vqr::platform
