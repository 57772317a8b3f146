#include "session/library_state.h"

#include "foundation/trace/trace_log.h"
#include "platform/core/sysinfo.h"

namespace vqr {

LibraryState::LibraryState() : m_bNTPlatform(platform::os_version().ntFamily ? 1 : 0) { ReadTraceSwitch(); }

LibraryState& GetLibraryState() {
    static LibraryState s_state;
    return s_state;
}

}  // namespace vqr
