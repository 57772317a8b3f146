// MENU statements: nested POPUP blocks of MENUITEM lines.
#include "platform/core/text.h"
#include "tools/vqrrc/parser.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

using namespace vqr::platform::res;

namespace {

struct MenuOption {
    std::string_view keyword;
    std::uint32_t flag;
};

constexpr MenuOption kMenuOptions[] = {
    {"GRAYED", MF_GRAYED},
    {"CHECKED", MF_CHECKED},
    {"OWNERDRAW", MF_OWNERDRAW},
};

}  // namespace

// Items of one BEGIN ... END block; `depth` counts the block itself (the menu bar is 1).
std::vector<MenuItem> Parser::menu_items(int depth) {
    expect_word("BEGIN");
    std::vector<MenuItem> items;
    while (!accept_word("END")) {
        const Token t = next();
        // A token that is not a word gets an empty keyword, so it reaches the error branch and is
        // reported through describe.
        const std::string keyword = t.kind == Token::Kind::Word ? ascii_upper(t.text) : std::string();
        MenuItem item;
        // "MENUITEM SEPARATOR" takes no text, id or options; only its flags are set.
        if (keyword == "MENUITEM" && accept_word("SEPARATOR")) {
            item.flags = MF_SEPARATOR;
        } else if (keyword == "MENUITEM") {
            item.text = text("menu item text");
            expect_comma();
            item.id = static_cast<int>(integer("menu item id", 0, 65535));
            item.flags = menu_options();
        } else if (keyword == "POPUP") {
            // depth counts the block holding this POPUP, so the check stops before the recursive
            // call would open a block past kMaxMenuDepth.
            if (depth >= kMaxMenuDepth) fail(t, "menus nested more than %d deep", kMaxMenuDepth);
            item.text = text("popup text");
            item.flags = MF_POPUP | menu_options();
            item.children = menu_items(depth + 1);
        } else {
            fail(t, "expected MENUITEM, POPUP or END, found %s", describe(t).c_str());
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Options after an item, separated by commas or blanks as rc allows.
std::uint32_t Parser::menu_options() {
    std::uint32_t flags = 0;
    for (;;) {
        // The comma before an option is optional, but once one is taken an option word must
        // follow, so a trailing "GRAYED," fails while a missing comma just ends the list.
        const bool comma = accept(Token::Kind::Comma);
        const MenuOption* found = nullptr;
        for (const MenuOption& o : kMenuOptions)
            if (peek_word(o.keyword)) found = &o;
        if (!found) {
            if (comma) fail(peek(), "expected GRAYED, CHECKED or OWNERDRAW, found %s", describe(peek()).c_str());
            return flags;
        }
        next();
        // Flags are OR'ed, so repeating an option has no further effect.
        flags |= found->flag;
    }
}

}  // namespace vqr::tools::vqrrc
