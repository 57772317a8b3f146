/*
 * Appends trace records to one machine-wide file, each prefixed with process id, thread id and
 * time, then indented by its channel's nesting depth. Opening a TraceScope writes a blank line, a
 * separator and its name, then deepens its channel one level; Close undoes that. TraceWrite
 * formats a message and TraceDump builds a hex line, and both go through AppendRecord. The depth
 * counters are shared by every thread of the process, per channel.
 */
#include "foundation/trace/trace_log.h"

#include <cstdarg>

#include "foundation/trace/log_common.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/logfile/logfile.h"

namespace vqr {

namespace trace_detail {
std::atomic<bool> g_bTraceEnabled{false};
}

namespace {

// Bounds the channel indices into g_adwNesting; Open folds any channel of 3 or more onto 0.
constexpr std::uint32_t kChannelCount = 3;
constexpr const char* kTraceFileName = "VQR4.LOG";
constexpr std::string_view kByteOrderMark = "\xFF\xFE";

// Depth per channel counts every open scope of that channel in the process, from any thread, so
// threads tracing on one channel indent each other's records.
std::atomic<std::uint32_t> g_adwNesting[kChannelCount];

// One record: prefix, indentation of the scope's channel, message. A log never affects its
// caller, so a record that cannot be built or written is dropped.
void AppendRecord(const TraceScope& scope, std::string_view message) noexcept {
    try {
        std::string text = platform::format("%04X;%04X;", scope.ProcessId(), scope.ThreadId());
        text += FormatLogTime(LogTickCount());
        // Depth is read at write time: at depth 2 the message follows four blanks after the time
        // field.
        text.append(2 * static_cast<std::size_t>(g_adwNesting[scope.Channel()].load()), ' ');
        text += message;
        platform::logfile::append_exclusive(scope.Path(), kByteOrderMark,
                                            platform::utf16le_bytes(platform::utf8_to_utf16(text)));
    } catch (...) {
    }
}

}  // namespace

void SetTraceEnabled(bool bEnabled) { trace_detail::g_bTraceEnabled.store(bEnabled); }

void TraceScope::Open(const char* pszName, std::uint32_t dwChannel) noexcept {
    try {
        const std::string strName = std::string(pszName ? pszName : "") + "\n";
        m_dwChannel = dwChannel < kChannelCount ? dwChannel : 0;
        m_dwProcessId = platform::current_process_id();
        m_dwThreadId = platform::current_thread_id();
        m_strPath = LogFilePath(kTraceFileName).string();
        AppendRecord(*this, "\n");
        AppendRecord(*this, "---\n");
        AppendRecord(*this, strName);
        // Raised only after the three header records, so a scope's own header stays at the outer
        // level.
        g_adwNesting[m_dwChannel].fetch_add(1);
    } catch (...) {
        // An empty path marks the scope unopened, so its destructor skips Close and every write
        // through it is dropped.
        m_strPath.clear();
    }
}

void TraceScope::Close() noexcept { g_adwNesting[m_dwChannel].fetch_sub(1); }

void TraceWrite(const TraceScope& scope, const char* pszFormat, ...) noexcept {
    // A scope built while logging was off keeps an empty path, so it stays silent even after
    // logging is switched on.
    if (!IsTraceEnabled() || scope.Path().empty() || pszFormat == nullptr) return;
    std::string strMessage;
    std::va_list args;
    va_start(args, pszFormat);
    try {
        strMessage = platform::vformat(pszFormat, args);
    } catch (...) {
        // va_end must pair with va_start on this early return as well.
        va_end(args);
        return;
    }
    va_end(args);
    AppendRecord(scope, strMessage);
}

void TraceDump(const TraceScope& scope, const void* pBytes, std::uint32_t dwLength, const char* pszLabel) noexcept {
    if (!IsTraceEnabled() || pBytes == nullptr || dwLength == 0 || pszLabel == nullptr || *pszLabel == '\0') return;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    try {
        const auto* pByte = static_cast<const unsigned char*>(pBytes);
        std::string strText = pszLabel;
        // Each byte needs at most three characters, a blank and two digits.
        strText.reserve(strText.size() + 3 * static_cast<std::size_t>(dwLength));
        for (std::uint32_t i = 0; i < dwLength; ++i) {
            if (i > 0) strText += ' ';
            // High nibble first, then the low one, so 0x3A gives "3A".
            strText += kHexDigits[pByte[i] >> 4];
            strText += kHexDigits[pByte[i] & 0x0F];
        }
        strText += '\n';
        // The built text goes in as an argument, so a '%' in a label is printed, not interpreted.
        TraceWrite(scope, "%s", strText.c_str());
    } catch (...) {
    }
}

}  // namespace vqr
