#include "sim/inkshop/inkshop_log.h"

#include <fstream>

#include "platform/core/root.h"
#include "platform/logfile/logfile.h"

namespace vqr::sim::inkshop {

std::filesystem::path log_file() { return platform::root_dir() / "sim" / "inkshop.log"; }

void log_closed_printer(std::string_view printer) {
    std::error_code ec;
    std::filesystem::create_directories(log_file().parent_path(), ec);
    platform::logfile::append(log_file(), std::string(printer) + '\n');
}

// An absent log file yields an empty list, since the stream fails to open and getline then reads
// nothing.
std::vector<std::string> closed_printers() {
    std::vector<std::string> printers;
    std::ifstream in(log_file());
    for (std::string line; std::getline(in, line);) printers.push_back(line);
    return printers;
}

}  // namespace vqr::sim::inkshop
