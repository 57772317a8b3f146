#include "progress/watch_dog.h"

#include <chrono>

#include "foundation/trace/trace_log.h"
#include "platform/core/clock.h"

namespace vqr {

CWatchDog::CWatchDog() { TraceScope scope("CWatchDog::CWatchDog"); }

CWatchDog::~CWatchDog() { Shutdown(); }

std::string CWatchDog::EventName(std::string_view strName) {
    std::string strEvent = "WatchDogPeriodEvent_" + std::string(strName);
    for (char& c : strEvent)
        if (c == '\\') c = '/';
    return strEvent;
}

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
    if (m_hThread.joinable()) return false;
    m_pfnEmergency = std::move(pfnEmergency);
    const std::string strEvent = EventName(strName);
    TraceWrite(scope, "EventName = %s\n", strEvent.c_str());
    m_hEvent = platform::NamedEvent::create(strEvent, platform::EventReset::manual, false);
    m_bRunning = true;
    try {
        m_hThread = std::thread(&CWatchDog::WatchDogMain, this);
    } catch (const std::system_error&) {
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
            m_hEvent->reset();
            // A shutdown that signalled just before the reset must not wait out a whole period.
            if (m_bRunning) m_hEvent->wait(static_cast<std::uint32_t>(iPeriod) * 1000u);
        } else {
            // Without the event, sleep in whole seconds so a shutdown is noticed within one.
            m_iSecondCounter = 0;
            std::uint32_t dwStart = platform::tick_count();
            while (iPeriod > 0) {
                if (!m_bRunning) {
                    TraceWrite(scope, "CWatchDog::WatchDogMain : break of sleep\n");
                    break;
                }
                const std::uint32_t dwNow = platform::tick_count();
                if (dwNow < dwStart) dwStart = dwNow;
                if (dwNow - dwStart >= static_cast<std::uint32_t>(iPeriod) * 1000u) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                if (++m_iSecondCounter >= iPeriod) break;
            }
        }
        if (!m_bRunning) {
            TraceWrite(scope, "CWatchDog::WatchDogMain : end of watch\n");
            break;
        }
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
        m_bRunning = false;
        Signal();
        TraceWrite(scope, "CWatchDog::Shutdown : wait thread before\n");
        m_hThread.join();
        TraceWrite(scope, "CWatchDog::Shutdown : wait thread after\n");
    } else {
        TraceWrite(scope, "CWatchDog::Shutdown : thread is disable\n");
    }
    m_bRunning = false;
    m_hEvent.reset();
    m_iPeriod = kDefaultPeriod;
    m_iSecondCounter = 0;
    m_iCounter = 0;
    m_pfnEmergency = nullptr;
}

}  // namespace vqr
