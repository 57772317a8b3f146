#pragma once
// What every test may use: its own root directory and the paths of the built programs.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vqr::test {

// The root directory made for the running test (also in $VQR_ROOT).
std::filesystem::path test_root();

// Built program and library paths (build/bin, build/lib) and the source tree.
std::filesystem::path bin_dir();
std::filesystem::path lib_dir();
std::filesystem::path source_dir();

// Every test starts with this user language, English whatever the machine's locale.
inline constexpr const char* kTestLocale = "C.UTF-8";

// Sets the user's language for this process and the programs it starts: LANG, with LC_ALL and
// LC_MESSAGES and LC_ADDRESS unset.
void use_locale(const char* lang);

// use_locale for a scope; the four variables are put back when it ends.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* lang);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::vector<std::optional<std::string>> saved_;
};

// Polls `done` from any thread until true or the time-out.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// The ids of this process's threads, and those of them not in `before`.
std::set<int> thread_ids();
std::set<int> threads_started_since(const std::set<int>& before);

// Voluntary context switches so far, each a sleeping thread woken up, of those of `threads` that
// still run.
long long wakeups_of(const std::set<int>& threads);

}  // namespace vqr::test
