/*
 * Qt side of the drawing types. Images and offscreen bitmaps wrap a QImage in shared read-only
 * Data. Text sizes, the default font and system colours and metrics come from the running
 * application. QtPainter draws through the QPainter it was given, setting pen, brush and font on
 * each call. Functions that need the application answer empty values or 0 before it exists.
 */
#include "platform/ui/backend/qt_painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <QString>
#include <QStyle>

#include <vector>

namespace vqr::platform::ui {

std::optional<Image> Image::decode(std::string_view bytes) {
    QImage image;
    // loadFromData picks the format from the bytes; unreadable data gives nullopt.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return Image(std::make_shared<const Data>(Data{std::move(image)}));
}

int Image::width() const { return data_->image.width(); }
int Image::height() const { return data_->image.height(); }

// Members are destroyed in reverse order, so the QtPainter goes before the QPainter, and the
// QPainter before the image it paints on.
struct OffscreenBitmap::Impl {
    QImage image;
    QPainter qpainter;
    std::unique_ptr<backend::QtPainter> painter;
};

OffscreenBitmap::OffscreenBitmap(int width, int height, ColorRef fill) : impl_(std::make_unique<Impl>()) {
    // Sizes are raised to at least 1, so a 0 by 0 request gives a 1 by 1 bitmap.
    impl_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    impl_->image.fill(backend::to_qcolor(fill));
    impl_->qpainter.begin(&impl_->image);
    impl_->painter = std::make_unique<backend::QtPainter>(impl_->qpainter, impl_->image.rect());
}

OffscreenBitmap::~OffscreenBitmap() = default;

Painter& OffscreenBitmap::painter() { return *impl_->painter; }

Image OffscreenBitmap::finish(ColorRef transparent) {
    // Ending only an active painter lets finish() be called more than once.
    if (impl_->qpainter.isActive()) impl_->qpainter.end();
    QImage out = impl_->image;
    // Pixels whose RGB equals the key become fully transparent and alpha is ignored, so with the
    // key rgb(0x10, 0x20, 0x30) a pixel 0xFF102030 turns 0.
    if (transparent != CLR_NONE) {
        const QRgb key = backend::to_qcolor(transparent).rgb() & 0xFFFFFF;
        for (int y = 0; y < out.height(); ++y) {
            // Writing through scanLine detaches out from the shared image, so the bitmap's own
            // pixels stay as drawn.
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
            }
        }
    }
    return Image(std::make_shared<const Image::Data>(Image::Data{std::move(out)}));
}

Point text_extent(std::string_view utf8, const Font& font) {
    if (QGuiApplication::instance() == nullptr) return {};
    // Fields the Font leaves unset keep the application font's values.
    const QFontMetrics metrics(backend::to_qfont(font, QGuiApplication::font()));
    const QRect r = metrics.boundingRect(QRect(), Qt::TextSingleLine,
                                         QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return Point{r.width(), r.height()};
}

Font default_gui_font() {
    if (QGuiApplication::instance() == nullptr) return {};
    const QFont f = QGuiApplication::font();
    // Underline is always reported off.
    return Font{f.family().toStdString(), f.pointSize(), f.weight(), false};
}

ColorRef get_sys_color(int index) {
    if (QGuiApplication::instance() == nullptr) return 0;
    const QPalette palette = QGuiApplication::palette();
    // Only these four indices are mapped; any other gives 0.
    switch (index) {
    case COLOR_MENU:
        return backend::from_qcolor(palette.color(QPalette::Base));
    case COLOR_MENUTEXT:
        return backend::from_qcolor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT:
        return backend::from_qcolor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return backend::from_qcolor(palette.color(QPalette::HighlightedText));
    default:
        return 0;
    }
}

int get_system_metrics(int index) {
    // A QGuiApplication is not enough here, because QStyle needs a QApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    const QStyle* style = QApplication::style();
    switch (index) {
    case SM_CYMENU:
        // A menu bar line: the font's height and the bar's margins.
        return QFontMetrics(QApplication::font()).height() + 2 * style->pixelMetric(QStyle::PM_MenuBarVMargin) +
               2 * style->pixelMetric(QStyle::PM_MenuBarItemSpacing) + 6;
    case SM_CXMENUCHECK:
        return style->pixelMetric(QStyle::PM_IndicatorWidth);
    default:
        return 0;
    }
}

Image small_shield_icon(int size) {
    size = std::max(size, 1);
    QImage image;
    // The style's own shield is used when it has one; otherwise, or without a QApplication, one is
    // drawn.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_VistaShield);
        if (!icon.isNull()) image = icon.pixmap(size, size).toImage();
    }
    if (image.isNull()) {
        // Desktops without a shield of their own: a blue and yellow shield.
        image = QImage(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        QPainterPath shield;
        // Points are fractions of the size, so at 16 pixels the tip is at (8, 0.64) and the bottom
        // at (8, 15.52).
        shield.moveTo(s * 0.5, s * 0.04);
        shield.lineTo(s * 0.92, s * 0.2);
        shield.cubicTo(s * 0.92, s * 0.62, s * 0.72, s * 0.84, s * 0.5, s * 0.97);
        shield.cubicTo(s * 0.28, s * 0.84, s * 0.08, s * 0.62, s * 0.08, s * 0.2);
        shield.closeSubpath();
        p.fillPath(shield, QColor(0x2f, 0x6f, 0xd0));
        // Clipped to the shield, the top-right and bottom-left quarters are painted over in
        // yellow.
        p.setClipPath(shield);
        p.fillRect(QRectF(s * 0.5, 0, s * 0.5, s * 0.5), QColor(0xf4, 0xc4, 0x30));
        p.fillRect(QRectF(0, s * 0.5, s * 0.5, s * 0.5), QColor(0xf4, 0xc4, 0x30));
    }
    return Image(std::make_shared<const Image::Data>(Image::Data{std::move(image)}));
}

namespace backend {

// The QColor is always opaque.
QColor to_qcolor(ColorRef c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
ColorRef from_qcolor(const QColor& c) {
    return rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

// A Rect's right and bottom are exclusive; QRect's are inclusive.
QRect to_qrect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
// Right and bottom come back exclusive: QRect(10, 20, 30, 40) gives Rect{10, 20, 40, 60}.
Rect from_qrect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QFont to_qfont(const Font& font, const QFont& base) {
    QFont f = base;
    // An empty face or a non-positive size keeps the base's value; the weight is always clamped to
    // 100..900, so 0 becomes 100, and underline always overrides the base.
    if (!font.face.empty()) f.setFamily(QString::fromStdString(font.face));
    if (font.points > 0) f.setPointSize(font.points);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    f.setUnderline(font.underline);
    return f;
}

void QtPainter::use_colours(ColorRef fill, ColorRef outline) {
    // CLR_NONE turns the pen or brush off rather than drawing in some colour.
    p_.setPen(outline == CLR_NONE ? QPen(Qt::NoPen) : QPen(to_qcolor(outline)));
    p_.setBrush(fill == CLR_NONE ? QBrush(Qt::NoBrush) : QBrush(to_qcolor(fill)));
}

void QtPainter::fill_rect(const Rect& rect, ColorRef colour) { p_.fillRect(to_qrect(rect), to_qcolor(colour)); }

void QtPainter::frame_rect(const Rect& rect, ColorRef colour) {
    use_colours(CLR_NONE, colour);
    // With a one-pixel pen, QPainter's drawRect covers one pixel past the right and bottom, so
    // shrinking by one keeps the frame of Rect{0, 0, 10, 10} on pixels 0 to 9.
    p_.drawRect(to_qrect(rect).adjusted(0, 0, -1, -1));
}

void QtPainter::line(Point from, Point to, ColorRef colour, int width) {
    // Widths below 1 are drawn as 1; the pen stays set for later calls.
    p_.setPen(QPen(to_qcolor(colour), std::max(width, 1)));
    p_.drawLine(from.x, from.y, to.x, to.y);
}

void QtPainter::polygon(std::span<const Point> points, ColorRef fill, ColorRef outline) {
    QPolygon poly;
    for (const Point& pt : points) poly << QPoint(pt.x, pt.y);
    use_colours(fill, outline);
    p_.drawPolygon(poly);
}

void QtPainter::ellipse(const Rect& rect, ColorRef fill, ColorRef outline) {
    use_colours(fill, outline);
    p_.drawEllipse(to_qrect(rect));
}

void QtPainter::pie(const Rect& rect, double start_degrees, double span_degrees, ColorRef fill, ColorRef outline) {
    use_colours(fill, outline);
    // Qt measures angles in sixteenths of a degree.
    p_.drawPie(to_qrect(rect), static_cast<int>(start_degrees * 16), static_cast<int>(span_degrees * 16));
}

void QtPainter::text(const Rect& rect, std::string_view utf8, const Font& font, ColorRef colour, Uint dt_flags) {
    // Centre wins over right and vertical centre over bottom; word wrap applies only without
    // DT_SINGLELINE.
    int align = (dt_flags & DT_CENTER) ? Qt::AlignHCenter : (dt_flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (dt_flags & DT_VCENTER) ? Qt::AlignVCenter : (dt_flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if ((dt_flags & DT_WORDBREAK) && !(dt_flags & DT_SINGLELINE)) align |= Qt::TextWordWrap;
    // The font is built on the painter's current font, so unset Font fields keep its values.
    p_.setFont(to_qfont(font, p_.font()));
    p_.setPen(to_qcolor(colour));
    p_.drawText(to_qrect(rect), align, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// The image is scaled to fill dest.
void QtPainter::image(const Rect& dest, const Image& image) { p_.drawImage(to_qrect(dest), image.data().image); }

void QtPainter::set_clip(const Rect& rect) { p_.setClipRect(to_qrect(rect)); }
// Clipping is switched off; the next set_clip replaces the region.
void QtPainter::reset_clip() { p_.setClipping(false); }

}  // namespace backend
}  // namespace vqr::platform::ui
