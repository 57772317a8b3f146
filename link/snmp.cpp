/*
 * Builds SNMPv1 GetRequest packets whose object identifier carries a printer command, and parses
 * the responses. WrapGetRequest lays out the fixed request around an identifier prefix and the
 * command bytes, and the public builders choose the prefix. MakeSnmpPacket uses the command
 * identifier. The "rj" builders first form the job reset command and escape its bytes as
 * sub-identifiers, then either hand it to MakeSnmpPacket or place it under the reset identifier
 * with its length counters raised. Parsing runs the other way: ReadBer splits a packet into a tree
 * of BER elements, and ParseSnmpResponse checks its shape and copies out the PDU fields and
 * bindings.
 */
#include "link/snmp.h"

#include <array>
#include <cstring>

namespace vqr {

namespace {

// 1.3.6.1.4.1.2929.1.2.2.44.1.1.2.1: the command identifier (2929 as the two bytes 96 71).
constexpr std::array<std::uint8_t, 15> kCommandOid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x96, 0x71, 0x01,
                                                      0x02, 0x02, 0x2C, 0x01, 0x01, 0x02, 0x01};
// 1.3.6.1.4.1.2929.1.2.2.40.1.1.2.3.8.0.0: the job reset identifier; the two counters at
// kResetCounterA and kResetCounterB grow by the unescaped command length.
constexpr std::array<std::uint8_t, 18> kResetOid = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x96, 0x71, 0x01, 0x02,
                                                    0x02, 0x28, 0x01, 0x01, 0x02, 0x03, 0x08, 0x00, 0x00};
constexpr std::size_t kResetCounterA = 14;
constexpr std::size_t kResetCounterB = 17;

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagOctetString = 0x04;
constexpr std::uint8_t kTagNull = 0x05;
constexpr std::uint8_t kTagObjectId = 0x06;
constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kBitsContext = 0xA0;
// ReadBer treats length bytes at or above this value as the long form. WrapGetRequest keeps every
// length below it, so each length fits one short-form byte.
constexpr std::size_t kShortLengthLimit = 0x80;
// The deepest nesting ReadBer accepts, which bounds its recursion however the packet is nested.
constexpr int kMaxDepth = 16;

// The common GetRequest around an identifier of `oidPrefix` followed by `command`. Every length
// is one byte, so the outer length must stay below 0x80.
int WrapGetRequest(std::string_view strCommunity, const std::uint8_t* pPrefix, std::size_t nPrefix,
                   const std::uint8_t* pCommand, std::size_t nCommand, std::uint8_t* pDest, int iDestSize) {
    if (strCommunity.size() != SNMP_COMMUNITY_LENGTH || pDest == nullptr) return 0;
    if (nCommand > 0 && pCommand == nullptr) return 0;
    const std::size_t nOid = nPrefix + nCommand;
    // Sizes are built from the inside out. A binding is the identifier's tag and length, the
    // identifier, and a two-byte NULL. The PDU adds three one-byte INTEGERs of three bytes each,
    // and the message adds the version, the community and their headers. For the 15-byte command
    // prefix and a 10-byte command: identifier 25, binding 29, list 31, PDU 42, message 55, total
    // 57.
    const std::size_t nBinding = 2 + nOid + 2;
    const std::size_t nList = 2 + nBinding;
    const std::size_t nPdu = 9 + 2 + nList;
    const std::size_t nMessage = 3 + 2 + SNMP_COMMUNITY_LENGTH + 2 + nPdu;
    const std::size_t nTotal = 2 + nMessage;
    // Only the outer length is checked because every inner one is smaller. Keeping it below 0x80
    // allows at most 82 command bytes under the 15-byte prefix (45 + 82 = 127).
    if (nMessage >= kShortLengthLimit || iDestSize < 0 || nTotal > static_cast<std::size_t>(iDestSize)) return 0;

    std::uint8_t* p = pDest;
    const auto put = [&p](std::initializer_list<std::size_t> bytes) {
        for (std::size_t b : bytes) *p++ = static_cast<std::uint8_t>(b);
    };
    put({kTagSequence, nMessage, kTagInteger, 1, 0, kTagOctetString, SNMP_COMMUNITY_LENGTH});
    std::memcpy(p, strCommunity.data(), SNMP_COMMUNITY_LENGTH);
    p += SNMP_COMMUNITY_LENGTH;
    // The request id is 1, the error status 0 and the error index 0; SnmpGetRequestId reads that 1
    // back from such packets.
    put({SNMP_PDU_GET_REQUEST, nPdu, kTagInteger, 1, 1, kTagInteger, 1, 0, kTagInteger, 1, 0});
    put({kTagSequence, nList, kTagSequence, nBinding, kTagObjectId, nOid});
    std::memcpy(p, pPrefix, nPrefix);
    p += nPrefix;
    if (nCommand > 0) std::memcpy(p, pCommand, nCommand);
    p += nCommand;
    // The binding's value is an empty NULL, because a GetRequest asks for the value rather than
    // supplying one.
    put({kTagNull, 0});
    return static_cast<int>(p - pDest);
}

// One BER element; constructed ones carry their parsed children.
struct BerValue {
    std::uint8_t byTag = 0;
    // Points into the parsed packet, so a BerValue is usable only while that buffer lives.
    const std::uint8_t* pValue = nullptr;
    std::size_t nLength = 0;
    std::vector<BerValue> aChildren;
};

// Any tag with both bits of 0xA0 set counts as constructed, which covers the PDU tags 0xA0 and
// 0xA2.
bool IsConstructed(std::uint8_t byTag) { return byTag == kTagSequence || (byTag & kBitsContext) == kBitsContext; }

std::optional<BerValue> ReadBer(const std::uint8_t*& p, const std::uint8_t* pEnd, int iDepth);

// Every element of a constructed value's content, or false when one is malformed.
bool ReadChildren(BerValue& value, int iDepth) {
    const std::uint8_t* p = value.pValue;
    const std::uint8_t* pEnd = value.pValue + value.nLength;
    while (p < pEnd) {
        auto child = ReadBer(p, pEnd, iDepth + 1);
        if (!child) return false;
        value.aChildren.push_back(std::move(*child));
    }
    return true;
}

std::optional<BerValue> ReadBer(const std::uint8_t*& p, const std::uint8_t* pEnd, int iDepth) {
    if (iDepth > kMaxDepth || pEnd - p < 2) return std::nullopt;
    BerValue value;
    value.byTag = *p++;
    std::size_t nLength = *p++;
    // In the long form, the low bits give the number of length bytes, read big-endian: 0x82 0x01
    // 0x00 means 256. Zero length bytes (the indefinite form) and more than four are refused.
    if (nLength >= kShortLengthLimit) {
        const std::size_t nBytes = nLength & 0x7F;
        if (nBytes == 0 || nBytes > 4 || static_cast<std::size_t>(pEnd - p) < nBytes) return std::nullopt;
        nLength = 0;
        for (std::size_t i = 0; i < nBytes; ++i) nLength = (nLength << 8) | *p++;
    }
    if (static_cast<std::size_t>(pEnd - p) < nLength) return std::nullopt;
    value.pValue = p;
    value.nLength = nLength;
    p += nLength;
    // Constructed elements are split into children at once, so a malformed child anywhere fails
    // the whole parse.
    if (IsConstructed(value.byTag) && !ReadChildren(value, iDepth)) return std::nullopt;
    return value;
}

std::optional<std::uint8_t> OneByteInteger(const BerValue& value) {
    if (value.byTag != kTagInteger || value.nLength != 1) return std::nullopt;
    return value.pValue[0];
}

std::vector<std::uint8_t> Bytes(const BerValue& value) { return {value.pValue, value.pValue + value.nLength}; }

}  // namespace

int MakeSnmpPacket(std::string_view strCommunity, const std::uint8_t* pCommand, int iLength, std::uint8_t* pDest,
                   int iDestSize) {
    if (iLength < 0 || iLength > SNMP_MAX_COMMAND) return 0;
    return WrapGetRequest(strCommunity, kCommandOid.data(), kCommandOid.size(), pCommand,
                          static_cast<std::size_t>(iLength), pDest, iDestSize);
}

// Values of 0x80 and above become a two-byte base-128 sub-identifier: 0x9C gives 0x81 0x1C, which
// decodes as 128 + 28.
void AppendEscapedByte(std::vector<std::uint8_t>& vecOut, std::uint8_t byValue) {
    if (byValue >= 0x80) {
        vecOut.push_back(0x81);
        vecOut.push_back(static_cast<std::uint8_t>(byValue - 0x80));
    } else {
        vecOut.push_back(byValue);
    }
}

int BuildLocalRJcommand(std::uint32_t dwFlags, std::uint8_t byJobNameType, const std::uint8_t* pTable,
                        int iTableLength, std::uint8_t* pDest, int iDestSize) {
    if (iTableLength < 0 || iTableLength > RJ_MAX_TABLE || (iTableLength > 0 && pTable == nullptr)) return 0;
    const int iLength = iTableLength + 10;
    if (pDest == nullptr || iDestSize < iLength) return 0;
    // The length field is table + 6, written little-endian: a 4-byte table gives 0x0A 0x00 and a
    // 14-byte command.
    const int iParameters = iTableLength + 6;
    const std::uint8_t aHeader[10] = {
        'r', 'j', static_cast<std::uint8_t>(iParameters & 0xFF), static_cast<std::uint8_t>(iParameters >> 8), 0,
        byJobNameType, static_cast<std::uint8_t>(dwFlags), static_cast<std::uint8_t>(dwFlags >> 8),
        static_cast<std::uint8_t>(dwFlags >> 16), static_cast<std::uint8_t>(dwFlags >> 24)};
    std::memcpy(pDest, aHeader, sizeof aHeader);
    if (iTableLength > 0) std::memcpy(pDest + sizeof aHeader, pTable, static_cast<std::size_t>(iTableLength));
    return iLength;
}

std::vector<std::uint8_t> BuildEscapedRJcommand(std::uint32_t dwFlags, std::uint8_t byJobNameType,
                                                const std::uint8_t* pTable, int iTableLength) {
    // A valid call never returns empty, since the header alone has ten bytes; callers treat an
    // empty result as failure.
    if (iTableLength < 0 || (iTableLength > 0 && pTable == nullptr)) return {};
    const int iParameters = iTableLength + 6;
    std::vector<std::uint8_t> vecCommand = {'r', 'j', static_cast<std::uint8_t>(iParameters & 0xFF),
                                            static_cast<std::uint8_t>(iParameters >> 8), 0, byJobNameType};
    for (int i = 0; i < 4; ++i) AppendEscapedByte(vecCommand, static_cast<std::uint8_t>(dwFlags >> (8 * i)));
    for (int i = 0; i < iTableLength; ++i) AppendEscapedByte(vecCommand, pTable[i]);
    return vecCommand;
}

int BuildNetWkRJcommandMibD4(std::string_view strCommunity, std::uint32_t dwFlags, std::uint8_t byJobNameType,
                             const std::uint8_t* pTable, int iTableLength, std::uint8_t* pDest, int iDestSize) {
    if (iDestSize < RJ_COMMAND_BUFFER) return 0;
    const auto vecCommand = BuildEscapedRJcommand(dwFlags, byJobNameType, pTable, iTableLength);
    // The limit applies to escaped bytes, so a table with many bytes at or above 0x80 fits fewer
    // table bytes.
    if (vecCommand.empty() || vecCommand.size() > static_cast<std::size_t>(SNMP_MAX_COMMAND)) return 0;
    return MakeSnmpPacket(strCommunity, vecCommand.data(), static_cast<int>(vecCommand.size()), pDest, iDestSize);
}

int BuildNetWkRJcommand(std::string_view strCommunity, std::uint32_t dwFlags, std::uint8_t byJobNameType,
                        const std::uint8_t* pTable, int iTableLength, std::uint8_t* pDest, int iDestSize) {
    if (iDestSize < RJ_COMMAND_BUFFER) return 0;
    const auto vecCommand = BuildEscapedRJcommand(dwFlags, byJobNameType, pTable, iTableLength);
    // This prefix is three bytes longer than MakeSnmpPacket's, which leaves room for 79 escaped
    // bytes (48 + 79 = 127). The escaped command is never shorter than L, so 3 + L also stays
    // below 0x80 and both counters remain one-byte sub-identifiers.
    if (vecCommand.empty() || vecCommand.size() > static_cast<std::size_t>(SNMP_MAX_RJ_NETWORK)) return 0;
    auto aPrefix = kResetOid;
    // The counters take the unescaped length L = table + 10: with a 4-byte table, L is 14 and the
    // counters become 17 and 14.
    const auto byUnescaped = static_cast<std::uint8_t>(iTableLength + 10);
    aPrefix[kResetCounterA] = static_cast<std::uint8_t>(aPrefix[kResetCounterA] + byUnescaped);
    aPrefix[kResetCounterB] = static_cast<std::uint8_t>(aPrefix[kResetCounterB] + byUnescaped);
    return WrapGetRequest(strCommunity, aPrefix.data(), aPrefix.size(), vecCommand.data(), vecCommand.size(), pDest,
                          iDestSize);
}

std::optional<SnmpResponse> ParseSnmpResponse(const std::uint8_t* pPacket, std::size_t nLength) {
    if (pPacket == nullptr) return std::nullopt;
    const std::uint8_t* p = pPacket;
    // Only one element is read from the start, so bytes after the outer SEQUENCE stay unread.
    const auto message = ReadBer(p, pPacket + nLength, 0);
    if (!message || message->byTag != kTagSequence || message->aChildren.size() < 3) return std::nullopt;
    const auto& aFields = message->aChildren;
    const BerValue& pdu = aFields[2];
    if (!OneByteInteger(aFields[0]) || aFields[1].byTag != kTagOctetString ||
        (pdu.byTag & kBitsContext) != kBitsContext || pdu.aChildren.size() < 4) {
        return std::nullopt;
    }
    const auto byRequestId = OneByteInteger(pdu.aChildren[0]);
    const auto byErrorStatus = OneByteInteger(pdu.aChildren[1]);
    const auto byErrorIndex = OneByteInteger(pdu.aChildren[2]);
    const BerValue& list = pdu.aChildren[3];
    if (!byRequestId || !byErrorStatus || !byErrorIndex || list.byTag != kTagSequence) return std::nullopt;

    SnmpResponse response;
    response.m_byPduTag = pdu.byTag;
    response.m_byRequestId = *byRequestId;
    response.m_byErrorStatus = *byErrorStatus;
    response.m_byErrorIndex = *byErrorIndex;
    // Each binding keeps its first two children and ignores any further ones; an empty list gives
    // a response without bindings.
    for (const BerValue& binding : list.aChildren) {
        if (binding.byTag != kTagSequence || binding.aChildren.size() < 2) return std::nullopt;
        response.m_aBindings.push_back({Bytes(binding.aChildren[0]), Bytes(binding.aChildren[1])});
    }
    return response;
}

std::optional<std::uint8_t> SnmpGetRequestId(const std::uint8_t* pPacket, std::size_t nLength) {
    const auto request = ParseSnmpResponse(pPacket, nLength);
    // A request can be read with the response parser because both share the layout; only the PDU
    // tag tells them apart.
    if (!request || request->m_byPduTag != SNMP_PDU_GET_REQUEST) return std::nullopt;
    return request->m_byRequestId;
}

bool IsSnmpAnswer(const SnmpResponse& response, std::optional<std::uint8_t> byRequestId) {
    // Without a request id, any GetResponse counts as the answer.
    return response.m_byPduTag == SNMP_PDU_GET_RESPONSE && (!byRequestId || response.m_byRequestId == *byRequestId);
}

}  // namespace vqr
