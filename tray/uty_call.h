#pragma once
// CUtyCall: runs a maintenance function of the driver's utility module on a worker thread, at
// most one per printer at a time across all processes of the user (a named run lock).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/kernel/named_semaphore.h"

namespace vqr {

class CUtyCall {
public:
    CUtyCall() = default;
    CUtyCall(const CUtyCall&) = delete;
    CUtyCall& operator=(const CUtyCall&) = delete;
    // Waits for the worker; the run lock handle closes with the object.
    ~CUtyCall();

    // Starts the utility a command text names ("module path /U number"); nothing when one already
    // runs for the printer or the text names none.
    void StartUtyCall(std::string_view strPrinter, std::string_view strCommand);
    // True when no utility runs. With bWait, blocks until a running one has finished and keeps
    // the lock (the program is ending).
    bool CheckUtyCall(bool bWait);

    // The run lock's name for a printer: backslashes become slashes.
    static std::string LockName(std::string_view strPrinter);

private:
    void UtyCallMain();

    std::u16string m_aszArgs[4];
    std::string m_strModulePath;
    int m_iUtilityNumber = 0;
    std::optional<platform::NamedSemaphore> m_hRunLock;
    std::thread m_hWorker;
};

}  // namespace vqr
