/*
 * Parses a command of the form "module /U number" and takes a named semaphore built from the
 * printer name, so only one utility runs at a time. It then hands the module path, utility number
 * and printer argument to a worker thread. The worker loads the module, looks the number up in a
 * fixed table and calls the entry point only for entries that have a trace name. The worker
 * releases the semaphore when it ends. CheckUtyCall probes or waits on the semaphore, and the
 * destructor joins the worker.
 */
#include "tray/uty_call.h"

#include <algorithm>
#include <charconv>

#include "foundation/trace/tray_log.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "status/utility_module.h"
#include "tray/text_limits.h"

namespace vqr {
namespace {

// The blank before "/U" is part of the match, so "x.dll/U 2" is not found and no utility starts.
constexpr std::string_view kUtilityOption = " /U";

// The utility table: number, entry point, and the trace names of the ones the tray program runs
// (null: resolved, never called).
struct UtilityEntry {
    int iNumber;
    const char* pszEntry;
    const char* pszTraceName;
};
// The list ends at the entry with a null entry name, where FindUtility's loop stops; a number
// absent from the table, 0 included, yields no entry.
constexpr UtilityEntry g_UtilityTable[] = {
    {1, "UtPrintNozzleTestPatternW", "pfPrintNozzleW"},
    {2, "UtCleanHeadW", "pfCleaningW"},
    {3, "UtAlignGapW", "pfAlignGapW"},
    {4, "WndInkReplacementW", nullptr},
    {5, "UtInkReplacementW", nullptr},
    {6, "UtSetupW", nullptr},
    {7, "UtAbsInkRepW", nullptr},
    {8, "UtSetupfromVqrW", nullptr},
    {9, "UtAlignCutterW", nullptr},
    {10, "UtCleanCutterW", nullptr},
    {11, "UtAutoCleanHeadW", "pfAutoCleanHeadW"},
    {12, "UtSetupAutoCleanHeadW", nullptr},
    {13, "WndMaintenanceTankReplacementW", nullptr},
    {0, nullptr, nullptr},
};

// Linear search: 11 returns the UtAutoCleanHeadW entry, 14 returns null.
const UtilityEntry* FindUtility(int iNumber) {
    for (const UtilityEntry* p = g_UtilityTable; p->pszEntry != nullptr; ++p) {
        if (p->iNumber == iNumber) return p;
    }
    return nullptr;
}

}  // namespace

// A joinable std::thread destroyed without a join would terminate the program, and the worker
// reads this object's members until it ends.
CUtyCall::~CUtyCall() {
    if (m_hWorker.joinable()) m_hWorker.join();
}

// Example: "\\srv\P" gives "VQR_UtyCall_OBJ_//srv/P".
std::string CUtyCall::LockName(std::string_view strPrinter) {
    std::string strName = "VQR_UtyCall_OBJ_" + std::string(strPrinter);
    std::replace(strName.begin(), strName.end(), '\\', '/');
    return strName;
}

void CUtyCall::StartUtyCall(std::string_view strPrinter, std::string_view strCommand) {
    TrayLog("CUtyCall::StartUtyCall");
    const std::string strLock = LockName(strPrinter);
    TrayLog("Semaphore name", strLock.c_str());
    // The semaphore is made on the first call and kept for the object's life; if it cannot be
    // made, nothing starts and no lock is held.
    if (!m_hRunLock) {
        m_hRunLock = platform::NamedSemaphore::create(strLock);
        if (!m_hRunLock) return;
    }
    // The try keeps this call from blocking: while another run holds the lock, in this process or
    // another, the request is dropped.
    if (!m_hRunLock->try_acquire()) {
        TrayLog("Utility executing");
        return;
    }
    // Every early return from here on must give the lock back, or later calls would see a utility
    // running for good.
    const auto giveUp = [&] { m_hRunLock->release(); };
    if (!FitsTrayBuffer(strPrinter)) return giveUp();
    const std::size_t nOption = strCommand.find(kUtilityOption);
    if (nOption == std::string_view::npos) return giveUp();
    const std::string_view strModule = strCommand.substr(0, nOption);
    if (!FitsTrayBuffer(strModule)) return giveUp();
    std::string_view strNumber = strCommand.substr(nOption + kUtilityOption.size());
    while (!strNumber.empty() && strNumber.front() == ' ') strNumber.remove_prefix(1);
    int iNumber = 0;
    // from_chars stops at the first non-digit and leaves iNumber at 0 on failure; 0 matches no
    // table entry, so the worker only logs "default".
    std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), iNumber);

    // The worker of an earlier run has released the lock, so it is at its end.
    if (m_hWorker.joinable()) m_hWorker.join();
    // Only the printer argument is filled; the other three reach the utility as empty strings.
    m_aszArgs[0] = platform::utf8_to_utf16(strPrinter);
    for (int i = 1; i < 4; ++i) m_aszArgs[i].clear();
    m_strModulePath = std::string(strModule);
    m_iUtilityNumber = iNumber;
    // All fields the worker reads are written before the thread is created, so it reads them
    // without further locking.
    m_hWorker = std::thread([this] { UtyCallMain(); });
}

// The module object lives only inside the inner block, so it is destroyed before the lock is
// released, and a load failure still reaches the release.
void CUtyCall::UtyCallMain() {
    TrayLog("CUtyCall::UtyCallMain");
    {
        std::optional<platform::Module> cModule = platform::Module::load(m_strModulePath);
        if (!cModule) {
            TrayLog("Error LoadLibrary");
        } else {
            const UtilityEntry* pEntry = FindUtility(m_iUtilityNumber);
            // The entry point is looked up for every known number but called only when the entry
            // has a trace name; a missing entry point skips the call with no log line.
            PFN_UtilityW* pfnUtility = pEntry ? cModule->function<PFN_UtilityW>(pEntry->pszEntry) : nullptr;
            if (pEntry != nullptr && pEntry->pszTraceName != nullptr) {
                if (pfnUtility != nullptr) {
                    TrayLog((std::string("Enter ") + pEntry->pszTraceName).c_str());
                    try {
                        // Exceptions from the utility are swallowed, so the Exit line is logged
                        // and the lock still released.
                        pfnUtility(m_aszArgs[0].c_str(), m_aszArgs[1].c_str(), m_aszArgs[2].c_str(),
                                   m_aszArgs[3].c_str());
                    } catch (...) {
                    }
                    TrayLog((std::string("Exit ") + pEntry->pszTraceName).c_str());
                }
            } else {
                TrayLog("default");
            }
        }
    }
    m_hRunLock->release();
    TrayLog("Exit CUtyCall::UtyCallMain");
}

bool CUtyCall::CheckUtyCall(bool bWait) {
    TrayLog("CUtyCall::CheckUtyCall");
    if (bWait) {
        // The lock is acquired and never released here, so any later StartUtyCall finds a utility
        // running.
        if (m_hRunLock) m_hRunLock->acquire(platform::kInfinite);
        return true;
    }
    // Without a semaphore no run can be holding one.
    if (!m_hRunLock) return true;
    if (!m_hRunLock->try_acquire()) {
        TrayLog("Utility executing");
        return false;
    }
    // A successful probe gives the lock straight back, so it does not block later starts.
    m_hRunLock->release();
    TrayLog("Utility not executing");
    return true;
}

}  // namespace vqr
