/*
 * Shares one binding of the link library between users. CTwApiBase loads the library named by the
 * driver's configuration, falling back to the default file name. It resolves the entry points,
 * initialises the library once and caches channel lists and device IDs per name kind and printer
 * name. Each CTwApi object counts itself on a base, initialises the base on first use and copies
 * its entry points, so channel, status and data calls go straight to the library. Destroying a
 * CTwApi tries to tear the base down, which happens only when the count is zero. Every library
 * call runs through GuardedCall, so an exception inside the library becomes -99 and a trace line.
 */
#include "link/tw_api.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "link/narrow_name.h"

namespace vqr {

namespace {

// Loaded by file name alone when no configured library loads.
constexpr const char* kDefaultLinkLibrary = "TWAPI.DLL";

// Runs one call into the link library; an exception raised inside it becomes -99, traced
// "Exception Error : <entry>" in a scope of the calling operation.
template <class Fn>
int GuardedCall(const char* pszScope, const char* pszEntry, Fn&& fn) noexcept {
    // Together with noexcept, the catch-all ensures no exception from the library reaches the
    // caller.
    try {
        return fn();
    } catch (...) {
        TraceScope scope(pszScope);
        TraceWrite(scope, "Exception Error : %s\n", pszEntry);
        return TW_ERR_EXCEPTION;
    }
}

// The configured file name must name a file of the install directory, never a path elsewhere.
bool IsPlainFileName(const std::string& strName) {
    return strName.find('/') == std::string::npos && strName != "." && strName != "..";
}

bool NarrowName(const TraceScope& scope, const char16_t* pszName, std::string& strName) {
    int iError = 0;
    // A failure is traced with the conversion's error number, 1113 for an unpaired surrogate.
    if (ConvertToNarrowName(pszName, strName, &iError)) return true;
    TraceWrite(scope, "PrinterName Convert Error : %d\n", iError);
    return false;
}

}  // namespace

CTwApiBase& CTwApiBase::Instance() {
    // Built without initialising; the first CTwApi on it runs Initialize. A function-local static
    // is constructed once, even when the first calls arrive concurrently.
    static CTwApiBase base(false);
    return base;
}

CTwApiBase::CTwApiBase(bool bInitialize) {
    if (bInitialize) Initialize();
}

CTwApiBase::~CTwApiBase() {
    if (m_hInst) Destroy();
}

void CTwApiBase::SetPrinterIdentity(const std::string& strPrinter, const std::string& strDriver,
                                    const std::string& strModelId) {
    // LoadModule reads these names under the same lock, so a load never sees a half-set identity.
    std::lock_guard lock(m_CsLifecycle);
    m_strPrinterName = strPrinter;
    m_strDriverName = strDriver;
    m_strModelId = strModelId;
}

std::string CTwApiBase::GetIdentityPrinter() const {
    std::lock_guard lock(m_CsLifecycle);
    return m_strPrinterName;
}

bool CTwApiBase::IsLoaded() const { return m_hInst.has_value(); }

std::filesystem::path CTwApiBase::GetModulePath() const { return m_hInst ? m_hInst->path() : std::filesystem::path(); }

void CTwApiBase::LoadModule() {
    TraceScope scope("CTwApiBase::LoadModule");
    DatReader cDatReader;
    // The configuration is looked up for the printer and driver set by SetPrinterIdentity, so the
    // identity set before the first Initialize decides which library is loaded.
    const std::string strTwapi = cDatReader.GetPrivateRegString(DatSource::Of(m_strPrinterName, m_strDriverName),
                                                                DriverKeyPath(m_strDriverName), "TWAPI32");
    if (!strTwapi.empty()) {
        TraceWrite(scope, "Before:LoadLibrary(%s)\n", strTwapi.c_str());
        std::string strInstallPath;
        GetInstallPath(m_strDriverName, m_strModelId, m_strPrinterName, strInstallPath);
        // The configured name is joined to the install path only when both are usable; otherwise
        // the default library is tried.
        if (!strInstallPath.empty() && IsPlainFileName(strTwapi)) {
            const std::string strTwapiFileName = strInstallPath + strTwapi;
            TraceWrite(scope, "strTwapiFileName = %s\n", strTwapiFileName.c_str());
            m_hInst = platform::Module::load(strTwapiFileName);
        }
        TraceWrite(scope, "After:LoadLibrary(), m_hInst : %d\n", m_hInst ? 1 : 0);
    }
    // This is also reached when the configured file fails to load, so a bad configuration still
    // falls back to TWAPI.DLL.
    if (!m_hInst) {
        TraceWrite(scope, "Before:[2nd]LoadLibrary(TWAPI.DLL)\n");
        m_hInst = platform::Module::load(kDefaultLinkLibrary);
    }
}

bool CTwApiBase::ResolveEntryPoints() {
    // Results go into a local table first. m_Entry is replaced only when all twelve entry points
    // resolve, so it never holds a partial set.
    TwEntryPoints entry;
    // In the order of the table; the first missing one ends the resolution.
    return (entry.pTWInitialize = m_hInst->function<PFN_TWInitialize>("TWInitialize")) &&
           (entry.pTWRelease = m_hInst->function<PFN_TWRelease>("TWRelease")) &&
           (entry.pTWGetDeviceID = m_hInst->function<PFN_TWGetDeviceID>("TWGetDeviceID")) &&
           (entry.pTWGetAvailableChannel = m_hInst->function<PFN_TWGetAvailableChannel>("TWGetAvailableChannel")) &&
           (entry.pTWOpenChannel = m_hInst->function<PFN_TWOpenChannel>("TWOpenChannel")) &&
           (entry.pTWCloseChannel = m_hInst->function<PFN_TWCloseChannel>("TWCloseChannel")) &&
           (entry.pTWSetOption = m_hInst->function<PFN_TWSetOption>("TWSetOption")) &&
           (entry.pTWGetOption = m_hInst->function<PFN_TWGetOption>("TWGetOption")) &&
           (entry.pTWReceiveCancel = m_hInst->function<PFN_TWReceiveCancel>("TWReceiveCancel")) &&
           (entry.pTWGetStatus = m_hInst->function<PFN_TWGetStatus>("TWGetStatus")) &&
           (entry.pTWReceive = m_hInst->function<PFN_TWReceive>("TWReceive")) &&
           (entry.pTWSend = m_hInst->function<PFN_TWSend>("TWSend")) && ((m_Entry = entry), true);
}

int CTwApiBase::Initialize() {
    std::lock_guard lock(m_CsLifecycle);
    TraceScope scope("CTwApiBase::Initialize");
    if (!m_hInst) LoadModule();
    // A non-negative handle means TWInitialize has already run, so the library is initialised once
    // per load.
    if (m_hTwApi >= 0) return m_bEnable;
    if (!m_hInst) return m_bEnable;
    // Missing entry points leave the binding disabled and m_hTwApi negative, so a later call tries
    // again.
    if (!ResolveEntryPoints()) return m_bEnable;
    TraceWrite(scope, "Before:TWInitialize()\n");
    m_hTwApi = GuardedCall("CTwApiBase::Initialize", "TWInitialize", [&] { return m_Entry.pTWInitialize(); });
    // Only a result of 0 enables the binding. A negative result keeps m_hTwApi below 0, so the
    // next Initialize calls TWInitialize again.
    if (m_hTwApi == 0) m_bEnable = 1;
    TraceWrite(scope, "After:TWInitialize(), m_hTwApi : %d, m_bEnable : %d\n", m_hTwApi, m_bEnable.load());
    return m_bEnable;
}

void CTwApiBase::Destroy() {
    std::lock_guard lock(m_CsLifecycle);
    TraceScope scope("CTwApiBase::Destroy");
    // While any user is counted, everything stays loaded; only the last release reaches the
    // teardown below.
    if (m_iRefCount != 0) return;
    {
        // Each cache is cleared under its own lock, so a query running on another thread does not
        // see the cache change during its call.
        std::lock_guard listLock(m_CsTWGetAvailableChannel);
        m_mapChannelLists.clear();
    }
    {
        std::lock_guard idLock(m_CsTWGetDeviceID);
        m_mapDeviceIDs.clear();
    }
    if (m_hTwApi >= 0) {
        TraceWrite(scope, "Before:TWRelease()\n");
        const int iResult = GuardedCall("CTwApiBase::Destroy", "TWRelease", [&] { return m_Entry.pTWRelease(); });
        TraceWrite(scope, "After:TWRelease(), result : %d\n", iResult);
        // A failed release keeps the handle and the enable flag here, but the module is still
        // unloaded below and both are reset there.
        if (iResult >= 0) {
            m_hTwApi = -1;
            m_bEnable = 0;
        }
    }
    if (m_hInst) {
        TraceWrite(scope, "Before:FreeLibrary(%d)\n", 1);
        m_hInst.reset();
        TraceWrite(scope, "After:FreeLibrary()\n");
        // The entry points went with the module: a later accessor loads and initialises anew
        // instead of calling into the unloaded one, even when the release failed.
        m_Entry = {};
        m_hTwApi = -1;
        m_bEnable = 0;
    }
}

int CTwApiBase::TWGetAvailableChannel(int iNameKind, const char16_t* pszName) {
    // The whole query, cache lookup included, runs under this lock. Concurrent callers are
    // therefore served one after another, and a later caller finds what an earlier one cached.
    std::lock_guard lock(m_CsTWGetAvailableChannel);
    TraceScope scope("enter : CTwApiBase::TWGetAvailableChannel");
    if (!m_bEnable) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : 1\n");
        return -1;
    }
    if (pszName == nullptr) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : 2\n");
        return -1;
    }
    const PrinterKey key{iNameKind, pszName};
    // A cached list is answered with its entry count without calling the library; the cache key is
    // the name kind and the UTF-16 name.
    if (const auto cached = m_mapChannelLists.find(key); cached != m_mapChannelLists.end()) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : 3\n");
        return static_cast<int>(cached->second.size());
    }
    std::string strName;
    if (!NarrowName(scope, pszName, strName)) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : 4\n");
        return -1;
    }
    int iSize = 0;
    TraceWrite(scope, "Before:TWGetAvailableChannel(1st)\n");
    // The first call passes no buffer, to learn the reply size; TW_ERR_MORE_DATA with a positive
    // size calls for the second call. Any other result is returned as it is, and nothing is
    // cached.
    int iResult = GuardedCall("CTwApiBase::TWGetAvailableChannel", "TWGetAvailableChannel(1st)", [&] {
        return m_Entry.pTWGetAvailableChannel(iNameKind, strName.c_str(), nullptr, &iSize);
    });
    if (iResult == TW_ERR_MORE_DATA && iSize > 0) {
        std::vector<std::uint8_t> aBuffer;
        if (!AllocateReply(aBuffer, iSize)) {
            TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : no buffer for %d bytes\n", iSize);
            return -1;
        }
        TraceWrite(scope, "Before:TWGetAvailableChannel(2nd)\n");
        iResult = GuardedCall("CTwApiBase::TWGetAvailableChannel", "TWGetAvailableChannel(2nd)", [&] {
            return m_Entry.pTWGetAvailableChannel(iNameKind, strName.c_str(), aBuffer.data(), &iSize);
        });
        TraceWrite(scope, "After:TWGetAvailableChannel(2nd), result(ChannelCount) : %d\n", iResult);
        if (iResult >= 1) {
            // A count beyond the entries the buffer holds would send readers past its end.
            const std::size_t nEntries = std::min(static_cast<std::size_t>(iResult), aBuffer.size() / sizeof(TWCHANNEL));
            // For example, a result of 5 with a buffer holding three whole TWCHANNEL entries
            // caches three and returns 3. A buffer without one whole entry gives -1 and caches
            // nothing.
            if (nEntries > 0) {
                std::vector<TWCHANNEL>& aList = m_mapChannelLists[key];
                aList.resize(nEntries);
                std::memcpy(aList.data(), aBuffer.data(), nEntries * sizeof(TWCHANNEL));
            }
            iResult = nEntries > 0 ? static_cast<int>(nEntries) : -1;
        }
    }
    TraceWrite(scope, "leave : CTwApiBase::TWGetAvailableChannel : 5\n");
    return iResult;
}

void CTwApiBase::GetCachedChannels(int iNameKind, const char16_t* pszName, const TWCHANNEL*& pList, int& iCount) {
    std::lock_guard lock(m_CsTWGetAvailableChannel);
    const auto cached = m_mapChannelLists.find(PrinterKey{iNameKind, pszName});
    // The pointer points into the base's cache, which Destroy clears; null with -1 means nothing
    // is cached for the printer.
    pList = cached == m_mapChannelLists.end() ? nullptr : cached->second.data();
    iCount = cached == m_mapChannelLists.end() ? -1 : static_cast<int>(cached->second.size());
}

std::string CTwApiBase::TWGetDeviceID(int iNameKind, const char16_t* pszName) {
    std::lock_guard lock(m_CsTWGetDeviceID);
    TraceScope scope("enter : CTwApiBase::TWGetDeviceID");
    // Reset first, so every early exit leaves 0 as the last library result.
    m_iDeviceIDResult = 0;
    if (!m_bEnable) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : 1\n");
        return {};
    }
    if (pszName == nullptr) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : 2\n");
        return {};
    }
    const PrinterKey key{iNameKind, pszName};
    // Cached IDs are returned without a library call; only non-empty IDs are ever cached.
    if (const auto cached = m_mapDeviceIDs.find(key); cached != m_mapDeviceIDs.end()) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : 3\n");
        return cached->second;
    }
    std::string strName;
    if (!NarrowName(scope, pszName, strName)) {
        TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : 4\n");
        return {};
    }
    std::string strDeviceID;
    int iSize = 0;
    m_iDeviceIDResult = GuardedCall("CTwApiBase::TWGetDeviceID", "TWGetDeviceID(1st)", [&] {
        return m_Entry.pTWGetDeviceID(iNameKind, strName.c_str(), nullptr, &iSize);
    });
    // This uses the same two-call size protocol as the channel query: any first result other than
    // TW_ERR_MORE_DATA with a positive size ends with an empty ID.
    if (m_iDeviceIDResult == TW_ERR_MORE_DATA && iSize > 0) {
        std::vector<char> aBuffer;
        if (!AllocateReply(aBuffer, iSize)) {
            TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : no buffer for %d bytes\n", iSize);
            return {};
        }
        m_iDeviceIDResult = GuardedCall("CTwApiBase::TWGetDeviceID", "TWGetDeviceID(2nd)", [&] {
            return m_Entry.pTWGetDeviceID(iNameKind, strName.c_str(), aBuffer.data(), &iSize);
        });
        if (m_iDeviceIDResult >= 0) {
            // The text ends at its terminator or at the buffer's end, whatever size was reported.
            strDeviceID.assign(aBuffer.data(), strnlen(aBuffer.data(), aBuffer.size()));
            TraceWrite(scope, "DeviceID : %s\n", strDeviceID.c_str());
            // An empty ID is asked for again, as before any answer.
            if (!strDeviceID.empty()) m_mapDeviceIDs[key] = strDeviceID;
        }
    }
    TraceWrite(scope, "leave : CTwApiBase::TWGetDeviceID : 5\n");
    return strDeviceID;
}

int CTwApiBase::TWOpenChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel) {
    TraceScope scope("CTwApiBase::TWOpenChannel");
    // Nothing is cached here: every open goes to the library, and its handle or error is returned
    // unchanged.
    if (!m_bEnable || pszName == nullptr) return -1;
    std::string strName;
    if (!NarrowName(scope, pszName, strName)) return -1;
    const int hChannel = GuardedCall("CTwApiBase::TWOpenChannel", "TWOpenChannel",
                                     [&] { return m_Entry.pTWOpenChannel(iNameKind, strName.c_str(), dwChannel); });
    TraceWrite(scope, "After:TWOpenChannel, result(ChannelHandle) : %d\n", hChannel);
    return hChannel;
}

CTwApi::CTwApi() : CTwApi(&CTwApiBase::Instance()) {}

CTwApi::CTwApi(CTwApiBase* pBase) : m_pTwApiBase(pBase) {
    // With a null base the object is inert, and the calls below answer TW_ERR_NO_LIBRARY, 0, -1 or
    // an empty ID.
    if (m_pTwApiBase == nullptr) return;
    std::lock_guard lock(m_pTwApiBase->m_CsLifecycle);
    // The user is counted before initialising and even when initialising fails, since the
    // destructor always subtracts one.
    ++m_pTwApiBase->m_iRefCount;
    if (!m_pTwApiBase->m_bEnable) m_pTwApiBase->Initialize();
    if (!m_pTwApiBase->m_bEnable) return;
    // The entry points are copied once here, and the forwarding calls below use this copy. If the
    // base was not enabled at construction, they stay null and those calls give TW_ERR_NO_LIBRARY.
    m_Entry = m_pTwApiBase->m_Entry;
    // Channel lists go only through the base, which caches them, so the copy drops this entry and
    // the completeness check skips it.
    m_Entry.pTWGetAvailableChannel = nullptr;
    const bool bComplete = m_Entry.pTWInitialize && m_Entry.pTWRelease && m_Entry.pTWGetDeviceID &&
                           m_Entry.pTWOpenChannel && m_Entry.pTWCloseChannel && m_Entry.pTWSetOption &&
                           m_Entry.pTWGetOption && m_Entry.pTWReceiveCancel && m_Entry.pTWGetStatus &&
                           m_Entry.pTWReceive && m_Entry.pTWSend;
    // A missing entry point disables the shared base for every user, not only this one.
    m_pTwApiBase->m_bEnable = bComplete ? 1 : 0;
}

CTwApi::~CTwApi() {
    if (m_pTwApiBase == nullptr) return;
    std::lock_guard lock(m_pTwApiBase->m_CsLifecycle);
    if (m_pTwApiBase->m_iRefCount > 0) --m_pTwApiBase->m_iRefCount;
    // Destroy does nothing while other users are counted; the last destructor releases the library
    // and unloads the module.
    m_pTwApiBase->Destroy();
}

int CTwApi::IsEnable() const { return m_pTwApiBase ? m_pTwApiBase->IsEnable() : 0; }

void CTwApi::AddRef() {
    if (m_pTwApiBase == nullptr) return;
    std::lock_guard lock(m_pTwApiBase->m_CsLifecycle);
    ++m_pTwApiBase->m_iRefCount;
}

void CTwApi::Release() {
    if (m_pTwApiBase == nullptr) return;
    std::lock_guard lock(m_pTwApiBase->m_CsLifecycle);
    // Unlike the destructor, this triggers no teardown; that waits until a destructor finds the
    // count at zero.
    if (m_pTwApiBase->m_iRefCount > 0) --m_pTwApiBase->m_iRefCount;
}

int CTwApi::TWGetAvailableChannel(int iNameKind, const char16_t* pszName) {
    if (m_pTwApiBase == nullptr || pszName == nullptr) return TW_ERR_NO_LIBRARY;
    const int iCount = m_pTwApiBase->TWGetAvailableChannel(iNameKind, pszName);
    // The object keeps a pointer to the base's cached list and its count, null and -1 when nothing
    // was cached.
    m_pTwApiBase->GetCachedChannels(iNameKind, pszName, m_pChannelList, m_iChannelCount);
    return iCount;
}

std::string CTwApi::TWGetDeviceID(int iNameKind, const char16_t* pszName) {
    if (m_pTwApiBase == nullptr) return {};
    m_strDeviceID = m_pTwApiBase->TWGetDeviceID(iNameKind, pszName);
    return m_strDeviceID;
}

int CTwApi::TWOpenChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel) {
    if (pszName == nullptr) return -1;
    if (m_pTwApiBase == nullptr) return 0;
    return m_pTwApiBase->TWOpenChannel(iNameKind, pszName, dwChannel);
}

int CTwApi::TWCloseChannel(int hChannel) {
    if (m_pTwApiBase == nullptr || m_Entry.pTWCloseChannel == nullptr) return TW_ERR_NO_LIBRARY;
    // The forwarding calls use the copied entry points directly, without the base's lock, and pass
    // the library's results through; an exception becomes -99.
    return GuardedCall("CTwApi::TWCloseChannel", "TWCloseChannel", [&] { return m_Entry.pTWCloseChannel(hChannel); });
}

int CTwApi::TWGetStatus(int hChannel, void* pBuffer, int* piSize) {
    if (m_pTwApiBase == nullptr || m_Entry.pTWGetStatus == nullptr) return TW_ERR_NO_LIBRARY;
    return GuardedCall("CTwApi::TWGetStatus", "TWGetStatus",
                       [&] { return m_Entry.pTWGetStatus(hChannel, pBuffer, piSize); });
}

int CTwApi::TWSend(int hChannel, const void* pBytes, int iLength) {
    if (m_pTwApiBase == nullptr || m_Entry.pTWSend == nullptr) return TW_ERR_NO_LIBRARY;
    return GuardedCall("CTwApi::TWSend", "TWSend", [&] { return m_Entry.pTWSend(hChannel, pBytes, iLength); });
}

int CTwApi::TWReceive(int hChannel, void* pBuffer, int* piSize, std::uint32_t dwTimeout) {
    if (m_pTwApiBase == nullptr || m_Entry.pTWReceive == nullptr) return TW_ERR_NO_LIBRARY;
    return GuardedCall("CTwApi::TWReceive", "TWReceive",
                       [&] { return m_Entry.pTWReceive(hChannel, pBuffer, piSize, dwTimeout); });
}

int CTwApi::TWReceiveCancel(int hChannel) {
    if (m_pTwApiBase == nullptr || m_Entry.pTWReceiveCancel == nullptr) return TW_ERR_NO_LIBRARY;
    return GuardedCall("CTwApi::TWReceiveCancel", "TWReceiveCancel",
                       [&] { return m_Entry.pTWReceiveCancel(hChannel); });
}

}  // namespace vqr
