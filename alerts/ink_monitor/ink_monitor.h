#pragma once
// CInkMonitor: starts the driver's ink monitor program for one ink's low-ink ("L") or ink-end
// ("E") pop-up, at most once per ink and state. The per-ink key under the printer's current-user
// key remembers what was shown; the program holds a named mutex per ink while its pop-up is up.
#include <optional>
#include <string>
#include <string_view>

namespace vqr {

// The mutex the ink monitor program holds while it shows ink `iInk`'s pop-up: the printer name
// with "/" for every "\\", then the ink index in two digits.
std::string InkMonitorMutexName(std::string_view strPrinter, int iInk);
// The same with the ink's number as a text ("01"), as the package pop-up is given it.
std::string InkMonitorMutexName(std::string_view strPrinter, std::string_view strInkNumber);

class CInkMonitor {
public:
    // True when the program was started (and "Popup" then records the state).
    bool InkMonitorExec(std::string_view strPrinter, std::string_view strDriver, std::string_view strPort,
                        std::string_view strModelId, std::string_view strState, int iInk);

    // Whether the pop-up is due by the per-ink key `strInkKey` (HKEY_CURRENT_USER): never when the
    // key is missing or "IsPopup" is not 0; "L" only while "Popup" is 0, "E" while it is 0 or 1.
    static bool PopupCheck(std::string_view strInkKey, std::string_view strState);

    // The command file's text: "/PPOP" and the printer, driver, port, model, state and ink, one
    // option a line; nullopt (traced) when one of them is empty.
    static std::optional<std::string> CommandText(std::string_view strPrinter, std::string_view strDriver,
                                                  std::string_view strPort, std::string_view strModelId,
                                                  std::string_view strState, int iInk);
};

}  // namespace vqr
