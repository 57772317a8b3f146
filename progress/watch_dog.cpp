/*
 * Runs one watch thread that, each period, compares the activity counter with its value when the
 * period began and calls the emergency procedure on that thread when it has not moved. Wakeup
 * stores the procedure, opens the manual-reset named event and starts the thread. IncrementCounter
 * and Reset change the counter and set the event, which ends the current wait early. Shutdown
 * clears the running flag, wakes the thread both ways, joins it and restores the defaults.
 */
#include "progress/watch_dog.h"

#include <chrono>

#include "foundation/trace/trace_log.h"

namespace vqr {

CWatchDog::CWatchDog() { TraceScope scope("CWatchDog::CWatchDog"); }

CWatchDog::~CWatchDog() { Shutdown(); }

// A name "a\b" gives "WatchDogPeriodEvent_a/b".
std::string CWatchDog::EventName(std::string_view strName) {
    std::string strEvent = "WatchDogPeriodEvent_" + std::string(strName);
    for (char& c : strEvent)
        if (c == '\\') c = '/';
    return strEvent;
}

// The thread reads the period once per loop, so a new value applies from the next period, not the
// current wait.
void CWatchDog::SetPeriodSecond(int iSeconds) {
    if (iSeconds > 0) m_iPeriod = iSeconds;
}

void CWatchDog::Signal() {
    if (m_hEvent) m_hEvent->set();
}

void CWatchDog::Reset() {
    m_iCounter = 0;
    Signal();
}

void CWatchDog::IncrementCounter() {
    ++m_iCounter;
    Signal();
}

bool CWatchDog::Wakeup(std::string_view strName, std::function<void()> pfnEmergency) {
    TraceScope scope("CWatchDog::Wakeup");
    // A second call while a thread exists keeps the stored procedure and event.
    if (m_hThread.joinable()) return false;
    m_pfnEmergency = std::move(pfnEmergency);
    const std::string strEvent = EventName(strName);
    TraceWrite(scope, "EventName = %s\n", strEvent.c_str());
    // When no event results, the thread sleeps on the condition variable instead.
    m_hEvent = platform::NamedEvent::create(strEvent, platform::EventReset::manual, false);
    m_bRunning = true;
    try {
        m_hThread = std::thread(&CWatchDog::WatchDogMain, this);
    } catch (const std::system_error&) {
        // The stored procedure and event stay until Shutdown.
        m_bRunning = false;
        return false;
    }
    return true;
}

void CWatchDog::WatchDogMain() {
    TraceScope scope("CWatchDog::WatchDogMain");
    for (;;) {
        const int iPeriod = m_iPeriod;
        const int iSnapshot = m_iCounter;
        if (m_hEvent) {
            // A manual-reset event stays set, so without this every wait after one signal would
            // return at once.
            m_hEvent->reset();
            // A shutdown that signalled just before the reset must not wait out a whole period.
            if (m_bRunning) m_hEvent->wait(static_cast<std::uint32_t>(iPeriod) * 1000u);
        } else {
            // Without the event only a shutdown ends the period early.
            std::unique_lock lock(m_csStop);
            if (m_cvStop.wait_for(lock, std::chrono::seconds(iPeriod), [this] { return !m_bRunning.load(); }))
                TraceWrite(scope, "CWatchDog::WatchDogMain : break of sleep\n");
        }
        if (!m_bRunning) {
            TraceWrite(scope, "CWatchDog::WatchDogMain : end of watch\n");
            break;
        }
        // The counter is 5 at the start and still 5 after the wait, so the procedure is called;
        // after one IncrementCounter it is 6, and a new period begins instead.
        if (m_iCounter == iSnapshot && m_pfnEmergency) {
            TraceWrite(scope, "CWatchDog::WatchDogMain : call emergency proc\n");
            m_pfnEmergency();
        }
    }
    TraceWrite(scope, "CWatchDog::WatchDogMain : exit\n");
}

void CWatchDog::Shutdown() {
    TraceScope scope("CWatchDog::Shutdown");
    if (m_hThread.joinable()) {
        TraceWrite(scope, "CWatchDog::Shutdown : thread is enable\n");
        {
            // Setting the flag under the lock keeps the waiting thread from checking its predicate
            // and then missing the notify.
            std::lock_guard lock(m_csStop);
            m_bRunning = false;
        }
        m_cvStop.notify_all();
        // The thread may wait on either the event or the condition variable, so both are woken.
        Signal();
        TraceWrite(scope, "CWatchDog::Shutdown : wait thread before\n");
        m_hThread.join();
        TraceWrite(scope, "CWatchDog::Shutdown : wait thread after\n");
    } else {
        TraceWrite(scope, "CWatchDog::Shutdown : thread is disable\n");
    }
    // This runs even without a thread, so a later Wakeup starts from the defaults.
    m_bRunning = false;
    m_hEvent.reset();
    m_iPeriod = kDefaultPeriod;
    m_iCounter = 0;
    m_pfnEmergency = nullptr;
}

}  // namespace vqr
