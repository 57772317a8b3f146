/*
 * Finds the UI resource module of a driver. It first asks the driver's language module, which is
 * loaded from the install directory, initialised, queried and released inside CLanguageModule.
 * When that yields no existing file, it falls back to the "ResDll" value of the profile file's
 * language section, joined to the install directory or "./". Every call into the outside module
 * goes through Guard, so an exception becomes a failure result.
 */
#include <optional>
#include <type_traits>

#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "foundation/profile/language_module.h"
#include "foundation/profile/path_result.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace {

// Passed as the section and key of LMWGetLibraryPath.
constexpr const char16_t* DRIVER_INFO_SECTION = u"User Mode Printer Driver Information";
constexpr const char16_t* UI_RESOURCE_KEY = u"VQR3UIRESModuleI";

// The language module of a driver, initialised for it; released (LMWUnInitialize, then unload)
// with the object.
class CLanguageModule {
public:
    CLanguageModule(platform::Module cModule, const DriverFiles& files) : m_cModule(std::move(cModule)) {
        m_pfnInitialize = m_cModule.function<std::remove_pointer_t<PFN_LMW_INITIALIZE>>("LMWInitialize");
        m_pfnUnInitialize = m_cModule.function<std::remove_pointer_t<PFN_LMW_UNINITIALIZE>>("LMWUnInitialize");
        m_pfnGetLibraryPath =
            m_cModule.function<std::remove_pointer_t<PFN_LMW_GET_LIBRARY_PATH>>("LMWGetLibraryPath");
        // All four exports must be present even though LMWGetInformation is never called. Without
        // them, m_bInitialized stays false and the destructor calls nothing.
        const bool bComplete = m_pfnInitialize != nullptr && m_pfnUnInitialize != nullptr &&
                               m_pfnGetLibraryPath != nullptr && m_cModule.symbol("LMWGetInformation") != nullptr;
        if (!bComplete) return;
        const std::u16string strDriver = platform::utf8_to_utf16(files.m_strName);
        const std::u16string strDataFile = platform::utf8_to_utf16(files.m_strDataFile);
        // The UTF-16 strings are locals that outlive the call, so the record's pointers stay valid
        // while LMWInitialize runs.
        const LMW_INIT_RECORD record{strDriver.c_str(), strDataFile.c_str(), -1};
        void* hHandle = nullptr;
        // Only a result of exactly 1 counts; a thrown exception arrives as -99 and fails this
        // test.
        m_bInitialized = Guard([&] { return m_pfnInitialize(LMW_MODE_INITIALIZE, &record, &hHandle); }) == 1;
        m_hHandle = hHandle;
    }
    ~CLanguageModule() {
        // LMWUnInitialize is called only after a successful initialise. m_cModule is a member, so
        // the module is unloaded after this body runs.
        if (m_bInitialized) Guard([&] { return m_pfnUnInitialize(m_hHandle); });
    }
    CLanguageModule(const CLanguageModule&) = delete;
    CLanguageModule& operator=(const CLanguageModule&) = delete;

    bool IsInitialized() const { return m_bInitialized; }

    // The module's UI resource path, or empty.
    std::string GetUiResourcePath() const {
        // The size passed is in UTF-16 units, MAX_PATH_UNITS of them, matching the buffer.
        std::u16string strBuffer(MAX_PATH_UNITS, u'\0');
        const int iResult = Guard([&] {
            return m_pfnGetLibraryPath(m_hHandle, DRIVER_INFO_SECTION, UI_RESOURCE_KEY, strBuffer.data(),
                                       static_cast<std::uint32_t>(strBuffer.size()));
        });
        if (iResult != 1) return {};
        // The module must leave a terminated path in the buffer; without one the answer is void.
        const std::size_t nEnd = strBuffer.find(u'\0');
        return nEnd == std::u16string::npos ? std::string() : platform::utf16_to_utf8(strBuffer.substr(0, nEnd));
    }

private:
    // Calls into the outside module never let an exception through: -99 stands for one.
    template <class Fn>
    static int Guard(Fn&& fn) {
        try {
            return fn();
        } catch (...) {
            return -99;
        }
    }

    platform::Module m_cModule;
    PFN_LMW_INITIALIZE m_pfnInitialize = nullptr;
    PFN_LMW_UNINITIALIZE m_pfnUnInitialize = nullptr;
    PFN_LMW_GET_LIBRARY_PATH m_pfnGetLibraryPath = nullptr;
    void* m_hHandle = nullptr;
    bool m_bInitialized = false;
};

std::optional<std::string> ResPathByLanguageModule(std::string_view strDriver, std::string_view strModelId,
                                                   std::string_view strPrinter) {
    TraceScope cTrace("GetResPath");
    // With no printer, the driver files are looked up by installed driver name.
    const std::optional<DriverFiles> files =
        strPrinter.empty() ? GetInstalledDriverFiles(strDriver, false) : GetPrinterDriverFiles(strPrinter);
    if (!files) return std::nullopt;
    const std::string strModuleName = ReadDriverDataValue(*files, "LMWModuleI", MAX_PATH_UNITS);
    std::string strInstallDir;
    // GetInstallPath's result ends in "/", so the plain module name is appended directly.
    if (!IsPlainFileName(strModuleName) || !GetInstallPath(strDriver, strModelId, strPrinter, strInstallDir))
        return std::nullopt;
    const std::string strModulePath = strInstallDir + strModuleName;
    if (!platform::file_exists(strModulePath)) return std::nullopt;
    std::optional<platform::Module> cModule = platform::Module::load(strModulePath);
    if (!cModule) return std::nullopt;
    // cLanguage is released when this function returns. The path is copied into a std::string
    // first, so it does not depend on the module.
    const CLanguageModule cLanguage(std::move(*cModule), *files);
    if (!cLanguage.IsInitialized()) return std::nullopt;
    const std::string strPath = cLanguage.GetUiResourcePath();
    if (strPath.empty()) return std::nullopt;
    if (!platform::file_exists(strPath)) {
        TraceWrite(cTrace, "error : UiResourcePath is not exist\n");
        return std::nullopt;
    }
    TraceWrite(cTrace, "GetUiResourcePath : %s\n", strPath.c_str());
    return strPath;
}

}  // namespace

int GetResPath(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
               std::string& strPath) {
    // When the language module answers, its path is final: SetPath may still return 0 for a path
    // that is too long, and the profile is not consulted then.
    if (std::optional<std::string> strModulePath = ResPathByLanguageModule(strDriver, strModelId, strPrinter))
        return profile_detail::SetPath(strPath, std::move(*strModulePath));
    std::string strProfile;
    std::string strSection;
    std::uint32_t dwSize = MAX_PATH_UNITS;
    // The fallback needs both a profile path and a language section whose "ResDll" file exists
    // beside the profile.
    if (!GetProfilePath(strDriver, strModelId, strPrinter, strProfile) ||
        GetLanguageSection(strProfile, strSection, dwSize) != LANGSECTION_OK)
        return profile_detail::SetPath(strPath, {});
    const std::string strResDll = platform::profile::read_string(strProfile, strSection, "ResDll");
    // A name with a folder part would lead out of the install directory, so it is refused.
    if (!IsPlainFileName(strResDll)) return profile_detail::SetPath(strPath, {});
    return profile_detail::SetPath(strPath, profile_detail::InstallDirOrDot(strDriver, strModelId, strPrinter) + strResDll);
}

}  // namespace vqr
