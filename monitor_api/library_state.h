#pragma once
// LibraryState: the library's one process-wide state object.
#include "monitor_api/base_info.h"

namespace vqr {

class LibraryState {
public:
    // Reads the trace switch and the platform family.
    LibraryState();

    CBaseInfo& BaseInfo() { return m_cBaseInfo; }
    bool IsNTPlatform() const { return m_bNTPlatform != 0; }

private:
    int m_bNTPlatform;
    CBaseInfo m_cBaseInfo;
};

// The state of this process, made on first use.
LibraryState& GetLibraryState();

}  // namespace vqr
