#include "foundation/cmdline/option_tokenizer.h"

#include <algorithm>
#include <cstddef>

namespace vqr {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Characters that end an option name.
bool IsNameEnd(char16_t c) {
    return IsDigit(c) || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'"' || c == u'/';
}

// Characters that end the count; anything else between the digits is skipped.
bool IsCountEnd(char16_t c) { return c == u'\n' || c == u'"' || c == u'/'; }

}  // namespace

std::vector<CommandOption> TokeniseOptions(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    const std::size_t n = text.size();
    std::vector<CommandOption> options;
    bool bInQuote = false;
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'"') bInQuote = !bInQuote;
        if (c != u'/' || bInQuote) {
            ++i;
            continue;
        }
        const std::size_t nameStart = ++i;
        while (i < n && !IsNameEnd(text[i])) ++i;
        CommandOption option{std::u16string(text.substr(nameStart, i - nameStart)), {}};

        if (i < n && IsDigit(text[i])) {
            // Counted form. A count beyond the end of the text takes what is left, never more.
            std::size_t count = 0;
            for (; i < n && !IsCountEnd(text[i]); ++i) {
                if (IsDigit(text[i])) count = std::min<std::size_t>(count * 10 + (text[i] - u'0'), n);
            }
            if (i < n && text[i] == u'"') {
                const std::size_t valueStart = i + 1;
                const std::size_t length = std::min(count, n - valueStart);
                option.m_strValue = text.substr(valueStart, length);
                // Resume behind the value and its closing quote, outside quotes.
                i = valueStart + length;
                if (i < n && text[i] == u'"') ++i;
            }
            options.push_back(std::move(option));
            continue;
        }

        // Plain or flag form: the value starts at the next double quote unless a "/" (outside
        // quotes), a line end or the end of the text comes first. The scan goes on right behind
        // the name, so the quotes of the value are tracked like any others.
        std::size_t j = i;
        while (j < n && text[j] != u'"' && text[j] != u'/' && text[j] != u'\n') ++j;
        if (j < n && text[j] == u'"') {
            const std::size_t close = text.find(u'"', j + 1);
            option.m_strValue = text.substr(j + 1, close == std::u16string_view::npos ? close : close - j - 1);
        }
        options.push_back(std::move(option));
    }
    return options;
}

}  // namespace vqr
