#pragma once
// CDetailTwStatus: the status window's status thread. It polls for the life of the window at an
// interval that depends on the connection, checks once that the printer reports the configured
// model, and while another process follows a print job of the printer (a shared memory named
// "K_VQRS_" + the printer name exists) it takes the status that process stored in the printer's
// target key instead of reading the printer. Results always go to the window.
#include <atomic>
#include <string>
#include <string_view>

#include "link/tw_stat_channel.h"

namespace vqr {

// The name of the shared memory that marks a print job followed by another process:
// "K_VQRS_" + the suffix (printer name, or port name) with every backslash turned into "/".
std::string MonitorMapName(std::string_view strSuffix);

class CDetailTwStatus : public CTwStatChannel {
public:
    static constexpr int DEFAULT_LOCAL_INTERVAL = 5;
    static constexpr int DEFAULT_NETWORK_INTERVAL = 30;

    CDetailTwStatus(int iNameKind, const char16_t* pszName);
    CDetailTwStatus(CTwApiBase* pBase, int iNameKind, const char16_t* pszName);
    ~CDetailTwStatus() override;

    // Copies each given string (UTF-8; null keeps the current one); the map name becomes
    // MonitorMapName(suffix). 1, or 0 while the thread runs.
    int Initialize(const char* pszPrinterName, const char* pszPortName, const char* pszModelID,
                   const char* pszMapSuffix);
    // Each non-zero argument replaces the interval (seconds).
    void SetInterval(int iLocal, int iNetwork);
    // 1 same model (letter case ignored), -1 no reported model, -2 model differs.
    int CheckModelIDFromTWAPI();

    // 1 the reply was taken (stored in the target key when read from the printer), 0 no status,
    // -1 failure, -2 link result -17.
    int GetPrinterStatus() override;
    // The full status channel preference list.
    std::uint32_t EnumChannel(int iIndex) override;

    const std::string& GetMapName() const { return m_strMapName; }
    int GetLocalInterval() const { return m_iLocalInterval.load(); }
    int GetNetworkInterval() const { return m_iNetworkInterval.load(); }

protected:
    void TwStatusThreadMain() override;

private:
    // One loop head: the printing check, the hand-off or model check, the read and its message.
    void PollOnce(bool& bModelChecked);
    // The hand-off state mapped to the value of the loop head.
    int TakeStoredStatus(bool& bModelChecked);

    int m_bPrinting = 0;
    std::string m_strModelID;
    std::string m_strPrinterName;
    std::string m_strPortName;
    std::string m_strMapName;
    std::atomic<int> m_iLocalInterval{DEFAULT_LOCAL_INTERVAL};
    std::atomic<int> m_iNetworkInterval{DEFAULT_NETWORK_INTERVAL};
};

}  // namespace vqr
