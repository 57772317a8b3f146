#pragma once
// Channels that exchange commands with the printer: CTwApiEx sends a command and receives its
// reply; CTwApiEx2 adds the network printer on channel 0x00000004, whose commands may have to
// travel wrapped in SNMP GetRequests when a print server sits in front of it.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/trace/trace_log.h"
#include "link/snmp.h"
#include "link/tw_api_channel.h"

namespace vqr {

// The network channel and the command channel that bypasses it.
inline constexpr std::uint32_t TW_CHANNEL_NETWORK = 0x00000004;
inline constexpr std::uint32_t TW_CHANNEL_COMMAND = 0x10000005;

// Result of a command that does not fit the single-byte lengths of a wrapped packet.
inline constexpr int TW_ERR_COMMAND_TOO_LONG = -30;

// Print-server types of a network channel.
inline constexpr int PRINT_SERVER_UNKNOWN = -1;
inline constexpr int PRINT_SERVER_NO = 0;
inline constexpr int PRINT_SERVER_YES = 1;

// The "ex" request (ink remaining amounts).
inline constexpr std::uint8_t kCommandEX[10] = {'e', 'x', 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00};
// The status request used to find a print server.
inline constexpr std::uint8_t kCommandST[5] = {'s', 't', 0x01, 0x00, 0x01};

class CTwApiEx : public CTwApiChannel {
public:
    // A channel given here is selected with the command mask.
    CTwApiEx(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);
    CTwApiEx(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);
    // Closes the channel when it is open.
    ~CTwApiEx() override;

    // Sends the bytes and receives the reply: the reply length, 0 when nothing arrived, -16 when
    // the channel is not open, or a negative link result. `vecReply` is emptied first.
    int CommonTWSend(const std::uint8_t* pBytes, int iLength, std::vector<std::uint8_t>& vecReply);
    // One reply in the two-call manner with 5000 ms time-outs.
    virtual int GetPrinterReply(std::vector<std::uint8_t>& vecReply);
    // The "ex" request exchanged on this channel.
    virtual int GetKtagReplacementReset(std::vector<std::uint8_t>& vecReply);

protected:
    // Receive in two calls with `dwTimeout`: result as GetPrinterReply, the bytes in vecReply.
    int ReceiveReply(std::vector<std::uint8_t>& vecReply, std::uint32_t dwTimeout, const char* pszFirstTrace,
                     const char* pszSecondTrace);

    // The request id of the last bytes sent when they were a GetRequest: its answer carries it.
    std::optional<std::uint8_t> m_byAwaitedRequestId;
};

class CTwApiEx2 : public CTwApiEx {
public:
    CTwApiEx2(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);
    CTwApiEx2(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);

    // On channel 0x00000004 the reply is the value of the SNMP response's single binding without
    // its first byte. Packets that are not the GetResponse to the request just sent are dropped
    // and the wait for it goes on until the time-out. Other channels as CTwApiEx.
    int GetPrinterReply(std::vector<std::uint8_t>& vecReply) override;
    // -16 not open; the wrapped form behind a print server on 0x00000004; the plain form on
    // 0x10000005; -1 on any other channel.
    int GetKtagReplacementReset(std::vector<std::uint8_t>& vecReply) override;

    // 1 print server, 0 none, -1 not the network channel or no "D4" in the device's command set.
    int CheckPrintServer();
    // The wrapped "ex" request, exchanged.
    int GetKtagReplacementResetNetWork(std::vector<std::uint8_t>& vecReply);
    // The wrapped status request, exchanged.
    int GetPrinterStatus(std::vector<std::uint8_t>& vecReply);
    // Wraps a command with this channel's community; packet length or 0 (see snmp.h). Traced.
    int MakeSnmpPacket(const std::uint8_t* pCommand, int iLength, std::uint8_t* pDest, int iDestSize);

    int GetPrintServerType() const { return m_iPrintServerType.load(); }
    std::uint8_t GetLastPacketErrorStatus() const { return m_byLastErrorStatus; }
    // True when commands must be wrapped: the network channel in front of a print server.
    bool IsWrappedChannel() const;
    const std::string& GetCommunity() const { return m_strCommunity; }

protected:
    // Wraps and exchanges; a command that does not fit the packet gives TW_ERR_COMMAND_TOO_LONG.
    int SendWrapped(const std::uint8_t* pCommand, int iLength, std::vector<std::uint8_t>& vecReply);

private:
    // The answer's value without its first byte: its length, or 0 when it reports an error or
    // holds no single binding with a value.
    int TakeAnswerValue(const TraceScope& scope, const SnmpResponse& response, std::vector<std::uint8_t>& vecReply);

    // Set by the command thread, read by the owner when it queues commands.
    std::atomic<int> m_iPrintServerType{PRINT_SERVER_UNKNOWN};
    std::uint8_t m_byLastErrorStatus = 0;
    std::string m_strCommunity{SNMP_DEFAULT_COMMUNITY};
};

}  // namespace vqr
