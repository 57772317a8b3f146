// Decoding of the three status reply forms into StatusBuff. Every read is checked against the
// received size: a reply that ends early, or a field that points past the end, fails the decode.
#include <algorithm>
#include <cstring>

#include "foundation/trace/trace_log.h"
#include "status/status_info.h"

namespace vqr {
namespace {

constexpr char BINARY_HEADER[] = "@BDC ST2\r\n";
constexpr char ASCII_HEADER[] = "@BDC ST\r\n";
constexpr std::size_t BINARY_HEADER_LEN = sizeof(BINARY_HEADER) - 1;
constexpr std::size_t ASCII_HEADER_LEN = sizeof(ASCII_HEADER) - 1;
constexpr std::size_t BINARY_FIELDS_AT = 12;

// Accepted ink codes, and the colour codes whose position gives the ink code when the ink code
// itself is not one of them.
constexpr std::uint8_t INK_CODES[] = {0x05, 0x01, 0x06, 0x07, 0x04, 0x03};
constexpr std::uint8_t INK_COLOURS[] = {0x03, 0x00, 0x04, 0x05, 0x02, 0x01};

int IndexOf(const std::uint8_t (&list)[6], std::uint8_t value) {
    for (int i = 0; i < 6; ++i)
        if (list[i] == value) return i;
    return -1;
}

std::uint8_t BinaryRemain(std::uint8_t r) {
    switch (r) {
        case 0x6E: return INK_REMAIN_NOT_AVAILABLE;
        case 0x72:
        case 0x77: return INK_REMAIN_END;
        case 0x69: return INK_REMAIN_CARTRIDGE;
        default: return r > 100 ? 100 : r;
    }
}

// The fields of a binary reply: bytes from offset 12, of which `m_nSize` were received.
class CFieldReader {
public:
    CFieldReader(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool Has(std::size_t nPos) const { return nPos < m_nSize; }
    std::uint8_t At(std::size_t nPos) const { return m_pData[nPos]; }
    // The bytes at nPos .. nPos + nCount - 1 as a big-endian integer (an empty run is 0).
    bool BigEndian(std::size_t nPos, std::size_t nCount, std::uint32_t& dwOut) const {
        if (nCount > 0 && !Has(nPos + nCount - 1)) return false;
        dwOut = 0;
        for (std::size_t i = 0; i < nCount; ++i) dwOut = (dwOut << 8) | m_pData[nPos + i];
        return true;
    }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
};

// Field 0x0F: entries after the entry-size byte up to the field's last data byte.
bool ConvertInkField(const TraceScope& scope, const CFieldReader& rd, std::size_t p, std::size_t nLen,
                     StatusBuff& buff) {
    if (!rd.Has(p + 2)) return false;
    const std::size_t nEntry = rd.At(p + 2) == 4 ? 4 : 3;
    const std::size_t nEnd = p + 2 + nLen;  // one past the field's last data byte
    // A second ink field continues the numbering, so the counts never pass the entries filled.
    int j = buff.byInkCount;
    // Every poll decodes this loop: with logging off it makes no trace calls at all.
    const bool bTrace = !scope.Path().empty();
    for (std::size_t q = p + 3; q < nEnd; q += nEntry, ++j) {
        // An entry cut short by the field's end would take its bytes from the next field.
        if (q + nEntry > nEnd || !rd.Has(q + nEntry - 1)) return false;
        const std::uint8_t byCode = rd.At(q);
        const std::uint8_t byColour = rd.At(q + 1);
        std::uint8_t byInkCode = 0;
        if (bTrace) TraceWrite(scope, "iInkCount = %d, index = %d, ink code = %02X\n", j, static_cast<int>(q), byCode);
        if (const int m1 = IndexOf(INK_CODES, byCode); m1 >= 0) {
            if (bTrace) TraceWrite(scope, "m1Idx = %d\n", m1);
            byInkCode = byCode;
        } else {
            TraceWrite(scope, "iInkCount = %d, index = %d, ink color = %02X\n", j, static_cast<int>(q), byColour);
            const int m2 = IndexOf(INK_COLOURS, byColour);
            if (m2 < 0) return false;
            TraceWrite(scope, "m2Idx = %d\n", m2);
            byInkCode = INK_CODES[m2];
        }
        if (j >= STATUS_MAX_INKS) return false;
        buff.wInkId[j] = byInkCode;
        buff.wInkId[STATUS_MAX_INKS + j] = byColour;
        ++buff.byInkCount;
        ++buff.byInkIdCount;
        const std::uint8_t byRemain = rd.At(q + 2);
        if (bTrace) TraceWrite(scope, "ink remain = %d(%02Xh)\n", byRemain, byRemain);
        buff.Ink[j] = BinaryRemain(byRemain);
        if (nEntry == 4) buff.byInkExtra[j] = rd.At(q + 3);
    }
    return true;
}

// Field 0x19: job identifier (data bytes 2-5, least significant first) and name (bytes 6 to L).
void ConvertJobField(const CFieldReader& rd, std::size_t p, std::size_t nLen, StatusBuff& buff) {
    // The whole field has been checked to lie within the reply. A field too short to hold the
    // identifier carries no job.
    if (nLen < 5 || rd.At(p + 2) > 3) return;
    const std::size_t d = p + 1;  // data byte k is at d + k
    buff.dwJobID = static_cast<std::uint32_t>(rd.At(d + 2)) | static_cast<std::uint32_t>(rd.At(d + 3)) << 8 |
                   static_cast<std::uint32_t>(rd.At(d + 4)) << 16 | static_cast<std::uint32_t>(rd.At(d + 5)) << 24;
    std::size_t n = 0;
    for (std::size_t k = 6; k <= nLen && n < STATUS_JOB_NAME_BYTES; ++k) buff.JobName[n++] = rd.At(d + k);
}

// One binary field at p; answers the position of the next code, or 0 when the field fails the decode.
// (A field takes at least two bytes, so no field ends at 0.)
std::size_t ConvertBinaryField(const TraceScope& scope, const CFieldReader& rd, std::size_t p, StatusBuff& buff,
                               std::uint8_t& byStatusFields) {
    if (!rd.Has(p + 1)) return 0;
    const std::uint8_t byCode = rd.At(p);
    const std::size_t nLen = rd.At(p + 1);
    const std::size_t nNext = p + 2 + nLen;
    const auto whole_field = [&] { return nLen == 0 || rd.Has(p + 1 + nLen); };
    switch (byCode) {
        case 0x01:
            if (nLen != 1 || !rd.Has(p + 2)) return 0;
            buff.byStatus = rd.At(p + 2);
            ++byStatusFields;
            break;
        case 0x02:
            if (nLen != 1 || !rd.Has(p + 2)) return 0;
            buff.byError = rd.At(p + 2);
            break;
        case 0x04: {
            if (!whole_field()) return 0;
            const std::size_t nKeep = nLen < STATUS_MAX_WARNINGS ? nLen : STATUS_MAX_WARNINGS;
            buff.byWarnCount = static_cast<std::uint8_t>(nKeep);
            for (std::size_t i = 0; i < nKeep; ++i) buff.byWarn[i] = rd.At(p + 2 + i);
            break;
        }
        case 0x06:
            if (nLen > 0) {
                if (!rd.Has(p + 2)) return 0;
                buff.bPath2 = rd.At(p + 2) == 2;
                buff.bPath1 = rd.At(p + 2) == 1;
            }
            break;
        case 0x0E:
            if (!rd.BigEndian(p + 2, nLen, buff.dwCartridgeMask)) return 0;
            break;
        case 0x0F:
            if (!ConvertInkField(scope, rd, p, nLen, buff)) return 0;
            break;
        case 0x13:
            if (nLen != 1 || !rd.Has(p + 2)) return 0;
            buff.bCancel = rd.At(p + 2) == 0x81;
            break;
        case 0x19:
            if (!whole_field()) return 0;
            ConvertJobField(rd, p, nLen, buff);
            break;
        case 0x1F:
            if (!whole_field()) return 0;
            buff.dwSerialLen = static_cast<std::uint32_t>(nLen);
            for (std::size_t i = 0; i < nLen && i < STATUS_SERIAL_BYTES; ++i) buff.bySerial[i] = rd.At(p + 2 + i);
            break;
        case 0x24:
            if (!rd.BigEndian(p + 2, nLen, buff.dwLogoFlags)) return 0;
            break;
        default:
            break;
    }
    return nNext;
}

// ---- text form ----

class CAsciiReader {
public:
    CAsciiReader(const std::uint8_t* pReply, std::size_t nSize) : m_pReply(pReply), m_nSize(nSize) {}

    bool AtEnd() const { return m_nPos >= m_nSize; }
    std::uint8_t Peek() const { return m_pReply[m_nPos]; }
    bool Accept(const char* pszWord) {
        const std::size_t n = std::strlen(pszWord);
        if (AtEnd() || m_nSize - m_nPos < n || std::memcmp(m_pReply + m_nPos, pszWord, n) != 0) return false;
        m_nPos += n;
        return true;
    }
    void Skip() { ++m_nPos; }
    bool Byte(std::uint8_t by) {
        if (AtEnd() || Peek() != by) return false;
        ++m_nPos;
        return true;
    }
    // nDigits hexadecimal digits, high digit first.
    bool Hex(int nDigits, std::uint32_t& dwOut) {
        dwOut = 0;
        for (int i = 0; i < nDigits; ++i) {
            if (AtEnd()) return false;
            const std::uint8_t c = m_pReply[m_nPos++];
            int v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else return false;
            dwOut = dwOut << 4 | static_cast<std::uint32_t>(v);
        }
        return true;
    }
    // Two hexadecimal digits and the ";" right after them.
    bool HexField(std::uint8_t& byOut) {
        std::uint32_t v;
        if (!Hex(2, v) || !Byte(';')) return false;
        byOut = static_cast<std::uint8_t>(v);
        return true;
    }
    // Items up to the ";", at most nMax; each read by item(), optionally followed by "," when
    // bComma. Answers the count, or -1 on failure.
    template <class Item>
    int List(int nMax, bool bComma, Item item) {
        int n = 0;
        while (!Byte(';')) {
            if (AtEnd() || n == nMax || !item(n)) return -1;
            ++n;
            if (bComma) Byte(',');
        }
        return n;
    }

private:
    const std::uint8_t* m_pReply;
    std::size_t m_nSize;
    std::size_t m_nPos = ASCII_HEADER_LEN;
};

std::uint8_t AsciiRemain(CAsciiReader& rd, bool& bOk) {
    static constexpr struct { const char* pszWord; std::uint8_t byValue; } WORDS[] = {
        {"NA", INK_REMAIN_NOT_AVAILABLE}, {"RE", INK_REMAIN_END}, {"WE", INK_REMAIN_END}, {"CI", INK_REMAIN_CARTRIDGE}};
    for (const auto& w : WORDS)
        if (rd.Accept(w.pszWord)) return w.byValue;
    std::uint32_t v = 0;
    bOk = rd.Hex(2, v);
    return static_cast<std::uint8_t>(v > 100 ? 100 : v);
}

// One named field; false fails the decode. Answers through bMatched whether a name was found.
bool ConvertAsciiField(const TraceScope& scope, CAsciiReader& rd, StatusBuff& buff, int& nStatusFields,
                       bool& bMatched) {
    bMatched = true;
    if (rd.Accept("ST:")) {
        ++nStatusFields;
        return rd.HexField(buff.byStatus);
    }
    if (rd.Accept("ER:")) return rd.HexField(buff.byError);
    if (rd.Accept("IQ:")) {
        const int n = rd.List(STATUS_MAX_INKS, false, [&](int i) {
            bool bOk = true;
            buff.Ink[i] = AsciiRemain(rd, bOk);
            return bOk;
        });
        if (n < 0) return false;
        buff.byInkCount = static_cast<std::uint8_t>(n);
        return true;
    }
    if (rd.Accept("WR:")) {
        const int n = rd.List(STATUS_MAX_WARNINGS, true, [&](int i) {
            std::uint32_t v;
            if (!rd.Hex(2, v)) return false;
            buff.byWarn[i] = static_cast<std::uint8_t>(v);
            return true;
        });
        if (n < 0) return false;
        buff.byWarnCount = static_cast<std::uint8_t>(n);
        return true;
    }
    if (rd.Accept("RC:")) return rd.HexField(buff.byRC);
    if (rd.Accept("INK:")) {
        const int n = rd.List(STATUS_MAX_INK_IDS, true, [&](int i) {
            std::uint32_t v;
            if (!rd.Hex(4, v)) return false;
            buff.wInkId[i] = static_cast<std::uint16_t>(v);
            return true;
        });
        if (n < 0) return false;
        buff.byInkIdCount = static_cast<std::uint8_t>(n);
        return true;
    }
    if (rd.Accept("CA:")) {
        std::uint8_t byCancel = 0;
        if (!rd.HexField(byCancel)) return false;
        TraceWrite(scope, "byCancel = %x\n", byCancel);
        buff.bCancel = byCancel == 0x81;
        return true;
    }
    bMatched = false;
    return true;
}

}  // namespace

void CStatusInfo::InitStatusBuff(StatusBuff& buff) {
    buff.byStatus = 0xFF;
    buff.byError = 0xFF;
    buff.byInkCount = 0;
    std::memset(buff.Ink, 0, sizeof buff.Ink);
    buff.byInkIdCount = 0;
    std::fill_n(buff.wInkId, STATUS_MAX_INKS, 0);  // entries 10-19 keep what the caller put there
    buff.dwInkBits = 0;
    buff.dwWarnBits = 0;
    buff.byWarnCount = 0;
    std::memset(buff.byWarn, 0, sizeof buff.byWarn);
    buff.byRC = 0xFF;
    buff.bCancel = 0;
    buff.dwJobID = 0;
    std::memset(buff.JobName, 0, sizeof buff.JobName);
    buff.bPath2 = 0;
    buff.bPath1 = 0;
    buff.dwLogoFlags = 0xFFFFFFFF;
    buff.dwCartridgeMask = 0xFFFFFFFF;
    buff.dwSerialLen = 0;
    std::memset(buff.bySerial, 0xFF, sizeof buff.bySerial);
    std::memset(buff.byInkExtra, 0xFF, sizeof buff.byInkExtra);
}

int CStatusInfo::ConvertStatusInfo(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize) {
    TraceScope scope("CStatusInfo::ConvertStatusInfo");
    InitStatusBuff(buff);
    if (pReply == nullptr) return 0;
    if (nSize >= BINARY_HEADER_LEN && std::memcmp(pReply, BINARY_HEADER, BINARY_HEADER_LEN) == 0)
        return ConvertBinaryStatus(buff, pReply, nSize);
    if (nSize >= ASCII_HEADER_LEN && std::memcmp(pReply, ASCII_HEADER, ASCII_HEADER_LEN) == 0)
        return ConvertAsciiStatus(buff, pReply, nSize);
    return 0;
}

int CStatusInfo::ConvertBinaryStatus(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize) {
    TraceScope scope("CStatusInfo::ConvertBinaryStatus");
    TraceWrite(scope, "iBuffSize = %d\n", static_cast<int>(nSize));
    TraceDump(scope, pReply, static_cast<std::uint32_t>(nSize), "Buffer = ");
    if (pReply == nullptr || nSize < BINARY_FIELDS_AT) return 0;
    const std::size_t nDataLen = pReply[10] | static_cast<std::size_t>(pReply[11]) << 8;
    if (nDataLen == 0) return 0;
    const CFieldReader rd(pReply + BINARY_FIELDS_AT, nSize - BINARY_FIELDS_AT);
    std::uint8_t byStatusFields = 0;
    std::size_t p = 0;
    for (;;) {
        if (!rd.Has(p)) return 0;
        p = ConvertBinaryField(scope, rd, p, buff, byStatusFields);
        if (p == 0) return 0;
        if (p >= nDataLen) return byStatusFields != 0;
    }
}

int CStatusInfo::ConvertAsciiStatus(StatusBuff& buff, const std::uint8_t* pReply, std::size_t nSize) {
    TraceScope scope("CStatusInfo::ConvertAsciiStatus");
    if (pReply == nullptr || nSize < ASCII_HEADER_LEN) return 0;
    CAsciiReader rd(pReply, nSize);
    int nStatusFields = 0;
    for (;;) {
        bool bMatched = false;
        if (!ConvertAsciiField(scope, rd, buff, nStatusFields, bMatched)) return 0;
        if (!bMatched) rd.Skip();
        if (rd.AtEnd()) return 0;
        const std::uint8_t by = rd.Peek();
        if (by == 0xFF || by == 0x0C) return nStatusFields != 0;
    }
}

bool CStatusInfo::ReadShortStatus(const std::uint8_t* pReply, std::size_t nSize, std::uint8_t& byStatusNo) {
    TraceScope scope("CStatusInfo::ReadShortStatus");
    if (pReply == nullptr || nSize < 3 || std::memcmp(pReply, "hbm", 3) != 0) return false;
    for (std::size_t p = 3; p < nSize;) {
        const std::uint8_t byTag = pReply[p];
        if (byTag == 0xFF || p + 1 >= nSize) return false;
        const std::size_t nLen = pReply[p + 1];
        if (byTag == 0xFE) {
            if (nLen == 0 || p + 2 >= nSize) return false;
            byStatusNo = pReply[p + 2];
            return true;
        }
        p += 2 + nLen;
    }
    return false;
}

}  // namespace vqr
