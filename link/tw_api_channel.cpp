/*
 * CTwApiChannel turns a printer name into an open channel in a fixed order: it borrows the channel
 * list from the binding's cache, picks an entry by identifier and mode mask, opens it, and then
 * forwards every per-channel call with the stored handle. The list is fetched at most once per
 * object, on the first selection or listing. Selecting is refused while a channel is open.
 * CloseChannel puts the handle back to -1. GetReportedModel is a separate parser for device ID
 * text.
 */
#include "link/tw_api_channel.h"

#include <array>

#include "foundation/trace/trace_log.h"

namespace vqr {

namespace {

// The ending 0 is what stops ChooseStatusChannel's walk.
constexpr std::array<std::uint32_t, 6> kStatusChannels = {
    0x00000004, 0x10000005, 0x10010003, 0x10000003, 0x02000001, 0,
};

}  // namespace

CTwApiChannel::CTwApiChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel, std::uint32_t dwMask)
    : CTwApiChannel(&CTwApiBase::Instance(), iNameKind, pszName, dwChannel, dwMask) {}

CTwApiChannel::CTwApiChannel(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel,
                             std::uint32_t dwMask)
    : CTwApi(pBase), m_iNameKind(iNameKind) {
    // When the library is unusable, the name kind is unknown or the name is null, m_bHasName stays
    // false. TWGetAvailableChannel then returns 0, so every later SelectChannel returns -1.
    if (!IsEnable() || (iNameKind != TW_NAME_PORT && iNameKind != TW_NAME_PRINTER) || pszName == nullptr) return;
    m_strName = pszName;
    m_bHasName = true;
    // A channel of 0 means no selection is made at construction.
    if (dwChannel != 0) SelectChannel(dwChannel, dwMask);
}

CTwApiChannel::~CTwApiChannel() = default;

std::uint32_t CTwApiChannel::EnumStatusChannel(int iIndex) {
    // Negative and past-the-end indexes return 0, the same as the terminator, so a walker stops
    // there as well.
    if (iIndex < 0 || iIndex >= static_cast<int>(kStatusChannels.size())) return 0;
    return kStatusChannels[static_cast<std::size_t>(iIndex)];
}

int CTwApiChannel::TWGetAvailableChannel() {
    TraceScope scope("CTwApiChannel::TWGetAvailableChannel");
    if (!m_bHasName) return 0;
    // The base call sets the accessor's list pointer and count. The list belongs to the base's
    // per-printer cache and is only borrowed here.
    CTwApi::TWGetAvailableChannel(m_iNameKind, m_strName.c_str());
    m_pChannelList = CTwApi::GetChannelList();
    m_iChannelCount = CTwApi::GetChannelCount();
    // A count of -1 (none) or 0 both fail.
    if (m_pChannelList == nullptr || m_iChannelCount < 1) return 0;
    if (IsTraceEnabled()) {
        for (int i = 0; i < m_iChannelCount; ++i) {
            TraceWrite(scope, "Channel = %#x, Mode = %#x\n", m_pChannelList[i].dwChannel, m_pChannelList[i].wMode);
        }
    }
    return 1;
}

int CTwApiChannel::SelectChannel(std::uint32_t dwChannel, std::uint32_t dwMask) {
    TraceScope scope("CTwApiChannel::SelectChannel");
    TraceWrite(scope, "SelChannel = %#x, SelMode = %#x\n", dwChannel, dwMask);
    // The open handle belongs to the current selection, so changing the selection is refused until
    // CloseChannel.
    if (IsOpen()) return -1;
    if (m_pChannelList == nullptr && !TWGetAvailableChannel()) {
        TraceWrite(scope, "failed TWGetAvailableChannel()\n");
        m_bSelected = 0;
        return -1;
    }
    // These are cleared first, so an identifier that is missing from the list, or whose mode falls
    // short, leaves nothing selected.
    m_dwSelectedChannel = 0;
    m_dwSelectedMode = 0;
    for (int i = 0; i < m_iChannelCount; ++i) {
        const TWCHANNEL& entry = m_pChannelList[i];
        if (entry.dwChannel != dwChannel) continue;
        // The first entry of that identifier decides, even when its mode falls short.
        if ((entry.wMode & dwMask) == dwMask) {
            m_dwSelectedChannel = entry.dwChannel;
            // wReserved becomes the high half of the stored mode, and GetSelectedMode returns only
            // the low half.
            m_dwSelectedMode = entry.wMode | (static_cast<std::uint32_t>(entry.wReserved) << 16);
        }
        break;
    }
    TraceWrite(scope, "result get channel: Channel = %#x, Mode = %#x\n", m_dwSelectedChannel.load(),
               m_dwSelectedMode.load());
    // If the mode fell short, m_dwSelectedChannel is still 0, so this comparison gives 0.
    m_bSelected = m_dwSelectedChannel == dwChannel ? 1 : 0;
    return m_bSelected;
}

int CTwApiChannel::OpenChannel() {
    TraceScope scope("CTwApiChannel::OpenChannel");
    if (!m_bSelected) return 0;
    m_hChannel = CTwApi::TWOpenChannel(m_iNameKind, m_strName.c_str(), m_dwSelectedChannel);
    TraceWrite(scope, "m_hChannel : %d\n", m_hChannel.load());
    return m_hChannel;
}

void CTwApiChannel::CloseChannel() {
    // A negative handle means nothing is open. Resetting it to -1 afterwards makes a second close
    // do nothing.
    if (m_hChannel < 0) return;
    CTwApi::TWCloseChannel(m_hChannel);
    m_hChannel = -1;
}

std::int16_t CTwApiChannel::GetSelectedMode() const {
    if (!m_bSelected || m_dwSelectedChannel == 0) return 0;
    return static_cast<std::int16_t>(m_dwSelectedMode & 0xFFFF);
}

int CTwApiChannel::GetStatus(void* pBuffer, int* piSize) { return CTwApi::TWGetStatus(m_hChannel, pBuffer, piSize); }

int CTwApiChannel::Send(const void* pBytes, int iLength) { return CTwApi::TWSend(m_hChannel, pBytes, iLength); }

int CTwApiChannel::Receive(void* pBuffer, int* piSize, std::uint32_t dwTimeout) {
    return CTwApi::TWReceive(m_hChannel, pBuffer, piSize, dwTimeout);
}

int CTwApiChannel::CancelReceive() { return CTwApi::TWReceiveCancel(m_hChannel); }

std::uint32_t CTwApiChannel::ChooseStatusChannel(std::uint32_t (*pfnEnum)(int iIndex)) {
    // The loop ends only when the enumerator returns 0, so any list passed in must end with 0.
    for (int i = 0;; ++i) {
        const std::uint32_t dwChannel = pfnEnum(i);
        if (dwChannel == 0) return 0;
        // A result of 0 (not selected) or -1 (refused) moves on to the next identifier.
        if (SelectChannel(dwChannel, TW_MODE_STATUS) == 1) return dwChannel;
    }
}

std::optional<std::string> GetReportedModel(std::string_view strDeviceId) {
    constexpr std::string_view kModelField = "MDL:";
    // Example: "MDL:AB 12;CMD:X;" yields "AB 12".
    const auto start = strDeviceId.find(kModelField);
    if (start == std::string_view::npos) return std::nullopt;
    const auto from = start + kModelField.size();
    const auto end = strDeviceId.find(';', from);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(strDeviceId.substr(from, end - from));
}

}  // namespace vqr
