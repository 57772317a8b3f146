/*
 * Builds the process state once as a function-local static and copies the printer record while the
 * recursive lock is held.
 */
#include "session/library_state.h"

#include "foundation/trace/trace_log.h"
#include "platform/core/sysinfo.h"

namespace vqr {

LibraryState::LibraryState() : m_bNTPlatform(platform::os_version().ntFamily ? 1 : 0) { ReadTraceSwitch(); }

CBaseInfo LibraryState::CopyBaseInfo() {
    const std::unique_lock lock = Lock();
    return m_cBaseInfo;
}

LibraryState& GetLibraryState() {
    static LibraryState s_state;
    return s_state;
}

}  // namespace vqr
