#pragma once
// Exports answer integers, never exceptions: anything thrown inside becomes the export's failure.
#include <utility>

namespace vqr {

template <class Fn>
int GuardExport(int iOnException, Fn&& fn) noexcept {
    try {
        return std::forward<Fn>(fn)();
    } catch (...) {
        return iOnException;
    }
}

}  // namespace vqr
