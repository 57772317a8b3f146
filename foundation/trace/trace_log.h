#pragma once
// The library trace log "VQR4.LOG": UTF-16LE records "pid;tid; mmmmm:ss.mmm; " + two blanks per
// nesting level + message, appended one open-write-close at a time by every process of the machine.
// Off unless switched on; while off a traced operation costs one flag test at each end of its scope.
#include <atomic>
#include <cstdint>
#include <string>

namespace vqr {

namespace trace_detail {
extern std::atomic<bool> g_bTraceEnabled;
}

void SetTraceEnabled(bool bEnabled);
inline bool IsTraceEnabled() { return trace_detail::g_bTraceEnabled.load(std::memory_order_relaxed); }

// Reads HKEY_CURRENT_USER "Software\\Kalmo\\VQR3" value "log" (DWORD, default 0) and switches the
// log on when the key opens and the value is not 0, off otherwise.
void ReadTraceSwitch();

// A traced operation's scope: writes "\n", "---\n" and its name on opening, and nests every
// record written inside it one level deeper until it ends.
class TraceScope {
public:
    // Channels 3 and above count on channel 0.
    explicit TraceScope(const char* pszName, std::uint32_t dwChannel = 0) {
        if (IsTraceEnabled()) Open(pszName, dwChannel);
    }
    // A scope closes only the level it opened, whatever the switch says by then.
    ~TraceScope() {
        if (!m_strPath.empty()) Close();
    }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

    const std::string& Path() const { return m_strPath; }  // empty while logging was off
    std::uint32_t Channel() const { return m_dwChannel; }
    std::uint32_t ProcessId() const { return m_dwProcessId; }
    std::uint32_t ThreadId() const { return m_dwThreadId; }

private:
    void Open(const char* pszName, std::uint32_t dwChannel) noexcept;
    void Close() noexcept;

    std::string m_strPath;
    std::uint32_t m_dwChannel = 0;
    std::uint32_t m_dwProcessId = 0;
    std::uint32_t m_dwThreadId = 0;
};

// Formats printf-style (UTF-8 in, UTF-16LE on disk) and appends one record with the scope's
// process id, thread id and nesting. The message brings its own "\n".
void TraceWrite(const TraceScope& scope, const char* pszFormat, ...) noexcept __attribute__((format(printf, 2, 3)));

// Appends `pszLabel` followed by the bytes as upper-case hex pairs separated by blanks and "\n";
// nothing when bytes is null, length is 0 or the label is empty.
void TraceDump(const TraceScope& scope, const void* pBytes, std::uint32_t dwLength, const char* pszLabel) noexcept;

}  // namespace vqr
