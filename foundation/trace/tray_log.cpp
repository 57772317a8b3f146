#include "foundation/trace/tray_log.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/trace/log_common.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/logfile/logfile.h"
#include "foundation/config/reg_paths.h"

namespace vqr {
namespace {

constexpr const char* kTrayLogFileName = "VQRTRAY.LOG";
constexpr std::size_t kMaxPath = 260;

class CTrayLog {
public:
    void Open() {
        // The folder is made only for a log that is on.
        std::string strPath = SwitchIsOn() ? LogFilePath(kTrayLogFileName).string() : std::string();
        if (!platform::fits_utf16_buffer(strPath, kMaxPath)) strPath.clear();
        const std::lock_guard lock(m_mutex);
        m_strPath = std::move(strPath);
    }

    // Every line opens and closes the file, so no stream is left to close: closing ends the log.
    void Close() {
        const std::lock_guard lock(m_mutex);
        m_strPath.clear();
    }

    int Write(const std::string& strText) {
        const std::lock_guard lock(m_mutex);
        if (m_strPath.empty()) return 0;
        // Written as a text-mode stream would: the line feed becomes CR LF.
        const std::string strLine = platform::format("%04X;", platform::current_process_id()) +
                                    FormatLogTime(LogTickCount()) + strText + "\r\n";
        return platform::logfile::append(m_strPath, strLine) ? 1 : 0;
    }

private:
    // Four bytes of data, type not examined: on when the key opens, the data fits four bytes and is not 0.
    static bool SwitchIsOn() {
        const RegistryKey key(HKEY_CURRENT_USER, REG_VQR3, false, KEY_READ);
        if (!key.isOpen()) return false;
        const std::vector<std::uint8_t> data = key.readRaw("K_SIC");
        if (data.size() > 4) return false;
        std::uint32_t dwValue = 0;
        for (std::size_t i = 0; i < data.size(); ++i) dwValue |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        return dwValue != 0;
    }

    std::mutex m_mutex;
    std::string m_strPath;  // empty while the log is off
};

CTrayLog& TheTrayLog() {
    static CTrayLog log;
    return log;
}

}  // namespace

void TrayLogOpen() { TheTrayLog().Open(); }
void TrayLogClose() { TheTrayLog().Close(); }

int TrayLog(const char* pszText) {
    if (pszText == nullptr) return 0;
    return TheTrayLog().Write(pszText);
}

int TrayLog(const char* pszLabel, const char* pszText) {
    if (pszLabel == nullptr || pszText == nullptr) return 0;
    return TheTrayLog().Write(platform::format("%s : %s", pszLabel, pszText));
}

int TrayLog(const char* pszLabel, int nNumber) {
    if (pszLabel == nullptr) return 0;
    return TheTrayLog().Write(platform::format("%s : %d", pszLabel, nNumber));
}

int TrayLogStart() { return TrayLog("***** LOG START ******"); }
int TrayLogEnd() { return TrayLog("***** LOG END ******"); }

}  // namespace vqr
