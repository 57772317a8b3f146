#pragma once
// Single-instance guards: the map file, a table in named shared memory with one record per
// printer and one window slot per kind of window (preferences dialog, status window, tray
// program), through which a second window of a printer finds the first one in any process.
// The key is the printer name, or the port name when the printer name is empty. Each call holds
// a named mutex of the map file's name while it walks and writes the table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/shared_memory.h"

namespace vqr {

// Window kinds.
enum : int {
    MAP_KIND_PREFERENCE = 0,
    MAP_KIND_STATUS = 1,
    MAP_KIND_STATUS_ALIAS = 2,  // the status window's slot under another number
    MAP_KIND_TRAY = 3,
};

// Results of MultiExecuteCheck.
enum : int {
    MAP_REGISTERED = 0,   // the caller's value is in the slot
    MAP_RUNNING = 1,      // a live window of the kind serves the printer
    MAP_FAILED = 2,
};

// Name of the default map file.
inline constexpr const char* DEFAULT_MAP_FILE_NAME = "VqrV5MapFile_Ink";

// An open map file and its name; the table lives while some process holds it.
struct MapFile {
    std::string m_strName;
    platform::SharedMemory m_memory;
};
using MapHandle = std::optional<MapFile>;

// The map file of the printer's driver: its driver value "MapFileName", else DEFAULT_MAP_FILE_NAME.
std::string GetMapFileName(std::string_view strPrinter);

// Registers `dwValue` in the kind's slot of the key's record (MAP_REGISTERED), unless the slot
// holds an existing window, which is then given in *phWnd (MAP_RUNNING). MAP_FAILED when an
// output is missing, the kind is unknown, the map file cannot be had, the key cannot be stored
// or the table is full. *pMap receives the map file whenever it was opened; keep it open while
// the window runs.
int MultiExecuteCheck(std::string_view strPrinter, std::string_view strPort, int iKind, std::uint32_t dwValue,
                      std::uint32_t* phWnd, MapHandle* pMap);

// Stores the window in the kind's slot of the key's record: 0 written; -1 the map file does not
// exist, cannot be mapped or the kind is unknown; -2 the key is not in the table; 1 the table
// holds neither the key nor its end.
int SethWindow(std::string_view strPrinter, std::string_view strPort, std::uint32_t hWnd, int iKind);

// Empties the kind's slot of the key's record and frees the record when its other two slots
// are empty too.
void ClearMapSlot(const MapHandle& map, std::string_view strPrinter, std::string_view strPort, int iKind);

}  // namespace vqr
