#pragma once
// The worker thread of a channel object: started and joined by its owner, told to stop through
// a flag that its pauses wake up for, so a stop takes effect at the worker's next check rather
// than after a full pause. A worker with nothing to do sleeps until its owner hands it work.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vqr {

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Stops and joins.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs `fnMain` on a new thread; false while an earlier run is still going (a finished or
    // stopped one is joined first) or when the thread cannot be created.
    bool Start(std::function<void()> fnMain);
    // Clears the running flag and wakes a pause; with `bWait` joins the thread.
    void Stop(bool bWait);
    // True from Start until Stop: the worker checks it between steps.
    bool IsRunning() const { return m_bRunning.load(); }
    // True while a started run has neither finished nor been told to stop.
    bool IsActive() const { return m_bRunning.load() && !m_bFinished.load(); }
    // Pauses up to `dwMilliseconds`; false when the run was stopped meanwhile (or before).
    bool Sleep(std::uint32_t dwMilliseconds);
    // Ends the worker's WaitForWork, or the next one when it is not waiting.
    void Wake();
    // Sleeps until Wake (one since the last WaitForWork counts) or Stop; false when stopped.
    bool WaitForWork();

private:
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bFinished{true};
    bool m_bWoken = false;  // under m_csWake
    std::mutex m_csWake;
    std::condition_variable m_cvWake;
    std::thread m_hThread;
};

}  // namespace vqr
