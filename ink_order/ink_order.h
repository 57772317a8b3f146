#pragma once
// CInkOrder: whether to offer ink now. After every decoded status reply the status window asks it;
// when the smallest remaining amount falls below the next level stored for the printer, it starts
// the driver's ink-order program ("DepExe") with a command file naming the border that was passed.
// The stored levels, last amounts and the disable flag in the printer's current-user key keep the
// offer from repeating: Remind-me-later lowers the levels, Cancel disables offers until the next
// job or window, and a replaced cartridge re-arms them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "session/base_info.h"
#include "status/printer_status.h"
#include "status/status_buff.h"

namespace vqr {

// Ink codes, the colour numbers the ink-order program and its pop-up take, and the colour letters
// of the ink monitor's per-ink keys.
struct INKCOLORROW {
    std::uint16_t wInkCode;
    int iColorNo;
    const char* pszColor;
};
extern const INKCOLORROW g_InkColorTable[];
// 0 for a code the table does not hold.
int InkColorNumber(std::uint16_t wInkCode);
// nullptr for a code the table does not hold.
const char* InkColorName(std::uint16_t wInkCode);

// The mutex the ink-order pop-up holds while it is shown: "/P " and the last component of the
// printer's current-user key, "/M " and the file name of the ink-order program.
std::string InkOrderMutexName(std::string_view strUserKey, std::string_view strProgramPath);

// Order types: opened from a menu, and the automatic offers below the first to the fourth border.
enum : int {
    ORDER_TYPE_MENU = 3,
    ORDER_TYPE_AUTO20 = 4,
    ORDER_TYPE_AUTO10 = 5,
    ORDER_TYPE_AUTO05 = 6,
    ORDER_TYPE_AUTO00 = 7,
};

// Inks the offer looks at: the record's, at most six.
inline constexpr int INK_ORDER_INKS = 6;
inline constexpr std::uint32_t INK_ORDER_NO_LEVEL = 0xFFFFFFFFu;

class CInkOrder {
public:
    // Reads the program path ("DepExe"), the ink tank type and the borders for the printer of
    // `info`. Without a tank type ink ordering is not available and every operation answers 0.
    explicit CInkOrder(const CBaseInfo& info);

    bool IsAvailable() const { return m_bAvailable; }
    const std::string& GetProgramPath() const { return m_strDepExe; }
    const std::string& GetInkTankType() const { return m_strInkTankType; }
    const std::array<std::uint32_t, 4>& GetBorders() const { return m_adwBorder; }

    // "IoEnablePopup" of the printer's key; when absent, the driver's "EnablePopup" equals 1.
    bool IsEnablePopup(std::string_view strKey) const;
    // Stores the user's choice in "IoEnablePopup".
    void SetEnablePopup(std::string_view strKey, bool bEnable) const;
    // "InkOrderLast_<iInk + 1>" (default 100).
    std::uint32_t GetLastAmount(std::string_view strKey, int iInk) const;
    void SetLastAmount(std::string_view strKey, int iInk, std::uint32_t dwAmount) const;
    // "InkOrderDisable" (default 0).
    std::uint32_t GetDisableState(std::string_view strKey) const;
    void SetDisableState(std::string_view strKey, std::uint32_t dwValue) const;
    // The smallest of "InkOrderLevel_1" to "_6"; INK_ORDER_NO_LEVEL when none is set.
    std::uint32_t GetNextLevel(std::string_view strKey) const;
    // Sets "InkOrderLevel_1" to "_6" to the bucket of `dwAmount`.
    void ResetLevels(std::string_view strKey, std::uint32_t dwAmount) const;
    // Sets every absent one of "InkOrderLevel_1" to "_6" to the first border.
    void InitLevels(std::string_view strKey) const;
    // The border an amount lies below (the fourth when equal to it); 0 when above all of them.
    std::uint32_t GetBorderAbove(std::uint32_t dwAmount) const;
    // The border an amount is at or above; the fourth below all of them.
    std::uint32_t GetBucket(std::uint32_t dwAmount) const;
    // The notify code of a border ("AUTO20" ... "AUTO00" for the first to the fourth, the later
    // one where borders are equal); empty when it is none of them.
    std::string GetNotifyCode(std::uint32_t dwBorder) const;

    // Remind me later after an offer of `iOrderType`: "InkOrderLevel_1" to "_8" become the next
    // border down (the second for AUTO20, the third for AUTO10, the fourth for AUTO05); other
    // types change nothing.
    void LowerLevels(std::string_view strKey, int iOrderType) const;

    // True while the ink-order program's pop-up for the printer is open.
    bool CheckPopupState(std::string_view strKey) const;
    // The command file's text for an offer at `dwBorder`; nullopt when the border has no code.
    std::optional<std::string> CommandText(const StatusBuff& buff, std::uint32_t dwBorder) const;
    // Starts the ink-order program with that command file; true when it started.
    bool CallInkOrder(const StatusBuff& buff, std::uint32_t dwBorder) const;

    // Opens the order page with the record's ink levels (none without a record); 0 when ink
    // ordering is not available, else 1.
    int BuyNow(const CPrinterStatus* pStatus) const;

    // The decision after a decoded status reply, with the printer's current-user key: re-arms the
    // levels when a cartridge was replaced, stores the amounts, and answers the border to offer
    // now (nullopt: no offer, or offers are disabled or the pop-up is open).
    std::optional<std::uint32_t> Decide(std::string_view strKey, const StatusBuff& buff) const;
    // Decide, and start the ink-order program when an offer is due; true when it started.
    bool CheckInkOrder(std::string_view strKey, const StatusBuff& buff) const;

private:
    std::string m_strPrinter;
    std::string m_strDriver;
    std::string m_strPort;
    std::string m_strModelId;
    std::string m_strDepExe;
    std::string m_strInkTankType;
    bool m_bAvailable = false;
    std::array<std::uint32_t, 4> m_adwBorder{20, 10, 5, 0};
};

}  // namespace vqr
