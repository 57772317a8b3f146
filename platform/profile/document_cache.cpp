#include "platform/profile/document_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/file.h"

namespace vqr::platform::profile {
namespace fs = std::filesystem;

namespace {

// Longer than the coarsest timestamp granularity a data file is likely to meet (2 s on FAT).
constexpr std::time_t kSettledSeconds = 3;
// Files a process reads over and over: the data file, the installation profile, a few more.
constexpr std::size_t kKeptFiles = 16;

struct Stamp {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;

    bool operator==(const Stamp& other) const {
        return dev == other.dev && ino == other.ino && size == other.size && mtime.tv_sec == other.mtime.tv_sec &&
               mtime.tv_nsec == other.mtime.tv_nsec && ctime.tv_sec == other.ctime.tv_sec &&
               ctime.tv_nsec == other.ctime.tv_nsec;
    }
};

std::optional<Stamp> stamp_of(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A change made from now on gets later times than these.
bool settled(const Stamp& stamp) {
    const std::time_t limit = std::time(nullptr) - kSettledSeconds;
    return stamp.mtime.tv_sec < limit && stamp.ctime.tv_sec < limit;
}

struct Kept {
    std::string path;
    Stamp stamp;
    std::shared_ptr<const Document> document;
};

struct KeptFiles {
    std::mutex mutex;
    std::list<Kept> files;  // most recently used first
};
// Made on first use: a library's static initialisers may read a profile before this file's
// globals would be constructed.
KeptFiles& kept_files() {
    static KeptFiles kept;
    return kept;
}

}  // namespace

std::shared_ptr<const Document> read_document(const fs::path& file) {
    const std::optional<Stamp> before = stamp_of(file);
    if (before) {
        KeptFiles& kept = kept_files();
        const std::lock_guard lock(kept.mutex);
        const auto found =
            std::find_if(kept.files.begin(), kept.files.end(), [&](const Kept& k) { return k.path == file.native(); });
        if (found != kept.files.end() && found->stamp == *before) {
            kept.files.splice(kept.files.begin(), kept.files, found);
            return found->document;
        }
    }
    // Not make_shared: its type tag is a unique symbol, and a module holding one can never be
    // unloaded (modules that link this file are loaded, unloaded and replaced).
    std::shared_ptr<const Document> document(new Document(Document::parse(read_file(file).value_or(std::string()))));
    // Kept only when the file stayed the same around the read and cannot change unseen.
    const std::optional<Stamp> after = stamp_of(file);
    if (before && after && *before == *after && settled(*after)) {
        KeptFiles& kept = kept_files();
        const std::lock_guard lock(kept.mutex);
        kept.files.remove_if([&](const Kept& k) { return k.path == file.native(); });
        kept.files.push_front(Kept{file.string(), *after, document});
        if (kept.files.size() > kKeptFiles) kept.files.pop_back();
    }
    return document;
}

}  // namespace vqr::platform::profile
