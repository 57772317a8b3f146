#pragma once
// The painter over QPainter, and the Qt side of our value types.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/ui/painter.h"

namespace vqr::platform::ui {

struct Image::Data {
    QImage image;
};

namespace backend {

QColor to_qcolor(ColorRef c);
ColorRef from_qcolor(const QColor& c);
QRect to_qrect(const Rect& r);
Rect from_qrect(const QRect& r);
QFont to_qfont(const Font& font, const QFont& base);

class QtPainter : public Painter {
public:
    QtPainter(QPainter& p, const QRect& bounds) : p_(p), bounds_(bounds) {}
    Rect bounds() const override { return from_qrect(bounds_); }
    void fill_rect(const Rect& rect, ColorRef colour) override;
    void frame_rect(const Rect& rect, ColorRef colour) override;
    void line(Point from, Point to, ColorRef colour, int width) override;
    void polygon(std::span<const Point> points, ColorRef fill, ColorRef outline) override;
    void ellipse(const Rect& rect, ColorRef fill, ColorRef outline) override;
    void pie(const Rect& rect, double start_degrees, double span_degrees, ColorRef fill, ColorRef outline) override;
    void text(const Rect& rect, std::string_view utf8, const Font& font, ColorRef colour, Uint dt_flags) override;
    void image(const Rect& dest, const Image& image) override;
    void set_clip(const Rect& rect) override;
    void reset_clip() override;

private:
    // Sets pen and brush for a shape; no pen or brush for CLR_NONE.
    void use_colours(ColorRef fill, ColorRef outline);

    QPainter& p_;
    QRect bounds_;
};

}  // namespace backend
}  // namespace vqr::platform::ui
