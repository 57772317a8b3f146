#pragma once
// Configuration and call log of the utility module stand-in, both under the root directory:
//
//   <root>/sim/utility.ini   one section per model, named by the model ID, holding
//                              Support<type>=<answer>   what UtIsSupportTypeW answers (default 0)
//                              Delay<entry point>=<ms>  how long that entry point "runs" (default 0)
//                            and a section [Drivers] mapping each driver name to its model ID.
//   <root>/sim/utility.log   one line per call: the entry point and its arguments, separated by
//                            tabs, UTF-8, in call order.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::sim::utility {

std::filesystem::path config_file();
std::filesystem::path log_file();

// The model section of a driver: the [Drivers] entry, else the driver name itself.
std::string model_of_driver(std::string_view driver);

// What UtIsSupportTypeW answers for the driver's model and the type.
int support_answer(std::string_view driver, int type);

// The configured run time of an entry point for the driver's model, in milliseconds.
std::uint32_t run_time_ms(std::string_view driver, std::string_view entry);

// Appends one call to the log.
void log_call(std::string_view entry, const std::vector<std::string>& args);

// The logged calls, each as its fields (entry point first).
std::vector<std::vector<std::string>> read_log();

}  // namespace vqr::sim::utility
