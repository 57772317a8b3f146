/*
 * Maps POSIX locale names to packed language identifiers and territory codes, and reads the user's
 * own from the environment. Each name is cut at the first '.' or '@' and then split at the first
 * '_' or '-' into a lowercased language and an uppercased territory. The language identifier comes
 * from the first matching row of a fixed table; the territory is returned as it stands.
 */
#include "platform/core/user_language.h"

#include <cstdlib>
#include <string>

#include "platform/core/text.h"

namespace vqr::platform {

namespace {

// Language and territory of a locale name; an empty territory is the language's default row.
// Searched in order, first match wins; the row with a null language ends the table.
struct LocaleLang {
    const char* language;
    const char* territory;
    std::uint16_t primary;
    std::uint16_t sub;
};
// Rows with a territory come before their language's empty-territory row, because that row matches
// any territory and would otherwise shadow them.
const LocaleLang kLocaleLangs[] = {
    {"en", "GB", 0x09, 0x02}, {"en", "AU", 0x09, 0x03}, {"en", "CA", 0x09, 0x04}, {"en", "", 0x09, 0x01},
    {"ja", "", 0x11, 0x01},   {"de", "CH", 0x07, 0x02}, {"de", "AT", 0x07, 0x03}, {"de", "", 0x07, 0x01},
    {"fr", "BE", 0x0C, 0x02}, {"fr", "CA", 0x0C, 0x03}, {"fr", "CH", 0x0C, 0x04}, {"fr", "", 0x0C, 0x01},
    {"it", "CH", 0x10, 0x02}, {"it", "", 0x10, 0x01},   {"es", "MX", 0x0A, 0x02}, {"es", "", 0x0A, 0x03},
    {"pt", "PT", 0x16, 0x02}, {"pt", "", 0x16, 0x01},   {"nl", "BE", 0x13, 0x02}, {"nl", "", 0x13, 0x01},
    {"zh", "CN", 0x04, 0x02}, {"zh", "SG", 0x04, 0x04}, {"zh", "HK", 0x04, 0x03}, {"zh", "", 0x04, 0x01},
    {"ko", "", 0x12, 0x01},   {"ru", "", 0x19, 0x01},   {"pl", "", 0x15, 0x01},   {"cs", "", 0x05, 0x01},
    {"hu", "", 0x0E, 0x01},   {"sv", "FI", 0x1D, 0x02}, {"sv", "", 0x1D, 0x01},   {"da", "", 0x06, 0x01},
    {"fi", "", 0x0B, 0x01},   {"nb", "", 0x14, 0x01},   {"no", "", 0x14, 0x01},   {"el", "", 0x08, 0x01},
    {"tr", "", 0x1F, 0x01},   {"he", "", 0x0D, 0x01},   {"iw", "", 0x0D, 0x01},   {nullptr, nullptr, 0, 0},
};

}  // namespace

std::uint16_t lang_id_from_locale(std::string_view locale) {
    // "language[_territory][.codeset][@modifier]"
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t sep = locale.find_first_of("_-");
    const std::string language = ascii_lower(locale.substr(0, sep));
    const std::string territory = sep == std::string_view::npos ? std::string() : ascii_upper(locale.substr(sep + 1));
    // Example: "fr_CA.UTF-8" gives "fr" and "CA"; the fr/BE row fails, fr/CA matches and yields
    // (0x03 << 10) | 0x0C = 0x0C0C, while "de_LU" reaches the de default row and gives 0x0407.
    for (const LocaleLang* p = kLocaleLangs; p->language != nullptr; ++p) {
        if (language == p->language && (*p->territory == '\0' || territory == p->territory))
            return make_lang_id(p->primary, p->sub);
    }
    // Names such as "C" or "POSIX" lowercase to a language no row has, so they end here.
    return kLangIdEnglishUs;
}

std::uint16_t user_default_lang_id() {
    // The first of these that is set and not empty decides, as it does for a program's messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return lang_id_from_locale(value);
    }
    return kLangIdEnglishUs;
}

std::string territory_from_locale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t sep = locale.find_first_of("_-");
    if (sep == std::string_view::npos) return {};
    return ascii_upper(locale.substr(sep + 1));
}

std::string user_territory() {
    // LC_ADDRESS takes the place of LC_MESSAGES here, so the territory and the language can come
    // from different variables.
    for (const char* name : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return territory_from_locale(value);
    }
    return {};
}

}  // namespace vqr::platform
