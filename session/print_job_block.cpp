/*
 * Parses a host's job block on a private copy. BlockCopy takes as many bytes as the block's size
 * word claims, capped by the caller's bound. Every later read goes through Holds and answers 0
 * outside the copy. ReadJobBlock reads the header words, gathers the flag bytes that follow the
 * table, and then walks the 16-byte entries, converting job id and option texts with DecimalText.
 * ReadPrintToFileJob keeps only the job id of blocks carrying the print-to-file flag.
 */
#include "session/print_job_block.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vqr {

namespace {

constexpr std::size_t HEADER_SIZE = 24;
constexpr std::size_t ENTRY_SIZE = 16;

class BlockCopy {
public:
    BlockCopy(const void* pBlock, std::size_t nAvailable) {
        std::uint32_t dwWord = 0;
        std::memcpy(&dwWord, pBlock, sizeof(dwWord));
        // A size word of 100 with nAvailable 64 copies 64 bytes. A size word of 0 leaves the copy
        // empty, and ReadJobBlock rejects it as shorter than the header.
        const std::size_t dwSize = std::min<std::size_t>(dwWord, nAvailable);
        m_aBytes.resize(dwSize);
        if (dwSize != 0) std::memcpy(m_aBytes.data(), pBlock, dwSize);
    }
    std::size_t Size() const { return m_aBytes.size(); }
    bool Holds(std::uint64_t qwOffset, std::uint64_t qwLength) const {
        // The check subtracts instead of adding, so offset plus length cannot overflow. With Size
        // 24, Holds(20, 4) is true and Holds(22, 4) is false.
        return qwOffset <= m_aBytes.size() && qwLength <= m_aBytes.size() - qwOffset;
    }
    // A word of the copy; 0 outside it.
    std::uint32_t Word(std::uint64_t qwOffset) const {
        if (!Holds(qwOffset, 4)) return 0;
        const std::uint8_t* p = m_aBytes.data() + qwOffset;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::uint8_t Byte(std::uint64_t qwOffset) const { return Holds(qwOffset, 1) ? m_aBytes[qwOffset] : 0; }

private:
    std::vector<std::uint8_t> m_aBytes;
};

// The decimal number at the start of a UTF-16LE text of at most `dwSize` bytes; nullopt without digits.
std::optional<std::uint32_t> DecimalText(const BlockCopy& block, std::uint32_t dwOffset, std::uint32_t dwSize) {
    std::uint64_t qwValue = 0;
    bool bDigits = false;
    for (std::uint32_t i = 0; i + 1 < dwSize; i += 2) {
        const std::uint32_t wUnit = block.Byte(std::uint64_t{dwOffset} + i) | (block.Byte(std::uint64_t{dwOffset} + i + 1) << 8);
        if (wUnit < u'0' || wUnit > u'9') break;
        qwValue = qwValue * 10 + (wUnit - u'0');
        // Checked after every digit, so a text such as "4294967296" gives nullopt instead of
        // wrapping.
        if (qwValue > 0xFFFFFFFFu) return std::nullopt;
        bDigits = true;
    }
    if (!bDigits) return std::nullopt;
    return static_cast<std::uint32_t>(qwValue);
}

}  // namespace

bool JobBlockContent::HasFlag(std::uint8_t byFlag) const {
    return std::find(aFlags.begin(), aFlags.end(), byFlag) != aFlags.end();
}

std::optional<JobBlockContent> ReadJobBlock(const void* pBlock, std::size_t nAvailable) {
    if (pBlock == nullptr || nAvailable < 4) return std::nullopt;
    const BlockCopy block(pBlock, nAvailable);
    if (block.Size() < HEADER_SIZE) return std::nullopt;
    const std::uint32_t dwTableOffset = block.Word(4);
    const std::uint32_t dwTableSize = block.Word(8);
    const std::uint32_t dwEntryCount = block.Word(16);
    const std::uint32_t dwFlagCount = block.Word(20);

    JobBlockContent content;
    // The flags start right after the table: table offset 24 and size 32 put them at 56. The loop
    // stops at the end of the copy even if fewer than dwFlagCount bytes were read.
    const std::uint64_t qwFlags = std::uint64_t{dwTableOffset} + dwTableSize;
    for (std::uint64_t i = 0; i < dwFlagCount && block.Holds(qwFlags + i, 1); ++i) {
        content.aFlags.push_back(block.Byte(qwFlags + i));
    }

    for (std::uint64_t i = 0; i < dwEntryCount; ++i) {
        const std::uint64_t qwEntry = i * ENTRY_SIZE;
        // An entry beyond the table size has no data, nor does one beyond the copy.
        if (qwEntry + ENTRY_SIZE > dwTableSize || !block.Holds(dwTableOffset + qwEntry, ENTRY_SIZE)) break;
        const std::uint64_t qwAt = dwTableOffset + qwEntry;
        const std::uint32_t dwDataOffset = block.Word(qwAt);
        const std::uint32_t dwDataSize = block.Word(qwAt + 4);
        const std::uint32_t dwType = block.Word(qwAt + 8);
        std::optional<std::uint32_t>* pTarget = dwType == JOBBLOCK_TYPE_JOB_ID   ? &content.dwJobId
                                                : dwType == JOBBLOCK_TYPE_OPTION ? &content.dwOption
                                                                                 : nullptr;
        // An entry is skipped when its type is neither job id nor option, when its target already
        // holds a number, or when it has no data offset. A text that fails to convert leaves the
        // target empty, so a later entry of the same type can still fill it.
        if (pTarget == nullptr || pTarget->has_value() || dwDataOffset == 0) continue;
        if (!block.Holds(dwDataOffset, dwDataSize)) continue;
        *pTarget = DecimalText(block, dwDataOffset, dwDataSize);
    }
    return content;
}

std::optional<std::uint32_t> ReadPrintToFileJob(const void* pBlock) {
    // No bound is given, so the block's size word alone limits the copy.
    const auto content = ReadJobBlock(pBlock, std::numeric_limits<std::size_t>::max());
    if (!content || !content->HasFlag(JOBBLOCK_FLAG_PRINT_TO_FILE)) return std::nullopt;
    return content->dwJobId;
}

}  // namespace vqr
