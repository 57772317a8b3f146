/*
 * Runs one worker function on its own thread and lets the owner stop or wake it. Start and Stop
 * set the running flag. The worker's own Sleep and WaitForWork block on the one condition variable
 * under m_csWake, and Stop and Wake notify it so that a pause ends early. The thread body sets
 * m_bFinished after the function returns, which lets IsActive tell a run still going from one that
 * ended by itself.
 */
#include "link/worker_thread.h"

#include <chrono>
#include <system_error>

namespace vqr {

CWorkerThread::~CWorkerThread() { Stop(true); }

bool CWorkerThread::Start(std::function<void()> fnMain) {
    if (m_hThread.joinable()) {
        if (IsActive()) return false;
        // A run that ended or was told to stop is joined before the thread object is reused,
        // because assigning over a joinable std::thread terminates the program.
        Stop(true);
    }
    m_bFinished = false;
    m_bRunning = true;
    try {
        m_hThread = std::thread([this, fnMain = std::move(fnMain)] {
            fnMain();
            m_bFinished = true;
        });
    } catch (const std::system_error&) {
        m_bRunning = false;
        m_bFinished = true;
        return false;
    }
    return true;
}

void CWorkerThread::Stop(bool bWait) {
    {
        std::lock_guard lock(m_csWake);
        m_bRunning = false;
    }
    m_cvWake.notify_all();
    // Joining is skipped when the worker calls Stop on itself, since a thread cannot join itself.
    if (bWait && m_hThread.joinable() && m_hThread.get_id() != std::this_thread::get_id()) m_hThread.join();
}

bool CWorkerThread::Sleep(std::uint32_t dwMilliseconds) {
    std::unique_lock lock(m_csWake);
    // The predicate returns at once when Stop came earlier, and it also absorbs spurious wakeups.
    m_cvWake.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return !m_bRunning.load(); });
    return m_bRunning.load();
}

void CWorkerThread::Wake() {
    {
        std::lock_guard lock(m_csWake);
        m_bWoken = true;
    }
    m_cvWake.notify_all();
}

bool CWorkerThread::WaitForWork() {
    std::unique_lock lock(m_csWake);
    m_cvWake.wait(lock, [this] { return m_bWoken || !m_bRunning.load(); });
    // Clearing the flag consumes the wake, so several Wakes before one wait count as one.
    m_bWoken = false;
    return m_bRunning.load();
}

}  // namespace vqr
