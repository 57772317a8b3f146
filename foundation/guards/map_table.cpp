/*
 * Reads and writes the fixed-size records of a shared map file through one mapped view, using
 * byte-by-byte little-endian helpers for the 16-bit key units and the 32-bit window slots. Map
 * must succeed first, and it only returns a table whose view covers every record. FindKey locates
 * an existing record. FindFreeRecord picks one to reuse, and WriteKey followed by SetSlot fills
 * it. MapSlotOffset turns a window kind into the slot offset that Slot, SetSlot and
 * OtherSlotsEmpty take.
 */
#include "foundation/guards/map_table.h"

#include <cstring>
#include <string>

#include "platform/core/text.h"

namespace vqr {

namespace {

// Window kinds and their slots.
struct SlotRow {
    int iKind;
    std::size_t nOffset;
};

// The row with a negative kind ends the table and stops MapSlotOffset's loop. Kinds 1 and 2 share
// the status slot, so both read and write the same four bytes of a record.
const SlotRow s_aSlotRows[] = {
    {0, MAP_SLOT_PREFERENCE},
    {1, MAP_SLOT_STATUS},
    {2, MAP_SLOT_STATUS},
    {3, MAP_SLOT_TRAY},
    {-1, 0},
};

// Builds the unit low byte first, whatever the host byte order is; the bytes FF 00 give 0x00FF,
// the end mark.
char16_t LoadUnit(const std::byte* p) {
    return static_cast<char16_t>(std::to_integer<unsigned>(p[0]) | (std::to_integer<unsigned>(p[1]) << 8));
}

void StoreUnit(std::byte* p, char16_t unit) {
    p[0] = static_cast<std::byte>(unit & 0xFF);
    p[1] = static_cast<std::byte>(unit >> 8);
}

}  // namespace

// This is a linear scan; kind 2 returns MAP_SLOT_STATUS, while kind 4 or -1 reaches the sentinel
// and gives nullopt.
std::optional<std::size_t> MapSlotOffset(int iKind) {
    for (const SlotRow* pRow = s_aSlotRows; pRow->iKind >= 0; ++pRow) {
        if (pRow->iKind == iKind) return pRow->nOffset;
    }
    return std::nullopt;
}

// An empty key would read as a free record, and a key starting with the end mark would stop every
// walk. A NUL would cut the stored key short.
bool IsValidMapKey(std::u16string_view key) {
    return !key.empty() && key.size() <= MAP_KEY_MAX && key.find(u'\0') == std::u16string_view::npos &&
           key.front() != MAP_END_MARK;
}

std::optional<CMapTable> CMapTable::Map(const platform::SharedMemory& memory) {
    // Checked before mapping so that Record never points past the view for any index below
    // MAP_RECORD_COUNT.
    if (memory.size() < MAP_FILE_SIZE) return std::nullopt;
    std::optional<platform::SharedView> view = memory.map(0, MAP_FILE_SIZE);
    if (!view) return std::nullopt;
    return CMapTable(std::move(*view));
}

bool CMapTable::KeyEquals(std::size_t nIndex, std::u16string_view key) const {
    // The stored key ends at its null, or at the end of the key field when another writer left none.
    std::u16string stored;
    const std::byte* p = Record(nIndex);
    // The i + 1 bound keeps every two-byte read inside the key field, so at most 520 units are
    // read.
    for (std::size_t i = 0; i + 1 < MAP_KEY_BYTES; i += 2) {
        const char16_t unit = LoadUnit(p + i);
        if (unit == u'\0') break;
        stored.push_back(unit);
    }
    return platform::equals_nocase(stored, key);
}

CMapTable::Lookup CMapTable::FindKey(std::u16string_view key) const {
    for (std::size_t i = 0; i < MAP_RECORD_COUNT; ++i) {
        const char16_t first = FirstChar(i);
        // Records after the end mark are never examined. END carries the index where a new record
        // can be placed.
        if (first == MAP_END_MARK) return {Lookup::END, i};
        if (first != MAP_FREE_MARK && KeyEquals(i, key)) return {Lookup::FOUND, i};
    }
    return {Lookup::NOT_FOUND, 0};
}

std::optional<std::size_t> CMapTable::FindFreeRecord() const {
    for (std::size_t i = 0; i < MAP_RECORD_COUNT; ++i) {
        const char16_t first = FirstChar(i);
        // A freed record before the end mark is reused first. When the end mark's own index is
        // returned, WriteKey there overwrites the mark.
        if (first == MAP_FREE_MARK || first == MAP_END_MARK) return i;
    }
    return std::nullopt;
}

char16_t CMapTable::FirstChar(std::size_t nIndex) const { return LoadUnit(Record(nIndex)); }

void CMapTable::SetFirstChar(std::size_t nIndex, char16_t mark) { StoreUnit(Record(nIndex), mark); }

void CMapTable::WriteKey(std::size_t nIndex, std::u16string_view key) {
    std::byte* p = Record(nIndex);
    // Zeroing the whole record first supplies the key's terminating null and the two padding
    // bytes, and clears all three slots.
    std::memset(p, 0, MAP_RECORD_SIZE);
    for (std::size_t i = 0; i < key.size(); ++i) StoreUnit(p + 2 * i, key[i]);
}

std::uint32_t CMapTable::Slot(std::size_t nIndex, std::size_t nOffset) const {
    const std::byte* p = Record(nIndex) + nOffset;
    std::uint32_t dwValue = 0;
    // Reads from the highest byte down, so the stored bytes 01 00 00 00 give 1.
    for (int i = 3; i >= 0; --i) dwValue = (dwValue << 8) | std::to_integer<std::uint32_t>(p[i]);
    return dwValue;
}

void CMapTable::SetSlot(std::size_t nIndex, std::size_t nOffset, std::uint32_t dwValue) {
    std::byte* p = Record(nIndex) + nOffset;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>((dwValue >> (8 * i)) & 0xFF);
}

bool CMapTable::OtherSlotsEmpty(std::size_t nIndex, std::size_t nOffset) const {
    // Only these three offsets are compared; passing an offset that is not one of them checks all
    // three.
    for (const std::size_t nOther : {MAP_SLOT_STATUS, MAP_SLOT_PREFERENCE, MAP_SLOT_TRAY}) {
        if (nOther != nOffset && Slot(nIndex, nOther) != 0) return false;
    }
    return true;
}

}  // namespace vqr
