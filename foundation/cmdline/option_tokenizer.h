#pragma once
// The tokeniser of program command lines and option files. An option is "/", a name, an optional
// decimal count and an optional value in double quotes:
//   plain   /P "name"        the value runs from the next double quote to the one after it
//   counted /P12 "name"      the value is exactly that many UTF-16 units after the next quote
//   flag    /R               no value
// A "/" inside double quotes does not start an option, and the characters of a counted value are
// never scanned for options.
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

struct CommandOption {
    std::u16string m_strName;   // as written; compare ignoring case
    std::u16string m_strValue;  // empty for a flag
};

// The options of `text` in order of appearance; the text ends at its first NUL.
std::vector<CommandOption> TokeniseOptions(std::u16string_view text);

}  // namespace vqr
