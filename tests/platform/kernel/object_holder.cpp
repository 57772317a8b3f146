// Test helper: takes one kind of named kernel object, says so by writing a ready file, then
// waits to be killed. Usage: vqr_test_object_holder <kind> <name> <ready-file>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string_view>

#include "platform/core/file.h"
#include "platform/kernel/named_event.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/named_semaphore.h"
#include "platform/kernel/shared_memory.h"

using namespace vqr::platform;

// Returns 2 on a wrong argument count, and 1 if the object could not be taken or the ready file
// could not be written; otherwise it loops on pause for good and ends only when killed.
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string_view kind = argv[1];
    const std::string_view name = argv[2];
    // These optionals live for the whole of main, so every handle and view stays open until the
    // process dies.
    std::optional<NamedMutex> mutex;
    std::optional<NamedSemaphore> semaphore;
    std::optional<NamedEvent> event;
    std::optional<SharedMemory> memory;
    std::optional<SharedView> view;
    bool ok = false;
    if (kind == "mutex-owned") {
        mutex = NamedMutex::create(name, nullptr, true);
        ok = mutex && mutex->owned();
    } else if (kind == "mutex-handle") {
        mutex = NamedMutex::create(name);
        ok = mutex.has_value();
    } else if (kind == "semaphore") {
        semaphore = NamedSemaphore::create(name);
        // Holding the semaphore means taking its count, not just having a handle on it.
        ok = semaphore && semaphore->try_acquire();
    } else if (kind == "event") {
        event = NamedEvent::create(name, EventReset::manual, true);
        ok = event.has_value();
    } else if (kind == "memory") {
        memory = SharedMemory::create(name, 527000);
        if (memory) view = memory->map();
        // Fills the whole segment with 0x5A so the crash test can see the holder's bytes at the
        // last offset.
        if (view) std::memset(view->data(), 0x5A, view->size());
        ok = view.has_value();
    }
    if (!ok || !write_file(argv[3], "ready")) return 1;
    for (;;) ::pause();
}
