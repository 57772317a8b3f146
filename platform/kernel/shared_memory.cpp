#include "platform/kernel/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/root.h"
#include "platform/core/unique_fd.h"
#include "platform/kernel/object_file.h"

namespace vqr::platform {

namespace kernel {

// One attached handle: the companion object file keeps the memory's lifetime, the descriptor its
// pages. Shared by the SharedMemory and its views, so the last of them detaches.
struct Segment {
    ObjectFile file;
    UniqueFd memory;
    std::size_t size;
};

}  // namespace kernel

namespace {

// The memory's name in the system-wide namespace: the user keeps users apart, so nobody can take
// another user's name first (a segment another user made is refused on open), and the root tag
// keeps two roots of one user apart.
std::string segment_name(std::string_view name) {
    return "/vqr-" + std::to_string(::geteuid()) + "-" + root_tag() + "-" +
           kernel::object_name(kernel::ObjectKind::shared_memory, name);
}

// Opens the segment another handle created; it must be this user's.
bool open_segment(const std::string& shmName, UniqueFd& memory, std::size_t& size) {
    memory.reset(::shm_open(shmName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat st {};
    if (!memory || ::fstat(memory.get(), &st) != 0 || st.st_uid != ::geteuid() || st.st_size <= 0) return false;
    size = static_cast<std::size_t>(st.st_size);
    return true;
}

// Makes a new zeroed segment; one left by a holder that died is replaced, never reused.
bool create_segment(const std::string& shmName, std::size_t wanted, UniqueFd& memory, std::size_t& size) {
    ::shm_unlink(shmName.c_str());
    memory.reset(::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!memory) return false;
    if (::ftruncate(memory.get(), static_cast<off_t>(wanted)) != 0) {
        ::shm_unlink(shmName.c_str());
        return false;
    }
    size = wanted;
    return true;
}

}  // namespace

SharedView::SharedView(std::shared_ptr<const kernel::Segment> segment, void* base, std::size_t mapped,
                       std::byte* data, std::size_t size)
    : segment_(std::move(segment)), base_(base), mapped_(mapped), data_(data), size_(size) {}

SharedView::SharedView(SharedView&& o) noexcept
    : segment_(std::move(o.segment_)),
      base_(std::exchange(o.base_, nullptr)),
      mapped_(std::exchange(o.mapped_, 0)),
      data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)) {}

SharedView& SharedView::operator=(SharedView&& o) noexcept {
    if (this != &o) {
        unmap();
        segment_ = std::move(o.segment_);
        base_ = std::exchange(o.base_, nullptr);
        mapped_ = std::exchange(o.mapped_, 0);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
    }
    return *this;
}

SharedView::~SharedView() { unmap(); }

void SharedView::unmap() {
    if (base_) ::munmap(base_, mapped_);
    base_ = nullptr;
    segment_.reset();
}

std::optional<SharedMemory> SharedMemory::create(std::string_view name, std::size_t size, bool* alreadyExisted) {
    if (size == 0) return std::nullopt;
    return attach(name, size, alreadyExisted);
}

std::optional<SharedMemory> SharedMemory::open(std::string_view name) { return attach(name, 0, nullptr); }

std::optional<SharedMemory> SharedMemory::attach(std::string_view name, std::size_t wanted, bool* alreadyExisted) {
    const std::string shmName = segment_name(name);
    UniqueFd memory;
    std::size_t size = 0;
    auto file = kernel::ObjectFile::attach(
        kernel::ObjectKind::shared_memory, name, wanted ? kernel::Attach::create : kernel::Attach::open_existing,
        [&](int, bool existed) {
            return existed ? open_segment(shmName, memory, size) : create_segment(shmName, wanted, memory, size);
        },
        [shmName] { ::shm_unlink(shmName.c_str()); }, alreadyExisted);
    if (!file) return std::nullopt;
    return SharedMemory(std::make_shared<const kernel::Segment>(kernel::Segment{std::move(*file), std::move(memory), size}));
}

std::size_t SharedMemory::size() const { return segment_->size; }

std::optional<SharedView> SharedMemory::map(std::size_t offset, std::size_t length) const {
    const std::size_t total = segment_->size;
    if (offset >= total) return std::nullopt;
    if (length == 0) length = total - offset;
    if (length > total - offset) return std::nullopt;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t start = offset - offset % page;
    const std::size_t mapped = length + (offset - start);
    void* base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, segment_->memory.get(),
                        static_cast<off_t>(start));
    if (base == MAP_FAILED) return std::nullopt;
    return SharedView(segment_, base, mapped, static_cast<std::byte*>(base) + (offset - start), length);
}

}  // namespace vqr::platform
