#include "ink_order/go_kalmo_url.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/config/driver_files.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/go_kalmo_entry_points.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/profile/profile.h"

namespace vqr {

namespace {

// Longest model name and module name read from the data file, as the driver's buffers hold them.
constexpr std::size_t MAX_NAME_CHARS = 260;

}  // namespace

int CopyUrlToBuffer(const std::u16string& strUrl, char16_t* pBuffer, std::uint32_t* pnSize) {
    const std::uint32_t nNeeded = static_cast<std::uint32_t>(2 * strUrl.size() + 2);
    const std::uint32_t nGiven = *pnSize;
    *pnSize = nNeeded;
    if (pBuffer == nullptr || nGiven < nNeeded) return GK_RES_SMALL;
    std::memcpy(pBuffer, strUrl.c_str(), nNeeded);
    return GK_RES_OK;
}

CGoKalmoUrl::CGoKalmoUrl(std::string_view strPrinter) : m_strPrinterName(strPrinter) {
    if (const std::optional<DriverFiles> files = GetPrinterDriverFiles(m_strPrinterName)) {
        m_strDataFile = files->m_strDataFile;
        m_strDriverName = files->m_strName;
    }
    ReadModelName();
}

bool CGoKalmoUrl::ReadModelName() {
    m_strModelName.clear();
    if (m_strPrinterName.empty() || m_strDataFile.empty()) return false;
    const DriverFiles files{m_strDriverName, {}, m_strDataFile};
    m_strModelName = ReadDriverDataValue(files, "ModelNameI", MAX_NAME_CHARS);
    if (m_strModelName.empty())
        m_strModelName = platform::profile::read_string(m_strDataFile, m_strDriverName, "DeviceName");
    return !m_strModelName.empty();
}

std::string CGoKalmoUrl::GetModulePath() const {
    const DriverFiles files{m_strDriverName, {}, m_strDataFile};
    std::string strName = ReadDriverDataValue(files, "GoKalmoModuleI32", MAX_NAME_CHARS);
    if (strName.empty()) strName = ReadDriverDataValue(files, "GoKalmoModuleI", MAX_NAME_CHARS);
    const std::size_t nSlash = m_strDataFile.rfind('/');
    // The name comes from a configuration file: it may name a file beside the data file, nothing else.
    if (!IsPlainFileName(strName) || nSlash == std::string::npos) return {};
    return m_strDataFile.substr(0, nSlash + 1) + strName;
}

int CGoKalmoUrl::GetGoKalmoUrl(char16_t* pBuffer, const std::u16string* pAdditional, int iCategory,
                               std::uint32_t* pnSize) {
    TraceScope scope("CGoKalmoUrl::GetGoKalmoUrl");
    if (m_strPrinterName.empty() || !ReadModelName()) return GK_RES_NONE;
    const std::string strModule = GetModulePath();
    TraceWrite(scope, "csGoKalmoDll = %s\n", strModule.c_str());
    if (strModule.empty()) return GK_RES_NONE;
    // Unloaded when this returns, on every path.
    const std::optional<platform::Module> hModule = platform::Module::load(strModule);
    if (!hModule) return GK_RES_NONE;
    auto* pGetUrl = hModule->function<PFN_GK_GetURLW>("GK_GetURLW");
    if (pGetUrl == nullptr) return GK_RES_NONE;
    auto* pFree = hModule->function<PFN_GK_freeW>("GK_freeW");

    const std::u16string strModel = platform::utf8_to_utf16(m_strModelName);
    char16_t* pszUrl = nullptr;
    int nUrlSize = 0;
    try {
        nUrlSize = pGetUrl(iCategory, strModel.c_str(), pAdditional ? pAdditional->c_str() : nullptr, &pszUrl);
    } catch (...) {
        nUrlSize = 0;
    }
    TraceWrite(scope, "lpURLPtr = %s\n", pszUrl ? platform::utf16_to_utf8(pszUrl).c_str() : "");
    TraceWrite(scope, "nUrlSize = %d\n", nUrlSize);
    if (nUrlSize <= 0 || pszUrl == nullptr) return GK_RES_NONE;

    // The module's text is taken by the length it reported, then given back to the module; a
    // module without GK_freeW allocated it with the C allocator.
    // A text that ends before the reported length is taken up to its end, never read past it.
    m_LastUrl.clear();
    for (int i = 0; i < nUrlSize && pszUrl[i] != u'\0'; ++i) m_LastUrl.push_back(pszUrl[i]);
    const std::u16string strUrl(m_LastUrl.begin(), m_LastUrl.end());
    m_LastUrl.push_back(u'\0');
    try {
        if (pFree != nullptr) {
            pFree(pszUrl);
        } else {
            std::free(pszUrl);
        }
    } catch (...) {
        TraceWrite(scope, "Exception Error : GK_freeW\n");
    }
    const int iResult = CopyUrlToBuffer(strUrl, pBuffer, pnSize);
    if (iResult == GK_RES_SMALL) TraceWrite(scope, "nSize = %u\n", *pnSize);
    return iResult;
}

}  // namespace vqr
