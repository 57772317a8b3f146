/*
 * Gives tests their root from VQR_ROOT, the compiled-in build and source paths, locale switching
 * that ScopedLocale undoes, polling, and thread figures read from /proc/self/task.
 */
#include "tests/support/test_env.h"

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace vqr::test {

std::filesystem::path test_root() {
    const char* r = std::getenv("VQR_ROOT");
    // Gives an empty path when VQR_ROOT is unset.
    return r ? std::filesystem::path(r) : std::filesystem::path();
}

std::filesystem::path bin_dir() { return VQR_TEST_BIN_DIR; }
std::filesystem::path lib_dir() { return VQR_TEST_LIB_DIR; }
std::filesystem::path source_dir() { return VQR_TEST_SOURCE_DIR; }

namespace {

constexpr const char* kLocaleNames[] = {"LC_ALL", "LC_MESSAGES", "LC_ADDRESS", "LANG"};

}  // namespace

void use_locale(const char* lang) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LC_ADDRESS");
    ::setenv("LANG", lang, 1);
}

ScopedLocale::ScopedLocale(const char* lang) {
    for (const char* name : kLocaleNames) {
        const char* value = std::getenv(name);
        // nullopt records an unset variable, so the destructor unsets it instead of setting it to
        // an empty value.
        saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
    use_locale(lang);
}

ScopedLocale::~ScopedLocale() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        if (saved_[i]) {
            ::setenv(kLocaleNames[i], saved_[i]->c_str(), 1);
        } else {
            ::unsetenv(kLocaleNames[i]);
        }
    }
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // done is called at least once, even with a time-out of 0, and again every 2 ms.
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::set<int> thread_ids() {
    std::set<int> ids;
    std::error_code ec;
    // A failing directory read sets ec and yields an empty set.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.insert(std::atoi(task.path().filename().c_str()));
    return ids;
}

std::set<int> threads_started_since(const std::set<int>& before) {
    std::set<int> started;
    for (const int id : thread_ids())
        if (!before.contains(id)) started.insert(id);
    return started;
}

long long wakeups_of(const std::set<int>& threads) {
    long long total = 0;
    for (const int id : threads) {
        // A thread that has ended has no status file, so it adds nothing.
        std::ifstream status("/proc/self/task/" + std::to_string(id) + "/status");
        for (std::string line; std::getline(status, line);) {
            // 24 is the length of the prefix, and atoll skips the whitespace after it; the
            // nonvoluntary line does not match because rfind only looks at position 0.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atoll(line.c_str() + 24);
        }
    }
    return total;
}

}  // namespace vqr::test
