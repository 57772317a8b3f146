#pragma once
// The records of the map file, read and written through one mapped view. Record layout
// (1054 bytes, little-endian): the key as UTF-16 with a terminating null in 1040 bytes (first
// character 0: free record, 0x00FF: end of the table), 2 zero bytes, then three 32-bit window
// slots: status window at 1042, preferences at 1046, tray program at 1050.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kernel/shared_memory.h"

namespace vqr {

inline constexpr std::size_t MAP_RECORD_SIZE = 1054;
inline constexpr std::size_t MAP_RECORD_COUNT = 500;
inline constexpr std::size_t MAP_FILE_SIZE = MAP_RECORD_SIZE * MAP_RECORD_COUNT;
inline constexpr std::size_t MAP_KEY_BYTES = 1040;
inline constexpr std::size_t MAP_KEY_MAX = MAP_KEY_BYTES / 2 - 1;  // characters before the null
inline constexpr std::size_t MAP_SLOT_STATUS = 1042;
inline constexpr std::size_t MAP_SLOT_PREFERENCE = 1046;
inline constexpr std::size_t MAP_SLOT_TRAY = 1050;
inline constexpr char16_t MAP_FREE_MARK = 0x0000;
inline constexpr char16_t MAP_END_MARK = 0x00FF;

// The slot offset of a window kind (0 preferences, 1 and 2 status window, 3 tray program);
// nullopt for any other kind.
std::optional<std::size_t> MapSlotOffset(int iKind);

// True when `key` can be stored and found: 1 to MAP_KEY_MAX characters, no NUL, and a first
// character that is neither mark.
bool IsValidMapKey(std::u16string_view key);

class CMapTable {
public:
    // Maps the whole table; nullopt when the memory is smaller than a table or cannot be mapped.
    static std::optional<CMapTable> Map(const platform::SharedMemory& memory);

    // Where a key walk ended.
    struct Lookup {
        enum Kind { FOUND, END, NOT_FOUND } m_eKind;  // NOT_FOUND: neither key nor end mark in the table
        std::size_t m_nIndex;                         // the record of FOUND and END
    };
    // Walks the records from the first until the key (compared ignoring case) or the end mark.
    Lookup FindKey(std::u16string_view key) const;

    // The first free record or the end mark; nullopt when there is neither.
    std::optional<std::size_t> FindFreeRecord() const;

    char16_t FirstChar(std::size_t nIndex) const;
    void SetFirstChar(std::size_t nIndex, char16_t mark);
    // Stores the key with its null and zeroes the rest of the record. The key must be valid.
    void WriteKey(std::size_t nIndex, std::u16string_view key);

    std::uint32_t Slot(std::size_t nIndex, std::size_t nOffset) const;
    void SetSlot(std::size_t nIndex, std::size_t nOffset, std::uint32_t dwValue);
    // True when every slot of the record other than the one at `nOffset` is 0.
    bool OtherSlotsEmpty(std::size_t nIndex, std::size_t nOffset) const;

private:
    explicit CMapTable(platform::SharedView view) : m_view(std::move(view)) {}
    std::byte* Record(std::size_t nIndex) const { return m_view.data() + nIndex * MAP_RECORD_SIZE; }
    bool KeyEquals(std::size_t nIndex, std::u16string_view key) const;

    platform::SharedView m_view;
};

}  // namespace vqr
