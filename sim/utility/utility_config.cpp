/*
 * Reads the simulated utility's per-model settings from an INI file under the root directory and
 * keeps a tab-separated call log beside it. A driver name is first mapped to a model section
 * through [Drivers], and support_answer and run_time_ms read their keys from that section, falling
 * back to 0. log_call appends one line per call, and read_log splits the file back into lines and
 * fields, so each logged call returns as its entry point followed by its arguments.
 */
#include "sim/utility/utility_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/unique_fd.h"
#include "platform/profile/profile.h"

namespace vqr::sim::utility {

namespace fs = std::filesystem;

fs::path config_file() { return platform::root_dir() / "sim" / "utility.ini"; }
fs::path log_file() { return platform::root_dir() / "sim" / "utility.log"; }

// A driver with no [Drivers] entry, or an empty one, uses its own name as the section.
std::string model_of_driver(std::string_view driver) {
    std::string model = platform::profile::read_string(config_file(), "Drivers", driver);
    return model.empty() ? std::string(driver) : model;
}

int support_answer(std::string_view driver, int type) {
    // The key joins the type number to the word, e.g. type 3 reads Support3.
    return platform::profile::read_int(config_file(), model_of_driver(driver), "Support" + std::to_string(type), 0);
}

std::uint32_t run_time_ms(std::string_view driver, std::string_view entry) {
    const int ms = platform::profile::read_int(config_file(), model_of_driver(driver), "Delay" + std::string(entry), 0);
    // Zero and negative values both give 0 ms.
    return ms > 0 ? static_cast<std::uint32_t>(ms) : 0;
}

void log_call(std::string_view entry, const std::vector<std::string>& args) {
    std::string line(entry);
    for (const std::string& a : args) line += '\t' + a;
    line += '\n';
    std::error_code ec;
    // A directory error is held in ec and not thrown; if the directory is still missing, the open
    // below fails and throws.
    fs::create_directories(log_file().parent_path(), ec);
    // One write with O_APPEND, so calls from several threads or processes never interleave.
    const platform::UniqueFd fd(::open(log_file().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || ::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::system_error(errno, std::generic_category(), "cannot write the utility log");
}

std::vector<std::vector<std::string>> read_log() {
    std::vector<std::vector<std::string>> calls;
    const auto text = platform::read_file(log_file());
    // When read_file gives nothing, no calls are returned.
    if (!text) return calls;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::vector<std::string> fields;
        std::size_t from = start;
        for (;;) {
            const std::size_t tab = text->find('\t', from);
            // A tab past this line's newline belongs to a later line, so the rest of this line is
            // its last field; e.g. "A\tx\n" gives {"A", "x"}.
            if (tab == std::string::npos || tab > end) {
                fields.emplace_back(text->substr(from, end - from));
                break;
            }
            fields.emplace_back(text->substr(from, tab - from));
            from = tab + 1;
        }
        calls.push_back(std::move(fields));
        // Stepping past the newline means a final newline adds no empty call.
        start = end + 1;
    }
    return calls;
}

}  // namespace vqr::sim::utility
