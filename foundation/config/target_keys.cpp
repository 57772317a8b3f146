/*
 * Manages the per-user list keys KLLTarget, named by printer, and KLNTarget, named by port, whose
 * numbered slot subkeys each hold a target's "Name", "Setting" and "Timer". Slots are found by a
 * case-insensitive Name match. New slots are made by walking slot numbers from 0 until a create
 * call actually makes a new key. A slot is purged when its Name is empty or, in the printer list,
 * when the spooler no longer knows the printer. InitNotifyValues copies ITEMnnn defaults from a
 * profile section into a slot's Notify subkey, and IsMonitoringOff reads a printer's "VQRSetting"
 * data from the spooler.
 */
#include "foundation/config/target_keys.h"

#include <cstdlib>
#include <vector>

#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace {

// Setting 0 marks a live entry and 255 one being removed; TIMER_DEFAULT is the Timer value of a
// new entry.
constexpr std::uint32_t SETTING_LIVE = 0;
constexpr std::uint32_t SETTING_REMOVED = 255;
constexpr std::uint32_t TIMER_DEFAULT = 10;
// Section buffer of the notify defaults; an answer of size - 2 means the section did not fit.
constexpr std::uint32_t NOTIFY_SECTION_CHARS = 32767;

// "%016u" pads the slot number to sixteen digits: slot 7 of the KLL list gives
// "...\KLLTarget\P0000000000000007".
std::string SlotPath(const char* pszList, std::uint32_t dwSlot) { return platform::format("%s\\P%016u", pszList, dwSlot); }

// Opens the slot key, creating it when missing; *pbCreated tells which.
bool OpenOrCreateSlot(const std::string& strPath, bool* pbCreated) {
    platform::reg::Key hKey;
    // The handle closes when hKey leaves scope; only the create-or-open result and its created
    // flag are used.
    return platform::reg::Key::create(HKEY_CURRENT_USER, strPath, KEY_ALL_ACCESS, hKey, pbCreated) ==
           platform::reg::ERROR_SUCCESS;
}

bool WriteLiveEntry(const RegistryKey& cKey, std::string_view strName) {
    // Stops at the first failed write, so Timer is not written when Setting fails.
    return cKey.writeString("Name", strName) && cKey.writeDword("Setting", SETTING_LIVE) &&
           cKey.writeDword("Timer", TIMER_DEFAULT);
}

// Subkey names of a list key, taken before any is removed so every entry is examined once.
std::vector<std::string> SubkeyNames(const RegistryKey& cList) {
    std::vector<std::string> aNames;
    for (std::uint32_t i = 0;; ++i) {
        std::string strName = cList.enumSubkey(i);
        if (strName.empty()) break;
        aNames.push_back(std::move(strName));
    }
    return aNames;
}

bool IsPrinterGone(const std::string& strPrinter) {
    const std::shared_ptr<platform::spool::Spooler> pSpooler = platform::spool::spooler();
    platform::spool::PrinterHandle hPrinter;
    platform::spool::PrinterInfo info;
    // A printer counts as gone when the spooler is unavailable, when the printer cannot be opened
    // or read, or when it reports no driver or no print processor.
    return !pSpooler || pSpooler->open_printer(strPrinter, hPrinter) != platform::spool::ERROR_SUCCESS ||
           hPrinter.get_printer(info) != platform::spool::ERROR_SUCCESS || info.driverName.empty() ||
           info.printProcessor.empty();
}

// The three digits of a line holding "ITEM" + three digits + "=", with the number after "=".
std::optional<std::pair<std::string, std::uint32_t>> ParseNotifyLine(std::string_view strLine) {
    // Each occurrence of "ITEM" is tried in turn: in "ITEM12=3, ITEM004=1" the first has no '='
    // after three characters, so the result is ("004", 1).
    for (std::size_t nAt = strLine.find("ITEM"); nAt != std::string_view::npos; nAt = strLine.find("ITEM", nAt + 1)) {
        const std::string_view strTail = strLine.substr(nAt + 4);
        if (strTail.size() < 4 || strTail[3] != '=') continue;
        const std::string_view strDigits = strTail.substr(0, 3);
        if (strDigits.find_first_not_of("0123456789") != std::string_view::npos) continue;
        const std::string strNumber(strTail.substr(4));
        return std::make_pair(std::string(strDigits),
                              static_cast<std::uint32_t>(std::strtol(strNumber.c_str(), nullptr, 10)));
    }
    return std::nullopt;
}

}  // namespace

// Any value other than TARGET_KLN maps to the KLL list.
const char* TargetListPath(TargetList eList) { return eList == TARGET_KLN ? REG_KLN_TARGET : REG_KLL_TARGET; }

TargetName TargetNameOf(std::string_view strPrinter, std::string_view strPort) {
    // The port names the target only when there is no printer name; an empty printer with an empty
    // port gives an empty KLL name, which EnsureTargetKey refuses.
    if (strPrinter.empty() && !strPort.empty()) return {TARGET_KLN, std::string(strPort)};
    return {TARGET_KLL, std::string(strPrinter)};
}

namespace {

// The first slot of the open list key whose "Name" equals `strName` ignoring case, opened with
// `access` into `cEntry`; its subkey name, or nullopt.
std::optional<std::string> FindSlot(const RegistryKey& cList, std::string_view strName, std::uint32_t access,
                                    RegistryKey& cEntry) {
    for (std::uint32_t i = 0;; ++i) {
        std::string strSubkey = cList.enumSubkey(i);
        // The end of the list, or a list key that did not open, ends the search with nullopt.
        if (strSubkey.empty()) return std::nullopt;
        // A slot that fails to open is skipped; after a miss cEntry may still hold the last
        // non-matching slot, which is why OpenTargetKey closes it.
        if (cEntry.openSubkey(cList, strSubkey, access) && platform::equals_nocase(cEntry.readString("Name"), strName))
            return strSubkey;
    }
}

}  // namespace

std::optional<std::string> FindTargetKey(std::string_view strName, TargetList eList) {
    const char* pszList = TargetListPath(eList);
    const RegistryKey cList(HKEY_CURRENT_USER, pszList);
    RegistryKey cEntry;
    const std::optional<std::string> strSubkey = FindSlot(cList, strName, KEY_READ, cEntry);
    if (!strSubkey) return std::nullopt;
    // The path is relative to HKEY_CURRENT_USER, the list path followed by the slot name.
    return std::string(pszList) + "\\" + *strSubkey;
}

bool OpenTargetKey(const TargetName& target, std::uint32_t access, RegistryKey& cKey) {
    const RegistryKey cList(HKEY_CURRENT_USER, TargetListPath(target.m_eList));
    if (FindSlot(cList, target.m_strName, access, cKey)) return true;
    cKey.close();
    return false;
}

int CreateTargetKey(std::string_view strName, TargetList eList, std::string& strPath) {
    const char* pszList = TargetListPath(eList);
    // The list key is created when missing and closed at once; it must exist before slots can be
    // created beneath it.
    if (!RegistryKey(HKEY_CURRENT_USER, pszList, true).isOpen()) return CREATE_TARGET_LIST_FAILED;
    // A free slot exists at the latest after all existing subkeys, so the walk ends.
    for (std::uint32_t dwSlot = 0;; ++dwSlot) {
        const std::string strSlot = SlotPath(pszList, dwSlot);
        // Every slot path has the same length, so this check either fails on slot 0 or never.
        if (!platform::fits_utf16_buffer(strSlot, MAX_PATH_UNITS)) return CREATE_TARGET_TOO_LONG;
        bool bCreated = false;
        if (!OpenOrCreateSlot(strSlot, &bCreated)) return CREATE_TARGET_SLOT_FAILED;
        // An existing slot is skipped whatever its Name; only a slot this call creates is claimed.
        if (!bCreated) continue;
        const RegistryKey cKey(HKEY_CURRENT_USER, strSlot, false, KEY_ALL_ACCESS);
        if (!cKey.writeString("Name", strName)) return CREATE_TARGET_NAME_FAILED;
        // These writes are not checked one by one: the read-back below catches a failed Setting
        // write, since a missing value reads as 255.
        cKey.writeDword("Setting", SETTING_LIVE);
        cKey.writeDword("Timer", TIMER_DEFAULT);
        if (cKey.readDword("Setting", SETTING_REMOVED) != SETTING_LIVE) return CREATE_TARGET_SETTING_MISMATCH;
        // strPath is set only on success.
        strPath = strSlot;
        return CREATE_TARGET_OK;
    }
}

void PurgeStaleTargets() {
    // Both lists are swept; KLL entries are also checked against the spooler, while KLN entries go
    // only when their Name is empty.
    for (const TargetList eList : {TARGET_KLL, TARGET_KLN}) {
        const char* pszList = TargetListPath(eList);
        const RegistryKey cList(HKEY_CURRENT_USER, pszList, false, KEY_ALL_ACCESS);
        if (!cList.isOpen()) continue;
        for (const std::string& strSubkey : SubkeyNames(cList)) {
            const std::string strPath = std::string(pszList) + "\\" + strSubkey;
            // A slot that fails to open reads an empty Name and is therefore deleted as stale.
            const RegistryKey cEntry(HKEY_CURRENT_USER, strPath, false, KEY_ALL_ACCESS);
            const std::string strName = cEntry.readString("Name");
            const bool bStale = strName.empty() || (eList == TARGET_KLL && IsPrinterGone(strName));
            if (!bStale) continue;
            // The mark tells a reader holding the key that the entry is going away.
            if (eList == TARGET_KLL) cEntry.writeDword("Setting", SETTING_REMOVED);
            // The slot goes with everything below it, including its Notify subkey.
            cList.deleteTree(strSubkey);
        }
    }
}

bool InitNotifyValues(std::string_view strTargetKey, std::string_view strSection,
                      const std::filesystem::path& profileFile) {
    // The Notify subkey is created when missing; bCreated decides below whether existing values
    // are kept.
    const std::string strNotify = std::string(strTargetKey) + "\\Notify";
    bool bCreated = false;
    if (!OpenOrCreateSlot(strNotify, &bCreated)) return false;
    const RegistryKey cNotify(HKEY_CURRENT_USER, strNotify, false, KEY_ALL_ACCESS);
    if (!cNotify.isOpen()) return false;
    const int iItemNum = platform::profile::read_int(profileFile, strSection, "ITEMNUM", 0);
    // A missing or zero ITEMNUM gives false, even when the Notify key was just created.
    if (iItemNum == 0) return false;
    std::u16string strBuffer(NOTIFY_SECTION_CHARS, u'\0');
    const std::string strSectionName(strSection);
    const std::uint32_t nLength = platform::profile::get_private_profile_section(
        strSectionName.c_str(), strBuffer.data(), NOTIFY_SECTION_CHARS, profileFile);
    // A section that does not fit is rejected whole rather than copied in part.
    if (nLength == NOTIFY_SECTION_CHARS - 2) return false;
    int iSeen = 0;
    // The section comes back as NUL-separated lines; only lines that hold an item count towards
    // ITEMNUM, and parsing stops once that many are seen.
    for (std::size_t nPos = 0; nPos < nLength && iSeen < iItemNum;) {
        // The buffer is zero-filled and longer than nLength, so every line within nLength is
        // followed by a NUL.
        const std::size_t nEnd = strBuffer.find(u'\0', nPos);
        const std::string strLine = platform::utf16_to_utf8(std::u16string_view(strBuffer).substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
        const auto item = ParseNotifyLine(strLine);
        if (!item) continue;
        ++iSeen;
        // A value the user already has survives a new copy of the defaults.
        if (!bCreated && cNotify.valueSize(item->first) != 0) continue;
        // Write failures are not checked; the function still returns true.
        cNotify.writeDword(item->first, item->second);
    }
    return true;
}

std::optional<std::string> CreateMonitoringReg(std::string_view strPrinter) {
    TraceScope cTrace("CreateMonitoringReg");
    // Works only in the KLL list; the list key is created when missing.
    if (!RegistryKey(HKEY_CURRENT_USER, REG_KLL_TARGET, true).isOpen()) return std::nullopt;
    for (std::uint32_t dwSlot = 0;; ++dwSlot) {
        const std::string strSlot = SlotPath(REG_KLL_TARGET, dwSlot);
        TraceWrite(cTrace, "CreateMonitoringReg : %s\n", strSlot.c_str());
        bool bCreated = false;
        if (!OpenOrCreateSlot(strSlot, &bCreated)) return std::nullopt;
        const RegistryKey cKey(HKEY_CURRENT_USER, strSlot, false, KEY_ALL_ACCESS);
        // Unlike CreateTargetKey, an existing slot whose Name equals the printer ignoring case is
        // reused and rewritten as live with the default timer. Example: slots 0 and 1 hold other
        // printers and slot 2 is missing, so slot 2 is created and returned.
        if (!bCreated && !platform::equals_nocase(cKey.readString("Name"), strPrinter)) continue;
        if (!WriteLiveEntry(cKey, strPrinter)) return std::nullopt;
        return strSlot;
    }
}

bool IsMonitoringOff(std::string_view strPrinter) {
    // No printer name means monitoring is on; a printer that cannot be opened counts as off.
    if (strPrinter.empty()) return false;
    const std::shared_ptr<platform::spool::Spooler> pSpooler = platform::spool::spooler();
    platform::spool::PrinterHandle hPrinter;
    if (!pSpooler || pSpooler->open_printer(strPrinter, hPrinter) != platform::spool::ERROR_SUCCESS) return true;
    std::string strBytes;
    // Missing "VQRSetting" data means on; only exactly four bytes that hold 1 mean off.
    if (hPrinter.get_printer_data("VQRSetting", nullptr, &strBytes) != platform::spool::ERROR_SUCCESS) return false;
    return strBytes.size() == 4 && platform::reg::dword_from_bytes(strBytes) == 1;
}

}  // namespace vqr
