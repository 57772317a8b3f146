#pragma once
// Who submits a job: this machine and the user running the process.
#include <string>

namespace vqr::platform::spool::detail {

// "\\" followed by the host name, as jobs name the machine they came from.
std::string machine_name();
// The login name of the effective user; its number when it has no name.
std::string user_name();

}  // namespace vqr::platform::spool::detail
