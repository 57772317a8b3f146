/*
 * Implements the single-instance guards on top of CMapTable. Each entry point takes the map name
 * from the printer's driver, locks the named mutex of that name, maps the shared memory and looks
 * up the key. MultiExecuteCheck creates the memory when it is absent and stamps an end mark on
 * record 0 of a new table. It then reports a live window found in the slot, overwrites an empty or
 * dead slot, or adds a new record. SethWindow only opens an existing map, while ClearMapSlot works
 * on the handle that MultiExecuteCheck returned.
 */
#include "foundation/guards/map_file.h"

#include "foundation/config/driver_files.h"
#include "foundation/guards/map_table.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "platform/ui/window.h"

namespace vqr {

namespace {

// Every step of every process holds the table's lock, a mutex of the map file's name: two
// printers added at once would otherwise land in the same record, and a table being created
// would be used before it has its end mark. Steps take microseconds; a holder that dies frees it.
constexpr std::uint32_t MAP_LOCK_TIMEOUT_MS = 2000;

// nullopt when the mutex cannot be made or is not acquired within two seconds; each caller then
// fails.
std::optional<platform::NamedMutex> LockTable(const std::string& strMapName) {
    std::optional<platform::NamedMutex> lock = platform::NamedMutex::create(strMapName);
    if (!lock || !lock->lock(MAP_LOCK_TIMEOUT_MS)) return std::nullopt;
    return lock;
}

// The port becomes the key only when the printer name is empty; either name is converted to UTF-16
// for the table.
std::u16string MapKey(std::string_view strPrinter, std::string_view strPort) {
    return platform::utf8_to_utf16(strPrinter.empty() ? strPort : strPrinter);
}

// Adds the key in the first free record or at the end mark, whose mark moves to the next record.
int AddMapPrinter(CMapTable& table, std::u16string_view key, std::size_t nSlot, std::uint32_t dwValue) {
    const std::optional<std::size_t> index = table.FindFreeRecord();
    if (!index) return MAP_FAILED;
    // When the free record is the end mark, the mark first moves one record on. A key cannot go
    // into the last record this way, because the mark would have nowhere to go.
    if (table.FirstChar(*index) == MAP_END_MARK) {
        if (*index + 1 >= MAP_RECORD_COUNT) return MAP_FAILED;
        table.SetFirstChar(*index + 1, MAP_END_MARK);
    }
    table.WriteKey(*index, key);
    table.SetSlot(*index, nSlot, dwValue);
    return MAP_REGISTERED;
}

int CheckMapPrinter(const TraceScope& scope, CMapTable& table, std::u16string_view key, std::size_t nSlot,
                    std::uint32_t dwValue, std::uint32_t* phWnd) {
    TraceWrite(scope, "enter : CheckMapPrinter\n");
    const CMapTable::Lookup lookup = table.FindKey(key);
    if (lookup.m_eKind == CMapTable::Lookup::FOUND) {
        const std::uint32_t dwSlot = table.Slot(lookup.m_nIndex, nSlot);
        // A nonzero slot whose window no longer exists is treated like an empty one and
        // overwritten with the caller's value.
        if (dwSlot != 0 && platform::ui::is_window(dwSlot)) {
            *phWnd = dwSlot;
            TraceWrite(scope, "exit : CheckMapPrinter(1)\n");
            return MAP_RUNNING;
        }
        TraceWrite(scope, dwSlot == 0 ? "exit : CheckMapPrinter(0)[1]\n" : "exit : CheckMapPrinter(0)[2]\n");
        table.SetSlot(lookup.m_nIndex, nSlot, dwValue);
        return MAP_REGISTERED;
    }
    // Only a new key is checked before it is stored; a key found in the table is used as it is.
    if (!IsValidMapKey(key)) {
        TraceWrite(scope, "exit : CheckMapPrinter(2) : key\n");
        return MAP_FAILED;
    }
    const int iResult = AddMapPrinter(table, key, nSlot, dwValue);
    TraceWrite(scope, "exit : CheckMapPrinter(%d) : add\n", iResult);
    return iResult;
}

}  // namespace

std::string GetMapFileName(std::string_view strPrinter) {
    const std::string strDriver = GetPrinterDriverName(strPrinter);
    if (strDriver.empty()) return DEFAULT_MAP_FILE_NAME;
    std::string strName = GetDriverValue(strDriver, strPrinter, "MapFileName");
    return strName.empty() ? DEFAULT_MAP_FILE_NAME : strName;
}

int MultiExecuteCheck(std::string_view strPrinter, std::string_view strPort, int iKind, std::uint32_t dwValue,
                      std::uint32_t* phWnd, MapHandle* pMap) {
    TraceScope scope("MultiExecuteCheck");
    TraceWrite(scope, "enter : MultiExecuteCheck\n");
    const int iResult = [&]() -> int {
        const std::optional<std::size_t> nSlot = MapSlotOffset(iKind);
        // The arguments and kind are checked before any shared object is touched.
        if (phWnd == nullptr || pMap == nullptr || !nSlot) return MAP_FAILED;
        const std::string strMapName = GetMapFileName(strPrinter);
        const std::optional<platform::NamedMutex> lock = LockTable(strMapName);
        if (!lock) return MAP_FAILED;
        bool bExisted = false;
        std::optional<platform::SharedMemory> memory =
            platform::SharedMemory::create(strMapName, MAP_FILE_SIZE, &bExisted);
        if (!memory) return MAP_FAILED;
        *pMap = MapFile{strMapName, std::move(*memory)};
        std::optional<CMapTable> table = CMapTable::Map((*pMap)->m_memory);
        if (!table) return MAP_FAILED;
        // Only the process that created the memory writes the end mark at record 0; an opened
        // table keeps its records.
        if (!bExisted) table->SetFirstChar(0, MAP_END_MARK);
        return CheckMapPrinter(scope, *table, MapKey(strPrinter, strPort), *nSlot, dwValue, phWnd);
    }();
    TraceWrite(scope, "exit  : MultiExecuteCheck\n");
    return iResult;
}

int SethWindow(std::string_view strPrinter, std::string_view strPort, std::uint32_t hWnd, int iKind) {
    TraceScope scope("SethWindow");
    const std::string strMapName = GetMapFileName(strPrinter);
    TraceWrite(scope, "enter : SethWindowSub\n");
    TraceWrite(scope, "MapName : %s\n", strMapName.c_str());
    TraceWrite(scope, "PrnName : %.*s\n", static_cast<int>(strPrinter.size()), strPrinter.data());
    TraceWrite(scope, "PortName : %.*s\n", static_cast<int>(strPort.size()), strPort.data());
    TraceWrite(scope, "hWnd : %u\n", hWnd);
    TraceWrite(scope, "AppSel : %d\n", iKind);
    const std::optional<std::size_t> nSlot = MapSlotOffset(iKind);
    if (!nSlot) return -1;
    const std::optional<platform::NamedMutex> lock = LockTable(strMapName);
    // The map is only opened here, never created, so a map that no process holds gives -1.
    const std::optional<platform::SharedMemory> memory = platform::SharedMemory::open(strMapName);
    if (!lock || !memory) return -1;
    std::optional<CMapTable> table = CMapTable::Map(*memory);
    if (!table) return -1;
    const CMapTable::Lookup lookup = table->FindKey(MapKey(strPrinter, strPort));
    switch (lookup.m_eKind) {
    case CMapTable::Lookup::FOUND:
        table->SetSlot(lookup.m_nIndex, *nSlot, hWnd);
        return 0;
    case CMapTable::Lookup::END:
        return -2;
    case CMapTable::Lookup::NOT_FOUND:
        break;
    }
    return 1;
}

void ClearMapSlot(const MapHandle& map, std::string_view strPrinter, std::string_view strPort, int iKind) {
    TraceScope scope("ClearMapSlot");
    const std::optional<std::size_t> nSlot = MapSlotOffset(iKind);
    if (!map || !nSlot) return;
    const std::optional<platform::NamedMutex> lock = LockTable(map->m_strName);
    std::optional<CMapTable> table = CMapTable::Map(map->m_memory);
    if (!lock || !table) return;
    const CMapTable::Lookup lookup = table->FindKey(MapKey(strPrinter, strPort));
    if (lookup.m_eKind != CMapTable::Lookup::FOUND) return;
    // OtherSlotsEmpty is asked before this kind's slot is cleared, so the record is marked free
    // only when this slot was the last one in use, for example when the status slot was set while
    // the preference and tray slots were 0.
    if (table->OtherSlotsEmpty(lookup.m_nIndex, *nSlot)) table->SetFirstChar(lookup.m_nIndex, MAP_FREE_MARK);
    table->SetSlot(lookup.m_nIndex, *nSlot, 0);
}

}  // namespace vqr
