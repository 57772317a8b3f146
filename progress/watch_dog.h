#pragma once
// CWatchDog: a supervisor thread that calls an emergency procedure when the activity counter has
// not moved for a whole period. Activity signals the named event "WatchDogPeriodEvent_<name>",
// so status windows of one printer in different processes wake each other's watch threads.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/kernel/named_event.h"

namespace vqr {

class CWatchDog {
public:
    static constexpr int kDefaultPeriod = 180;

    CWatchDog();
    ~CWatchDog();
    CWatchDog(const CWatchDog&) = delete;
    CWatchDog& operator=(const CWatchDog&) = delete;

    // Values of 0 or less keep the period.
    void SetPeriodSecond(int iSeconds);
    int GetPeriodSecond() const { return m_iPeriod.load(); }
    void Reset();
    void IncrementCounter();
    // Starts watching unless a watch thread exists; false when none was started.
    bool Wakeup(std::string_view strName, std::function<void()> pfnEmergency);
    // Stops and joins the watch thread and restores every member's initial value.
    void Shutdown();
    bool IsRunning() const { return m_bRunning.load(); }

    // "WatchDogPeriodEvent_" + name, every backslash turned into a slash.
    static std::string EventName(std::string_view strName);

private:
    void WatchDogMain();
    void Signal();

    std::atomic<bool> m_bRunning{false};
    std::thread m_hThread;
    std::optional<platform::NamedEvent> m_hEvent;
    std::atomic<int> m_iPeriod{kDefaultPeriod};
    std::atomic<int> m_iCounter{0};
    // Without the named event the watch thread sleeps on these, and a shutdown wakes it.
    std::mutex m_csStop;
    std::condition_variable m_cvStop;
    std::function<void()> m_pfnEmergency;
};

}  // namespace vqr
