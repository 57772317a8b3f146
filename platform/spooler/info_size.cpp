/*
 * Computes the byte size each record would take as a 32-bit Windows structure: a fixed part plus
 * every non-empty string as UTF-16 with its terminator. The spooler's queries compare these sizes
 * with the caller's buffer in the two-call protocol.
 */
#include <initializer_list>
#include <string_view>

#include "platform/core/text.h"
#include "platform/spooler/types.h"

namespace vqr::platform::spool {
namespace {

// Fixed parts of the 32-bit structures: pointers * 4 + DWORDs * 4 (+ a 16-byte SYSTEMTIME).
constexpr std::uint32_t kPrinterInfo2 = 13 * 4 + 8 * 4;
constexpr std::uint32_t kDriverInfo2 = 5 * 4 + 1 * 4;
constexpr std::uint32_t kDriverInfo3 = 9 * 4 + 1 * 4;
constexpr std::uint32_t kJobInfo1 = 6 * 4 + 6 * 4 + 16;
constexpr std::uint32_t kJobInfo2 = 12 * 4 + 10 * 4 + 16;

// An empty string adds nothing; text of 3 UTF-16 units adds 2 * (3 + 1) = 8 bytes.
std::uint32_t string_bytes(std::string_view text) {
    return text.empty() ? 0 : static_cast<std::uint32_t>(2 * (utf16_length(text) + 1));
}

std::uint32_t strings_bytes(std::initializer_list<std::string_view> texts) {
    std::uint32_t total = 0;
    for (std::string_view t : texts) total += string_bytes(t);
    return total;
}

// A list ends with one more terminator, and an empty string inside it still counts: strings of 1
// and 0 units give 2 + 4 + 2 = 8, while an empty list gives 0.
std::uint32_t multi_string_bytes(const std::vector<std::string>& texts) {
    if (texts.empty()) return 0;
    std::uint32_t total = 2;
    for (const auto& t : texts) total += static_cast<std::uint32_t>(2 * (utf16_length(t) + 1));
    return total;
}

}  // namespace

std::uint32_t printer_info_size(const PrinterInfo& p) {
    return kPrinterInfo2 + strings_bytes({p.serverName, p.printerName, p.shareName, p.portName, p.driverName, p.comment,
                                          p.location, p.printProcessor, p.dataType, p.parameters});
}

std::uint32_t driver_info_size(const DriverInfo& d, std::uint32_t level) {
    const std::uint32_t common = strings_bytes({d.name, d.environment, d.driverPath, d.dataFile, d.configFile});
    // Levels other than 2 and 3 size to 0; the spooler rejects them before asking.
    switch (level) {
    case 2:
        return kDriverInfo2 + common;
    case 3:
        return kDriverInfo3 + common + strings_bytes({d.helpFile, d.monitorName, d.defaultDataType}) +
               multi_string_bytes(d.dependentFiles);
    default:
        return 0;
    }
}

std::uint32_t job_info_size(const JobInfo& j, std::uint32_t level) {
    const std::uint32_t common = strings_bytes({j.printerName, j.machineName, j.userName, j.document, j.dataType});
    // Level 2 adds four strings to the five that level 1 shares with it; any other level sizes to
    // 0.
    switch (level) {
    case 1:
        return kJobInfo1 + common;
    case 2:
        return kJobInfo2 + common + strings_bytes({j.notifyName, j.printProcessor, j.parameters, j.driverName});
    default:
        return 0;
    }
}

}  // namespace vqr::platform::spool
