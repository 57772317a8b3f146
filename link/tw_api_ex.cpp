/*
 * CTwApiEx sends a command on a channel selected for command mode and reads the reply in two
 * receives: one for the size, one for the data. CTwApiEx2 adds the network channel. There,
 * CheckPrintServer must run first; it probes with a wrapped status command and records the server
 * type, which IsWrappedChannel reads. Commands are then wrapped with the community string.
 * CommonTWSend records the awaited request id, and the network GetPrinterReply uses it to drop
 * packets that are not the answer, within a 2000 ms total.
 */
#include "link/tw_api_ex.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/trace/trace_log.h"
#include "platform/core/clock.h"

namespace vqr {

namespace {

constexpr std::uint32_t kCommandTimeout = TW_RECEIVE_TIMEOUT;
// This is a total budget shared by all packets of one reply, not a per-receive timeout.
constexpr std::uint32_t kNetworkTimeout = 2000;

// The printer's command set: the text after "CMD:" up to the next ";" (empty when missing).
std::string_view CommandSet(std::string_view strDeviceId) {
    constexpr std::string_view kField = "CMD:";
    // The result points into the caller's string, so that string must outlive it; CheckPrintServer
    // keeps it in a local.
    const auto start = strDeviceId.find(kField);
    if (start == std::string_view::npos) return {};
    const auto from = start + kField.size();
    const auto end = strDeviceId.find(';', from);
    if (end == std::string_view::npos) return {};
    return strDeviceId.substr(from, end - from);
}

}  // namespace

CTwApiEx::CTwApiEx(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiChannel(iNameKind, pszName, dwChannel, TW_MODE_COMMAND) {}

CTwApiEx::CTwApiEx(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiChannel(pBase, iNameKind, pszName, dwChannel, TW_MODE_COMMAND) {}

// Unlike CTwApiChannel, this destructor closes the channel itself.
CTwApiEx::~CTwApiEx() { CloseChannel(); }

int CTwApiEx::CommonTWSend(const std::uint8_t* pBytes, int iLength, std::vector<std::uint8_t>& vecReply) {
    TraceScope scope("CTwApiEx::CommonTWSend");
    // Cleared first, so every failure path returns an empty reply.
    vecReply.clear();
    if (!IsOpen()) return TW_ERR_NOT_OPEN;
    // Kept for the network reply loop to match against; a null or empty command leaves it nullopt.
    m_byAwaitedRequestId = pBytes != nullptr && iLength > 0 ? SnmpGetRequestId(pBytes, static_cast<std::size_t>(iLength))
                                                            : std::nullopt;
    TraceWrite(scope, "TWSend : before\n");
    const int iResult = Send(pBytes, iLength);
    TraceWrite(scope, "TWSend : after\n");
    TraceWrite(scope, "Result : %d\n", iResult);
    if (iResult < 0) return iResult;
    return GetPrinterReply(vecReply);
}

int CTwApiEx::ReceiveReply(std::vector<std::uint8_t>& vecReply, std::uint32_t dwTimeout, const char* pszFirstTrace,
                           const char* pszSecondTrace) {
    TraceScope scope("CTwApiEx::ReceiveReply");
    vecReply.clear();
    int iSize = 0;
    // A null buffer asks only for the size of the waiting reply; TW_ERR_MORE_DATA is the expected
    // answer.
    int iResult = Receive(nullptr, &iSize, dwTimeout);
    if (pszFirstTrace != nullptr) TraceWrite(scope, pszFirstTrace, iResult, iSize);
    // No data counts as an empty reply (0), not as an error.
    if (iResult == TW_ERR_NO_DATA) return 0;
    if (iResult < 0 && iResult != TW_ERR_MORE_DATA) return iResult;
    // -4 also when no buffer can be had for the announced size.
    if (!AllocateReply(vecReply, iSize)) return TW_ERR_MORE_DATA;
    iResult = Receive(vecReply.data(), &iSize, dwTimeout);
    TraceWrite(scope, pszSecondTrace, iResult, iSize);
    if (iResult == TW_ERR_NO_DATA || iResult < 0) {
        vecReply.clear();
        return iResult == TW_ERR_NO_DATA ? 0 : iResult;
    }
    // The library never reports more than the buffer it was given.
    const std::size_t nSize = iSize < 0 ? 0 : std::min(static_cast<std::size_t>(iSize), vecReply.size() - 1);
    vecReply.resize(nSize);
    // The byte count, where 0 means no reply.
    return static_cast<int>(nSize);
}

int CTwApiEx::GetPrinterReply(std::vector<std::uint8_t>& vecReply) {
    return ReceiveReply(vecReply, kCommandTimeout, nullptr, "iResult = %d, iSize = %d\n");
}

int CTwApiEx::GetKtagReplacementReset(std::vector<std::uint8_t>& vecReply) {
    return CommonTWSend(kCommandEX, sizeof kCommandEX, vecReply);
}

CTwApiEx2::CTwApiEx2(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiEx(iNameKind, pszName, dwChannel) {}

CTwApiEx2::CTwApiEx2(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiEx(pBase, iNameKind, pszName, dwChannel) {}

bool CTwApiEx2::IsWrappedChannel() const {
    // The network channel alone is not enough; CheckPrintServer must have found a print server.
    return GetSelectedChannel() == TW_CHANNEL_NETWORK && m_iPrintServerType == PRINT_SERVER_YES;
}

int CTwApiEx2::GetPrinterReply(std::vector<std::uint8_t>& vecReply) {
    // Every channel other than the network one reads its reply like CTwApiEx.
    if (GetSelectedChannel() != TW_CHANNEL_NETWORK) return CTwApiEx::GetPrinterReply(vecReply);
    TraceScope scope("CTwApiEx2::GetPrinterReply");
    vecReply.clear();
    const std::uint32_t dwStart = platform::tick_count();
    // Elapsed time is an unsigned tick difference, so it stays correct across a counter wrap. Each
    // receive gets the rest of the budget: after 600 ms, the timeout is 1400.
    for (std::uint32_t dwElapsed = 0; dwElapsed < kNetworkTimeout; dwElapsed = platform::tick_count() - dwStart) {
        std::vector<std::uint8_t> vecPacket;
        const int iResult = ReceiveReply(vecPacket, kNetworkTimeout - dwElapsed, "TWReceive(1st) : iResult = %d, iSize = %d\n",
                                         "TWReceive(2nd) : iResult = %d, iSize = %d\n");
        // An error or an empty receive ends the wait at once, with that result.
        if (iResult <= 0) return iResult;
        TraceDump(scope, vecPacket.data(), static_cast<std::uint32_t>(vecPacket.size()), "< REAL DATA >\n");
        const auto response = ParseSnmpResponse(vecPacket.data(), vecPacket.size());
        // Packets that fail to parse or do not answer the awaited request are traced and skipped,
        // and the loop keeps waiting.
        if (response && IsSnmpAnswer(*response, m_byAwaitedRequestId)) return TakeAnswerValue(scope, *response, vecReply);
        if (response) {
            TraceWrite(scope, "Packet dropped : PDU 0x%02x, request id %d\n", response->m_byPduTag, response->m_byRequestId);
        } else {
            TraceWrite(scope, "Packet result error\n");
        }
    }
    // The budget ran out without an answer.
    return 0;
}

int CTwApiEx2::TakeAnswerValue(const TraceScope& scope, const SnmpResponse& response,
                               std::vector<std::uint8_t>& vecReply) {
    // The error status is recorded even when the answer is then rejected.
    m_byLastErrorStatus = response.m_byErrorStatus;
    if (response.m_byErrorStatus != 0 || response.m_byErrorIndex != 0) {
        TraceWrite(scope, "Packet error : error status = %d, error index = %d\n", response.m_byErrorStatus,
                   response.m_byErrorIndex);
        return 0;
    }
    TraceWrite(scope, "iObjectIDNum : %d\n", static_cast<int>(response.m_aBindings.size()));
    // Only a reply with exactly one binding is accepted.
    if (response.m_aBindings.size() != 1) return 0;
    const SnmpBinding& binding = response.m_aBindings.front();
    TraceDump(scope, binding.m_vecObjectId.data(), static_cast<std::uint32_t>(binding.m_vecObjectId.size()),
              "< OBJECT ID >\n");
    TraceDump(scope, binding.m_vecValue.data(), static_cast<std::uint32_t>(binding.m_vecValue.size()), "< VALUE >\n");
    TraceWrite(scope, "iObjectValueLen = %d\n", static_cast<int>(binding.m_vecValue.size()));
    // The value's first byte is skipped, so a 5-byte value gives a 4-byte reply and a value of 1
    // byte or less gives 0.
    if (binding.m_vecValue.size() <= 1) return 0;
    vecReply.assign(binding.m_vecValue.begin() + 1, binding.m_vecValue.end());
    return static_cast<int>(vecReply.size());
}

int CTwApiEx2::GetKtagReplacementReset(std::vector<std::uint8_t>& vecReply) {
    vecReply.clear();
    if (!IsOpen()) return TW_ERR_NOT_OPEN;
    if (IsWrappedChannel()) return GetKtagReplacementResetNetWork(vecReply);
    // On a non-wrapped channel, only the command channel sends the plain command; every other
    // channel gets -1.
    if (GetSelectedChannel() == TW_CHANNEL_COMMAND) return CTwApiEx::GetKtagReplacementReset(vecReply);
    return -1;
}

int CTwApiEx2::CheckPrintServer() {
    TraceScope scope("CTwApiEx2::CheckPrintServer");
    if (GetSelectedChannel() != TW_CHANNEL_NETWORK) return -1;
    const std::string strDeviceId = TWGetDeviceID(GetNameKind(), GetName().c_str());
    const std::string_view strCommands = CommandSet(strDeviceId);
    // Without "D4" in the command set, -1 is returned and the recorded server type is left as it
    // was.
    if (strCommands.empty() || strCommands.find("D4") == std::string_view::npos) return -1;
    std::vector<std::uint8_t> vecReply;
    // Any non-empty reply to the wrapped status command marks the printer as a print server.
    m_iPrintServerType = SendWrapped(kCommandST, sizeof kCommandST, vecReply) > 0 ? PRINT_SERVER_YES : PRINT_SERVER_NO;
    TraceWrite(scope, "result : Print Server Type = %d\n", m_iPrintServerType.load());
    return m_iPrintServerType.load();
}

int CTwApiEx2::GetKtagReplacementResetNetWork(std::vector<std::uint8_t>& vecReply) {
    return SendWrapped(kCommandEX, sizeof kCommandEX, vecReply);
}

int CTwApiEx2::GetPrinterStatus(std::vector<std::uint8_t>& vecReply) {
    return SendWrapped(kCommandST, sizeof kCommandST, vecReply);
}

int CTwApiEx2::MakeSnmpPacket(const std::uint8_t* pCommand, int iLength, std::uint8_t* pDest, int iDestSize) {
    TraceScope scope("CTwApiEx2::MakeSnmpPacket");
    const int iPacket = vqr::MakeSnmpPacket(m_strCommunity, pCommand, iLength, pDest, iDestSize);
    TraceWrite(scope, "packet length = %d\n", iPacket);
    if (iPacket > 0) TraceDump(scope, pDest, static_cast<std::uint32_t>(iPacket), "Binary_Data:");
    return iPacket;
}

int CTwApiEx2::SendWrapped(const std::uint8_t* pCommand, int iLength, std::vector<std::uint8_t>& vecReply) {
    // The packet is built in a fixed RJ_COMMAND_BUFFER array; a build result of 0 or less is
    // reported as TW_ERR_COMMAND_TOO_LONG with an empty reply.
    std::array<std::uint8_t, RJ_COMMAND_BUFFER> aPacket{};
    const int iPacket = MakeSnmpPacket(pCommand, iLength, aPacket.data(), static_cast<int>(aPacket.size()));
    if (iPacket <= 0) {
        vecReply.clear();
        return TW_ERR_COMMAND_TOO_LONG;
    }
    return CommonTWSend(aPacket.data(), iPacket, vecReply);
}

}  // namespace vqr
