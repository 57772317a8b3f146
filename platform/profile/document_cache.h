#pragma once
// Parsed profile files kept while the file on disk stays the one that was read. A status poll
// reads the model's data file several times; parsing it each time cost more than the rest of the
// poll. A file counts as the same while its device, inode, size, modification and change times
// are; one whose times are not yet a few seconds old is read again every time, since a second
// change within the timestamps' granularity would not show in them.
#include <filesystem>
#include <memory>

#include "platform/profile/document.h"

namespace vqr::platform::profile {

// The file's document; an empty one when the file cannot be read.
std::shared_ptr<const Document> read_document(const std::filesystem::path& file);

}  // namespace vqr::platform::profile
