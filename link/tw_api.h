#pragma once
// The link library binding: one process-wide CTwApiBase loads, initialises, releases and unloads
// the link library; CTwApi accessors count as references on it (the library is loaded with the
// first and released with the last). The base serialises and caches the two printer-wide
// queries, each per printer (a process may serve several); every call into the library is
// guarded, so an exception in it becomes -99.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "link/twapi_entry_points.h"
#include "platform/module/module.h"

namespace vqr {

class CTwApi;

// The twelve entry points, in the order they are resolved.
struct TwEntryPoints {
    PFN_TWInitialize* pTWInitialize = nullptr;
    PFN_TWRelease* pTWRelease = nullptr;
    PFN_TWGetDeviceID* pTWGetDeviceID = nullptr;
    PFN_TWGetAvailableChannel* pTWGetAvailableChannel = nullptr;
    PFN_TWOpenChannel* pTWOpenChannel = nullptr;
    PFN_TWCloseChannel* pTWCloseChannel = nullptr;
    PFN_TWSetOption* pTWSetOption = nullptr;
    PFN_TWGetOption* pTWGetOption = nullptr;
    PFN_TWReceiveCancel* pTWReceiveCancel = nullptr;
    PFN_TWGetStatus* pTWGetStatus = nullptr;
    PFN_TWReceive* pTWReceive = nullptr;
    PFN_TWSend* pTWSend = nullptr;
};

class CTwApiBase {
public:
    // The process-wide binding, constructed without loading the library.
    static CTwApiBase& Instance();

    explicit CTwApiBase(bool bInitialize);
    ~CTwApiBase();
    CTwApiBase(const CTwApiBase&) = delete;
    CTwApiBase& operator=(const CTwApiBase&) = delete;

    // The printer whose driver configuration names the link library (the printer information
    // record keeps it current). Takes effect at the next load.
    void SetPrinterIdentity(const std::string& strPrinter, const std::string& strDriver, const std::string& strModelId);
    // The printer named by the last SetPrinterIdentity.
    std::string GetIdentityPrinter() const;

    // Loads (when not loaded), resolves and initialises the library; returns m_bEnable.
    int Initialize();
    // Releases and unloads the library when no reference is left.
    void Destroy();

    // The printer's channel count (-1 none); its list stays cached in the base until Destroy.
    int TWGetAvailableChannel(int iNameKind, const char16_t* pszName);
    // The printer's device ID (empty on failure); cached like the channel list.
    std::string TWGetDeviceID(int iNameKind, const char16_t* pszName);
    // A channel handle; -1 when the library is unusable or the name is missing, -99 on exception.
    int TWOpenChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);

    int IsEnable() const { return m_bEnable.load(); }
    int GetReferenceCount() const { return m_iRefCount.load(); }
    int GetDeviceIDResult() const { return m_iDeviceIDResult; }
    bool IsLoaded() const;
    // The loaded library's file; empty when none is loaded.
    std::filesystem::path GetModulePath() const;

private:
    friend class CTwApi;

    void LoadModule();
    bool ResolveEntryPoints();
    // The printer's cached list as the accessor borrows it.
    void GetCachedChannels(int iNameKind, const char16_t* pszName, const TWCHANNEL*& pList, int& iCount);

    // A printer as the link library names it.
    using PrinterKey = std::pair<int, std::u16string>;
    // Only found lists are kept, so an entry is never empty and a borrowed list stays put.
    std::map<PrinterKey, std::vector<TWCHANNEL>> m_mapChannelLists;
    std::map<PrinterKey, std::string> m_mapDeviceIDs;
    int m_iDeviceIDResult = 0;
    std::atomic<int> m_iRefCount{0};
    std::atomic<int> m_bEnable{0};
    std::optional<platform::Module> m_hInst;
    int m_hTwApi = -1;
    TwEntryPoints m_Entry;
    std::mutex m_CsTWGetAvailableChannel;
    std::mutex m_CsTWGetDeviceID;
    // Loading, initialising, releasing, the reference count's changes and the printer identity.
    mutable std::recursive_mutex m_CsLifecycle;
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strModelId;
};

// A short-lived accessor: one reference on the binding for its life.
class CTwApi {
public:
    CTwApi();                              // on the process-wide binding
    explicit CTwApi(CTwApiBase* pBase);    // on the given binding (none: every call fails)
    virtual ~CTwApi();
    CTwApi(const CTwApi&) = delete;
    CTwApi& operator=(const CTwApi&) = delete;

    int IsEnable() const;
    // One extra reference up or down (never below 0), held across accessors by a session.
    void AddRef();
    void Release();

    // Channel count; -15 for a missing name. The accessor borrows the base's cached list.
    int TWGetAvailableChannel(int iNameKind, const char16_t* pszName);
    std::string TWGetDeviceID(int iNameKind, const char16_t* pszName);
    // Handle; -1 for a missing name, 0 without a base.
    int TWOpenChannel(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);

    // The per-handle calls: -15 without a usable library, -99 when the call throws.
    int TWCloseChannel(int hChannel);
    int TWGetStatus(int hChannel, void* pBuffer, int* piSize);
    int TWSend(int hChannel, const void* pBytes, int iLength);
    int TWReceive(int hChannel, void* pBuffer, int* piSize, std::uint32_t dwTimeout);
    int TWReceiveCancel(int hChannel);

    const TWCHANNEL* GetChannelList() const { return m_pChannelList; }
    int GetChannelCount() const { return m_iChannelCount; }
    const std::string& GetDeviceID() const { return m_strDeviceID; }

private:
    CTwApiBase* m_pTwApiBase;
    const TWCHANNEL* m_pChannelList = nullptr;
    int m_iChannelCount = -1;
    std::string m_strDeviceID;
    // Copies of the base's entry points but TWGetAvailableChannel, which goes through the base.
    TwEntryPoints m_Entry;
};

// The most any reply of the link library can hold (a status, a device ID, a network packet). A
// larger size can only be a fault of the library: it is refused, never allocated.
inline constexpr int kMaxLinkReply = 0x10000;

// Makes `buffer` `iSize` + 1 zeroed elements for a reply the library announced; false when the
// size is beyond any reply or the memory cannot be had.
template <class T>
bool AllocateReply(std::vector<T>& buffer, int iSize) {
    if (iSize < 0 || iSize > kMaxLinkReply) return false;
    try {
        buffer.assign(static_cast<std::size_t>(iSize) + 1, T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace vqr
