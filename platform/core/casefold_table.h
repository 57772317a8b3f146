#pragma once
#include <cstddef>

namespace vqr::platform::detail {

struct FoldPair {
    char32_t from;
    char32_t to;
};

// Sorted by `from`; searched with a binary search.
extern const FoldPair kFoldTable[];
extern const std::size_t kFoldTableSize;

}  // namespace vqr::platform::detail
