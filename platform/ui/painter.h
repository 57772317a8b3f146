#pragma once
// Drawing for windows our code paints itself (registered classes, owner-drawn buttons): a
// painter passed with WM_PAINT (in wParam) or inside DrawItem (WM_DRAWITEM), and decoded images.
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

// No colour: an outline or fill that is not drawn.
constexpr ColorRef CLR_NONE = 0xFFFFFFFFu;

// Text placement flags (Windows' DrawText values).
enum : Uint {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
};

// A decoded picture, cheap to copy.
class Image {
public:
    struct Data;
    // nullopt when the bytes are not a picture Qt can decode (PNG, BMP, ICO, ...).
    static std::optional<Image> decode(std::string_view bytes);
    int width() const;
    int height() const;
    const Data& data() const { return *data_; }

private:
    friend class OffscreenBitmap;
    friend Image small_shield_icon(int size);
    explicit Image(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

class Painter {
public:
    virtual ~Painter() = default;
    // The area being painted, in the window's coordinates.
    virtual Rect bounds() const = 0;
    virtual void fill_rect(const Rect& rect, ColorRef colour) = 0;
    virtual void frame_rect(const Rect& rect, ColorRef colour) = 0;
    virtual void line(Point from, Point to, ColorRef colour, int width) = 0;
    virtual void polygon(std::span<const Point> points, ColorRef fill, ColorRef outline) = 0;
    virtual void ellipse(const Rect& rect, ColorRef fill, ColorRef outline) = 0;
    // A pie slice of the ellipse in `rect`; angles in degrees, counter-clockwise from 3 o'clock.
    virtual void pie(const Rect& rect, double start_degrees, double span_degrees, ColorRef fill, ColorRef outline) = 0;
    virtual void text(const Rect& rect, std::string_view utf8, const Font& font, ColorRef colour, Uint dt_flags) = 0;
    virtual void image(const Rect& dest, const Image& image) = 0;
    virtual void set_clip(const Rect& rect) = 0;
    virtual void reset_clip() = 0;
};

// A picture of a fixed size to paint into away from the screen, started filled with one colour.
// Needs a running window layer (paint it while handling WM_PAINT).
class OffscreenBitmap {
public:
    OffscreenBitmap(int width, int height, ColorRef fill);
    ~OffscreenBitmap();
    OffscreenBitmap(const OffscreenBitmap&) = delete;
    OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;

    Painter& painter();
    // Ends painting; the picture, with the pixels of `transparent` see-through (CLR_NONE: opaque).
    Image finish(ColorRef transparent);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// lParam of WM_DRAWITEM: wParam is the control id for a button, 0 for a menu item.
struct DrawItem {
    Uint ctlType = ODT_BUTTON;
    int ctlId = 0;
    Uint itemState = 0;  // ODS_ flags
    Hwnd hwndItem = 0;
    Painter* painter = nullptr;
    Rect rcItem;
    Uint itemId = 0;  // the command of a menu item
};

// Size in pixels of one line of text in the font, as drawn by Painter::text.
Point text_extent(std::string_view utf8, const Font& font);

// The desktop's default font for windows (Windows' stock DEFAULT_GUI_FONT); empty face before the
// window layer runs.
Font default_gui_font();

// Colours of the desktop's theme by Windows' index (GetSysColor); black before the window layer runs.
enum : int { COLOR_MENU = 4, COLOR_MENUTEXT = 7, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14 };
ColorRef get_sys_color(int index);

// Sizes of the desktop's theme by Windows' index (GetSystemMetrics), in pixels; 0 for another index.
enum : int { SM_CYMENU = 15, SM_CXMENUCHECK = 71 };
int get_system_metrics(int index);

// The small shield that marks a choice needing administrator rights, `size` pixels square.
Image small_shield_icon(int size);

}  // namespace vqr::platform::ui
