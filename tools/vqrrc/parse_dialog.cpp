// DIALOG and DIALOGEX statements and their controls.
#include <algorithm>
#include <iterator>

#include "platform/core/text.h"
#include "tools/vqrrc/parser.h"

namespace vqr::tools::vqrrc {

using namespace vqr::platform;

using namespace vqr::platform::res;

// How a control statement is written:
//   Text     keyword "text", id, x, y, cx, cy [, style [, exstyle]]
//   NoText   keyword id, x, y, cx, cy [, style [, exstyle]]
//   Picture  keyword picture, id, x, y [, cx, cy [, style [, exstyle]]]
//   Generic  CONTROL text, id, class, style, x, y, cx, cy [, exstyle]
struct Parser::ControlKind {
    // Picks which fields a control statement has and in what order, as in the table above.
    enum class Form { Text, NoText, Picture, Generic };
    std::string_view keyword;
    std::string_view class_name;
    // Ored onto WS_CHILD | WS_VISIBLE. For CONTROL, whose entry is 0, the source's own style is
    // ored on as well.
    std::uint32_t style;  // on top of WS_CHILD | WS_VISIBLE
    Form form;
};

namespace {

using Form = Parser::ControlKind::Form;

// The shorthands map to the classes and default styles rc gives them.
constexpr Parser::ControlKind kControls[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, Form::Text},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, Form::Text},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, Form::Text},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, Form::Text},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, Form::Text},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, Form::Text},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, Form::Text},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON | WS_TABSTOP, Form::Text},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, Form::Text},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, Form::Text},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, Form::NoText},
    {"ICON", "STATIC", SS_ICON, Form::Picture},
    {"CONTROL", "", 0, Form::Generic},
};

// Window classes CONTROL may name without quotes.
constexpr std::string_view kBareClasses[] = {"BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR"};

// rc's dialog style when the source gives no STYLE.
constexpr std::uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;

}  // namespace

// The four coordinates come first, then STYLE, EXSTYLE, CAPTION and FONT in any order; a repeat
// overwrites the earlier one. The controls follow between BEGIN and END.
void Parser::dialog(std::uint32_t id, const Token& at) {
    DialogTemplate d;
    d.x = coordinate();
    expect_comma();
    d.y = coordinate();
    expect_comma();
    d.cx = coordinate();
    expect_comma();
    d.cy = coordinate();
    bool has_style = false, has_caption = false;
    for (;;) {
        if (accept_word("STYLE")) {
            d.style = style(0);
            has_style = true;
        } else if (accept_word("EXSTYLE")) {
            d.exStyle = style(0);
        } else if (accept_word("CAPTION")) {
            d.caption = text("caption");
            has_caption = true;
        } else if (accept_word("FONT")) {
            // The font size must be 1 to 255, and the face follows a comma.
            d.fontPoints = static_cast<int>(integer("font size", 1, 255));
            expect_comma();
            d.fontFace = text("font face");
        } else {
            break;
        }
    }
    // The default style applies only without STYLE. A caption still adds WS_CAPTION: "STYLE
    // WS_POPUP CAPTION "x"" gives WS_POPUP | WS_CAPTION. A non-empty font face adds DS_SETFONT.
    if (!has_style) d.style = kDefaultDialogStyle;
    if (has_caption) d.style |= WS_CAPTION;
    if (!d.fontFace.empty()) d.style |= DS_SETFONT;

    expect_word("BEGIN");
    while (!accept_word("END")) {
        const Token t = next();
        const ControlKind* kind = nullptr;
        // Keywords match regardless of letter case. Any other word or token ends in the error
        // below.
        if (t.kind == Token::Kind::Word)
            for (const ControlKind& k : kControls)
                if (k.keyword == ascii_upper(t.text)) kind = &k;
        if (!kind) fail(t, "expected a control or END, found %s", describe(t).c_str());
        control(d, *kind);
    }
    add(ResourceType::Dialog, id, encode_dialog(d), at);
}

void Parser::control(DialogTemplate& d, const ControlKind& kind) {
    ControlTemplate c;
    c.className = kind.class_name;
    c.style = WS_CHILD | WS_VISIBLE | kind.style;
    if (kind.form == Form::Text) c.text = text("control text");
    if (kind.form == Form::Picture || kind.form == Form::Generic) c.text = picture_text();
    // NoText has no leading text, so no comma comes before its id.
    if (kind.form != Form::NoText) expect_comma();
    // Control ids may be -1 to 65535.
    c.id = static_cast<int>(integer("control id", -1, 65535));
    if (kind.form == Form::Generic) {
        expect_comma();
        // A bare class from kBareClasses is taken in upper case, so an unquoted "Button" becomes
        // BUTTON. Any other token is read as quoted text.
        const std::string word = peek().kind == Token::Kind::Word ? ascii_upper(peek().text) : std::string();
        if (std::find(std::begin(kBareClasses), std::end(kBareClasses), word) != std::end(kBareClasses)) {
            next();
            c.className = word;
        } else {
            c.className = text("control class");
        }
        expect_comma();
        c.style = style(c.style);
    }
    expect_comma();
    c.x = coordinate();
    expect_comma();
    c.y = coordinate();
    // Only Picture has an optional size: a comma after y means cx and cy follow. Short-circuiting
    // means accept consumes that comma for Picture only, and the other forms require it.
    const bool has_size = kind.form != Form::Picture || accept(Token::Kind::Comma);
    if (kind.form != Form::Picture) expect_comma();
    if (has_size) {
        c.cx = coordinate();
        expect_comma();
        c.cy = coordinate();
    }
    // CONTROL has no style slot after its size, so its next comma leads straight to the extended
    // style. A picture without a size takes neither style.
    if (has_size && kind.form != Form::Generic && accept(Token::Kind::Comma)) c.style = style(c.style);
    if (has_size && accept(Token::Kind::Comma)) c.exStyle = style(0);
    d.controls.push_back(std::move(c));
}

}  // namespace vqr::tools::vqrrc
