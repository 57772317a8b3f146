#pragma once
// The tray program keeps names, paths and menu texts in buffers of MAX_PATH_UNITS UTF-16 units
// with their terminator; a text that does not fit is refused.
#include <string_view>

#include "foundation/config/reg_paths.h"
#include "platform/core/text.h"

namespace vqr {

inline bool FitsTrayBuffer(std::string_view strText) {
    return platform::utf8_to_utf16(strText).size() < MAX_PATH_UNITS;
}

}  // namespace vqr
