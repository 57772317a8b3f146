// PrGetGoKalmoUrl and PrVendSameDrvs: the shop addresses of a printer, and the ink-order program
// started once for every printer of a driver.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/go_kalmo_url.h"
#include "ink_order/shop_url.h"
#include "foundation/guards/export_guard.h"
#include "link/get_printer_status.h"
#include "monitor_api/vqrmon.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/resource/module.h"
#include "platform/spooler/spooler.h"
#include "session/driver_addin.h"
#include "session/export_args.h"
#include "session/library_state.h"
#include "session/status_report.h"
#include "status/status_info.h"
#include "status/status_tables.h"

namespace vqr {

namespace {

// Categories with an address configured per driver.
constexpr int GK_CT_BUYINK = 2;
constexpr int GK_CT_ELINK = 6;
constexpr int GK_CT_SMART = 7;
constexpr int GK_CT_SINTRO = 11;

// The order page's prefix and the ink status text's format in the resource module.
constexpr int IDS_BUYINK_PREFIX = 31085;
// Only whether this string is empty is checked here; it decides whether the ink status is queried
// at all.
constexpr int IDS_INKSTATUSURL = 31086;

// A locally found address, copied under the size protocol.
int CopyLocalUrl(const TraceScope& scope, const std::string& strUrl, char16_t* pBuffer, std::uint32_t* pnSize) {
    // The address is converted to UTF-16 and handed to CopyUrlToBuffer with the caller's buffer
    // and size. pnSize is dereferenced by the trace, which relies on GetGoKalmoUrl having rejected
    // a null pnSize.
    const int iResult = CopyUrlToBuffer(platform::utf8_to_utf16(strUrl), pBuffer, pnSize);
    TraceWrite(scope, "GoKalmoUrl : %s\n", strUrl.c_str());
    TraceWrite(scope, "nSize : %u\n", *pnSize);
    TraceWrite(scope, "nRes : %d\n", iResult);
    return iResult;
}

int AskUrlModule(const TraceScope& scope, const std::string& strPrinter, int iCategory,
                 const std::string& strAdditional, char16_t* pBuffer, std::uint32_t* pnSize) {
    TraceWrite(scope, "Additional = %s\n", strAdditional.c_str());
    const std::u16string strText = platform::utf8_to_utf16(strAdditional);
    CGoKalmoUrl cGoKalmo(strPrinter);
    // An empty additional text is passed as nullptr rather than as an empty string.
    const int iResult = cGoKalmo.GetGoKalmoUrl(pBuffer, strAdditional.empty() ? nullptr : &strText, iCategory, pnSize);
    TraceWrite(scope, "GoKalmoUrl : %s\n",
               iResult == GK_RES_OK && pBuffer != nullptr ? platform::utf16_to_utf8(pBuffer).c_str() : "");
    TraceWrite(scope, "nRes : %d\n", iResult);
    return iResult;
}

// The printer's ink levels as the order page's query text, read once through the one-shot query.
std::string ReadInkStatusText(const TraceScope& scope, const CBaseInfo& cBaseInfo) {
    TraceWrite(scope, "get printer status\n");
    std::uint8_t* pReply = nullptr;
    // ProcMain returns the reply's size and allocates the reply. cReply frees it on every path out
    // of this function.
    const int iSize = CGetPrinterStatus().ProcMain(cBaseInfo.GetPrinterName(), &pReply);
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> cReply(pReply, &std::free);
    std::string strText;
    // A size of zero or less, or no reply, leaves the text empty.
    if (iSize > 0 && pReply != nullptr) {
        const CStatusInfo cStatusInfo(GetStatusSession(cBaseInfo));
        // If no status object can be created from the reply, the text stays empty.
        if (const auto pStatus = cStatusInfo.CreateStatusObject(STATUS_CHANNEL_LOCAL, pReply,
                                                                static_cast<std::size_t>(iSize), 0, false, 0))
            pStatus->GetInkStatusURL(strText);
    }
    TraceWrite(scope, "release printer status\n");
    return strText;
}

int BuyInkUrl(const TraceScope& scope, const CBaseInfo& cBaseInfo, const std::string& strAdditional, char16_t* pBuffer,
              std::uint32_t* pnSize) {
    std::string strUrl;
    // No INK_OrderURL configured for the driver gives GK_RES_NONE before the resource module is
    // touched.
    if (!GetNewInkOrderURL("INK_OrderURL", cBaseInfo.GetDriverName(), PARAM_TYPE_DRIVERNAME, strUrl))
        return GK_RES_NONE;
    const std::filesystem::path resourcePath(cBaseInfo.GetResourceModule());
    // A relative or empty resource path is refused, and so is a module that fails to load.
    if (!resourcePath.is_absolute()) return GK_RES_NONE;
    std::optional<platform::res::ResourceModule> cResource(std::in_place, resourcePath);
    if (!cResource->is_loaded()) return GK_RES_NONE;
    std::string strInkStatus;
    // The ink status is queried only when EnableStatUrl in the model's section is exactly 1 and
    // the format string exists.
    if (platform::profile::read_int(cBaseInfo.GetDataFileName(), cBaseInfo.GetModelID(), "EnableStatUrl", 0) == 1 &&
        !cResource->string(IDS_INKSTATUSURL).empty())
        strInkStatus = ReadInkStatusText(scope, cBaseInfo);
    // GK_MARKER hands the address to the URL module. Any other address is built locally, for
    // example prefix "P", address "U" and status "&a=1" give "PU&a=1".
    if (strUrl != GK_MARKER) {
        strUrl = cResource->string(IDS_BUYINK_PREFIX) + strUrl + strInkStatus;
        // The resource module is released before the copy or the module query, so it is not held
        // while either runs.
        cResource.reset();
        return CopyLocalUrl(scope, strUrl, pBuffer, pnSize);
    }
    cResource.reset();
    // Only one leading '&' is dropped before the status is joined with the host's text. For
    // example, status "&a=1" and additional text "&b" give "a=1&b".
    if (!strInkStatus.empty() && strInkStatus.front() == '&') strInkStatus.erase(0, 1);
    return AskUrlModule(scope, cBaseInfo.GetPrinterName(), GK_CT_BUYINK, strInkStatus + strAdditional, pBuffer, pnSize);
}

int GetGoKalmoUrl(const std::string& strPrinter, const std::string& strDriver, const std::string& strPort,
                  const std::string& strModelId, int iCategory, const std::string& strAdditional, std::uint32_t* pnSize,
                  char16_t* pBuffer) {
    TraceScope scope("PrGetGoKalmoUrl()");
    TraceWrite(scope, "Printer = %s, Driver = %s, Port = %s, ModelID = %s, Category = %d\n", strPrinter.c_str(),
               strDriver.c_str(), strPort.c_str(), strModelId.c_str(), iCategory);
    // Every path reports a size, so a null pnSize is refused with -1.
    if (pnSize == nullptr) return -1;
    LibraryState& cState = GetLibraryState();
    std::unique_lock lock = cState.Lock();
    if (cState.BaseInfo().SetPrinterInformation(strPrinter, strDriver, strPort, strModelId, {}, {}, nullptr) < 0)
        return -1;
    // A copy of the record is taken and the lock released, so the configuration reads and the
    // status query run without the state's lock.
    const CBaseInfo cBaseInfo = cState.BaseInfo();
    lock.unlock();

    std::string strUrl;
    // Only the low byte picks the category, but the URL module gets the full value. For example,
    // 0x106 runs the GK_CT_ELINK case, and the module receives 0x106.
    switch (iCategory & 0xFF) {
    case GK_CT_ELINK: {
        TraceWrite(scope, "Category : GK_CT_ELINK\n");
        const std::optional<std::string> strSupport = ReadSupportURL(strDriver);
        // No support address gives GK_RES_NONE. GK_MARKER falls through to the URL module.
        if (!strSupport) return GK_RES_NONE;
        if (*strSupport != GK_MARKER) return CopyLocalUrl(scope, *strSupport, pBuffer, pnSize);
        break;
    }
    case GK_CT_SINTRO:
        TraceWrite(scope, "Category : GK_CT_SINTRO\n");
        if (!GetSmrtVendixIntroURL("INK_IntroURL", strDriver, PARAM_TYPE_DRIVERNAME, strUrl)) return GK_RES_NONE;
        TraceWrite(scope, "Introduction URL = %s\n", strUrl.c_str());
        if (strUrl != GK_MARKER) return CopyLocalUrl(scope, strUrl, pBuffer, pnSize);
        break;
    case GK_CT_BUYINK:
        TraceWrite(scope, "Category : GK_CT_BUYINK\n");
        return BuyInkUrl(scope, cBaseInfo, strAdditional, pBuffer, pnSize);
    case GK_CT_SMART:
        TraceWrite(scope, "Category : GK_CT_SMART\n");
        if (!GetNewInkOrderURL("INK_SmartURL", strDriver, PARAM_TYPE_DRIVERNAME, strUrl)) return GK_RES_NONE;
        if (strUrl != GK_MARKER) return CopyLocalUrl(scope, strUrl, pBuffer, pnSize);
        break;
    // Categories without a per-driver address go straight to the URL module.
    default:
        break;
    }
    return AskUrlModule(scope, strPrinter, iCategory, strAdditional, pBuffer, pnSize);
}

// Returns false when the process cannot be started. VendSameDrvs ignores the result, so one failed
// launch does not stop the rest.
bool Execute(const std::string& strCommand) {
    TraceScope scope("Execute");
    TraceWrite(scope, "Execute() : start");
    TraceWrite(scope, "Execute - %s\n", strCommand.c_str());
    if (!platform::Process::start(strCommand)) return false;
    TraceWrite(scope, "success execute.\n");
    return true;
}

void VendSameDrvs(const std::string& strDriver, const std::string& strModelId, const std::string& strMode) {
    TraceScope scope("PrVendSameDrvs()");
    TraceWrite(scope, "ExecuteInkOrderWithSameDrivers() : start");
    TraceWrite(scope, "DriverName = \"%s\"\n", strDriver.c_str());
    TraceWrite(scope, "ModelID = \"%s\"\n", strModelId.c_str());
    TraceWrite(scope, "Mode = \"%s\"\n", strMode.c_str());
    // Every mode other than "MENU" returns before anything is bound or launched.
    if (strMode != "MENU") return;
    BindDriverAddin(strDriver);
    const std::string strSelf = platform::self_exe_path().string();
    TraceWrite(scope, "Myself Path = \"%s\"\n", strSelf.c_str());
    const std::string strSmart =
        DatReader().GetPrivateRegString(DatSource::Driver(strDriver), DriverKeyPath(strDriver), "SMRT_VENDIX");
    TraceWrite(scope, "dll name = %s\n", strSmart.c_str());
    std::error_code ec;
    // The error_code overload makes a failed file check count as "not a file" instead of throwing.
    // With no such file, the "/A" form is used.
    const bool bSmart = !strSmart.empty() && std::filesystem::is_regular_file(strSmart, ec);
    const std::optional<std::string> strProgram = platform::quote_command_line({strSelf});
    std::vector<platform::spool::PrinterInfo> printers;
    // A quoting failure, or a nonzero result from enumerating local and connected printers,
    // launches nothing.
    if (!strProgram ||
        platform::spool::spooler()->enum_printers(
            platform::spool::PRINTER_ENUM_LOCAL | platform::spool::PRINTER_ENUM_CONNECTIONS, printers) != 0)
        return;
    for (const platform::spool::PrinterInfo& info : printers) {
        // Only printers whose driver name matches exactly are launched, one process per printer.
        // Note that "/O" is followed by its value without a space.
        if (info.driverName != strDriver) continue;
        // The names stand between double quotes of the command line: one holding a quote would
        // end its argument early and add arguments of its own.
        const std::string strFields = strMode + info.printerName + info.portName + strDriver + strModelId;
        if (strFields.find('"') != std::string::npos) {
            TraceWrite(scope, "quote in a name, skipped : %s\n", info.printerName.c_str());
            continue;
        }
        Execute(*strProgram + platform::format(bSmart ? " /ASMRT /T \"%s\" /P \"%s\" /O\"%s\" /D \"%s\" /M \"%s\""
                                                      : " /A /T \"%s\" /P \"%s\" /O\"%s\" /D \"%s\" /M \"%s\"",
                                               strMode.c_str(), info.printerName.c_str(), info.portName.c_str(),
                                               strDriver.c_str(), strModelId.c_str()));
    }
}

}  // namespace

}  // namespace vqr

int PrGetGoKalmoUrl(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                    const char16_t* pszModelId, int iCategory, const char16_t* pszAdditional, uint32_t* pnSize,
                    char16_t* pszBuffer) {
    // GuardExport runs the lookup with -1 as its error value.
    return vqr::GuardExport(-1, [&] {
        return vqr::GetGoKalmoUrl(vqr::ArgText(pszPrinter), vqr::ArgText(pszDriver), vqr::ArgText(pszPort),
                                  vqr::ArgText(pszModelId), iCategory, vqr::ArgText(pszAdditional), pnSize, pszBuffer);
    });
}

// Returns 1 on every path, whether any program was started or not.
int PrVendSameDrvs(const char16_t* pszDriver, const char16_t* pszModelId, const char16_t* pszMode) {
    vqr::GuardExport(1, [&] {
        vqr::VendSameDrvs(vqr::ArgText(pszDriver), vqr::ArgText(pszModelId), vqr::ArgText(pszMode));
        return 1;
    });
    return 1;
}
