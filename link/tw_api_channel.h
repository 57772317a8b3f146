#pragma once
// CTwApiChannel: lists a printer's channels, selects one by identifier and mode mask, opens it
// and carries the per-channel calls on its handle. It is an accessor, so it holds one reference
// on the binding for its whole life. Also the device identity: the reported model of a device ID.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/tw_api.h"

namespace vqr {

class CTwApiChannel : public CTwApi {
public:
    // With a usable library and name kind 0 or 1 the name is kept and, when `dwChannel` is not 0,
    // selected with `dwMask`; otherwise the object stays empty and every selection fails.
    CTwApiChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel, std::uint32_t dwMask);
    // On a given binding (tests and owners of their own binding).
    CTwApiChannel(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel,
                  std::uint32_t dwMask);
    // Does not close the channel: owners cancel and close it first.
    ~CTwApiChannel() override;

    // The status channel preference list: 0x00000004, 0x10000005, 0x10010003, 0x10000003,
    // 0x02000001, then 0 (also for any index of 6 or more).
    static std::uint32_t EnumStatusChannel(int iIndex);

    // 1 when the channel list was obtained, else 0.
    int TWGetAvailableChannel();
    // 1 selected, 0 not selected, -1 refused (a channel is open, or no channel list).
    int SelectChannel(std::uint32_t dwChannel, std::uint32_t dwMask);
    // The handle from the library (0 when nothing is selected; 0 or less is a failure).
    int OpenChannel();
    void CloseChannel();
    bool IsOpen() const { return m_hChannel >= 0; }
    std::uint32_t GetSelectedChannel() const { return m_bSelected ? m_dwSelectedChannel.load() : 0; }
    // The low 16 bits of the selected mode; callers read it as signed (bit 0x8000: network).
    std::int16_t GetSelectedMode() const;
    int GetHandle() const {
        const int hChannel = m_hChannel;
        return hChannel < 0 ? 0 : hChannel;
    }

    int GetStatus(void* pBuffer, int* piSize);
    int Send(const void* pBytes, int iLength);
    int Receive(void* pBuffer, int* piSize, std::uint32_t dwTimeout);
    int CancelReceive();

    int GetNameKind() const { return m_iNameKind; }
    const std::u16string& GetName() const { return m_strName; }
    bool HasName() const { return m_bHasName; }

    // Walks a status preference list (from index 0 to its 0 end) selecting each identifier with
    // mask 4; the first that selects wins. Returns it, or 0 when none does.
    std::uint32_t ChooseStatusChannel(std::uint32_t (*pfnEnum)(int iIndex));

private:
    int m_iNameKind;
    std::u16string m_strName;
    bool m_bHasName = false;
    const TWCHANNEL* m_pChannelList = nullptr;
    int m_iChannelCount = -1;
    // The channel thread selects and opens the channel while the owner's window thread asks
    // whether it is open and which channel it is.
    std::atomic<int> m_bSelected{0};
    std::atomic<std::uint32_t> m_dwSelectedChannel{0};
    std::atomic<std::uint32_t> m_dwSelectedMode{0};
    std::atomic<int> m_hChannel{-1};
};

// The model a device ID reports: the text after the first "MDL:" up to the next ";". nullopt
// when "MDL:" is missing or no ";" follows it.
std::optional<std::string> GetReportedModel(std::string_view strDeviceId);

}  // namespace vqr
