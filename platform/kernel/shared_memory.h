#pragma once
// Named shared memory of the processes of one root.
//
// The memory lives while any handle or view of it is open, in any process, and is destroyed with
// the last one; a later creator starts from zeroed memory. Views may cover any byte range.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace vqr::platform {

namespace kernel {
struct Segment;
}

// A mapped byte range of a shared memory; unmapped on destruction. Keeps the memory alive.
class SharedView {
public:
    SharedView(SharedView&& o) noexcept;
    SharedView& operator=(SharedView&& o) noexcept;
    SharedView(const SharedView&) = delete;
    SharedView& operator=(const SharedView&) = delete;
    ~SharedView();

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    friend class SharedMemory;
    SharedView(std::shared_ptr<const kernel::Segment> segment, void* base, std::size_t mapped, std::byte* data,
               std::size_t size);
    void unmap();

    std::shared_ptr<const kernel::Segment> segment_;
    void* base_ = nullptr;  // page-aligned start of the mapping
    std::size_t mapped_ = 0;
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

class SharedMemory {
public:
    // Creates the memory with `size` bytes (zeroed), or opens the existing one of that name, whose
    // size stays as it is; `alreadyExisted` tells which. Fails for an empty name or a size of 0.
    static std::optional<SharedMemory> create(std::string_view name, std::size_t size, bool* alreadyExisted = nullptr);
    // Opens the memory only when one of that name exists.
    static std::optional<SharedMemory> open(std::string_view name);

    SharedMemory(SharedMemory&&) noexcept = default;
    SharedMemory& operator=(SharedMemory&&) noexcept = default;

    std::size_t size() const;

    // Maps `length` bytes from `offset` (length 0: up to the end); nullopt when the range does not
    // lie inside the memory or cannot be mapped.
    std::optional<SharedView> map(std::size_t offset = 0, std::size_t length = 0) const;

private:
    explicit SharedMemory(std::shared_ptr<const kernel::Segment> segment) : segment_(std::move(segment)) {}
    // Attaches a handle: creates or opens with a `wanted` size, opens an existing one with 0.
    static std::optional<SharedMemory> attach(std::string_view name, std::size_t wanted, bool* alreadyExisted);

    std::shared_ptr<const kernel::Segment> segment_;
};

}  // namespace vqr::platform
