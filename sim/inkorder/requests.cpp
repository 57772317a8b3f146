/*
 * Keeps one request file per process, "<pid>.req" under the root's sim/inkorder folder, with one
 * "name=value" line for each field. record writes a file, requests() reads all of them back oldest
 * first, and recorded_pids lists the pids their names carry.
 */
#include "sim/inkorder/requests.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/file.h"
#include "platform/core/root.h"

namespace vqr::sim::inkorder {

namespace fs = std::filesystem;

namespace {

fs::path folder() { return platform::root_subdir("sim") / "inkorder"; }

}  // namespace

fs::path request_file(std::uint32_t pid) { return folder() / (std::to_string(pid) + ".req"); }

// Fields are written in the map's key order. A value may contain '=', because the reader splits
// each line at the first one.
bool record(std::uint32_t pid, const Request& request) {
    std::string text;
    for (const auto& [name, value] : request) text += name + "=" + value + "\n";
    std::error_code ec;
    fs::create_directories(folder(), ec);
    // Written aside and renamed, so a reader never sees half a request.
    const fs::path file = request_file(pid);
    // The ".part" extension keeps the unfinished file out of both listings, since they only take
    // ".req" files.
    const fs::path partial = fs::path(file).replace_extension(".part");
    if (!platform::write_file(partial, text)) return false;
    // The rename replaces an earlier request file of the same pid. On failure, false is returned
    // and the ".part" file is left behind.
    fs::rename(partial, file, ec);
    return !ec;
}

std::vector<Request> requests() {
    std::vector<std::pair<fs::file_time_type, Request>> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder(), ec)) {
        if (entry.path().extension() != ".req") continue;
        const std::optional<std::string> text = platform::read_file(entry.path());
        if (!text) continue;
        Request request;
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t equals = line.find('=');
            // Lines with no '=' are skipped, and a repeated name keeps its last value. For
            // example, "codes=a=b" stores "a=b" under "codes".
            if (equals != std::string::npos) request[line.substr(0, equals)] = line.substr(equals + 1);
        }
        // When the time cannot be read, it comes back as the earliest possible time, so that
        // request sorts first.
        found.emplace_back(entry.last_write_time(ec), std::move(request));
    }
    // Stable sort, so files with equal times keep the order in which the directory listed them.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Request> result;
    for (auto& [time, request] : found) result.push_back(std::move(request));
    return result;
}

std::vector<std::uint32_t> recorded_pids() {
    std::vector<std::uint32_t> pids;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder(), ec)) {
        if (entry.path().extension() != ".req") continue;
        std::uint32_t pid = 0;
        const std::string stem = entry.path().stem().string();
        const auto [end, err] = std::from_chars(stem.data(), stem.data() + stem.size(), pid);
        if (err == std::errc{} && end == stem.data() + stem.size()) pids.push_back(pid);
    }
    return pids;
}

}  // namespace vqr::sim::inkorder
