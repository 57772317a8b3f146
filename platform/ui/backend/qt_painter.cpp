#include "platform/ui/backend/qt_painter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPolygon>
#include <QString>

#include <vector>

namespace vqr::platform::ui {

std::optional<Image> Image::decode(std::string_view bytes) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return Image(std::make_shared<const Data>(Data{std::move(image)}));
}

int Image::width() const { return data_->image.width(); }
int Image::height() const { return data_->image.height(); }

struct OffscreenBitmap::Impl {
    QImage image;
    QPainter qpainter;
    std::unique_ptr<backend::QtPainter> painter;
};

OffscreenBitmap::OffscreenBitmap(int width, int height, ColorRef fill) : impl_(std::make_unique<Impl>()) {
    impl_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    impl_->image.fill(backend::to_qcolor(fill));
    impl_->qpainter.begin(&impl_->image);
    impl_->painter = std::make_unique<backend::QtPainter>(impl_->qpainter, impl_->image.rect());
}

OffscreenBitmap::~OffscreenBitmap() = default;

Painter& OffscreenBitmap::painter() { return *impl_->painter; }

Image OffscreenBitmap::finish(ColorRef transparent) {
    if (impl_->qpainter.isActive()) impl_->qpainter.end();
    QImage out = impl_->image;
    if (transparent != CLR_NONE) {
        const QRgb key = backend::to_qcolor(transparent).rgb() & 0xFFFFFF;
        for (int y = 0; y < out.height(); ++y) {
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
    const QFontMetrics metrics(backend::to_qfont(font, QGuiApplication::font()));
    const QRect r = metrics.boundingRect(QRect(), Qt::TextSingleLine, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return Point{r.width(), r.height()};
}

Font default_gui_font() {
    if (QGuiApplication::instance() == nullptr) return {};
    const QFont f = QGuiApplication::font();
    return Font{f.family().toStdString(), f.pointSize(), f.weight(), false};
}

namespace backend {

QColor to_qcolor(ColorRef c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
ColorRef from_qcolor(const QColor& c) {
    return rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()));
}

// A Rect's right and bottom are exclusive; QRect's are inclusive.
QRect to_qrect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
Rect from_qrect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QFont to_qfont(const Font& font, const QFont& base) {
    QFont f = base;
    if (!font.face.empty()) f.setFamily(QString::fromStdString(font.face));
    if (font.points > 0) f.setPointSize(font.points);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    f.setUnderline(font.underline);
    return f;
}

void QtPainter::use_colours(ColorRef fill, ColorRef outline) {
    p_.setPen(outline == CLR_NONE ? QPen(Qt::NoPen) : QPen(to_qcolor(outline)));
    p_.setBrush(fill == CLR_NONE ? QBrush(Qt::NoBrush) : QBrush(to_qcolor(fill)));
}

void QtPainter::fill_rect(const Rect& rect, ColorRef colour) { p_.fillRect(to_qrect(rect), to_qcolor(colour)); }

void QtPainter::frame_rect(const Rect& rect, ColorRef colour) {
    use_colours(CLR_NONE, colour);
    p_.drawRect(to_qrect(rect).adjusted(0, 0, -1, -1));
}

void QtPainter::line(Point from, Point to, ColorRef colour, int width) {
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
    int align = (dt_flags & DT_CENTER) ? Qt::AlignHCenter : (dt_flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (dt_flags & DT_VCENTER) ? Qt::AlignVCenter : (dt_flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if ((dt_flags & DT_WORDBREAK) && !(dt_flags & DT_SINGLELINE)) align |= Qt::TextWordWrap;
    p_.setFont(to_qfont(font, p_.font()));
    p_.setPen(to_qcolor(colour));
    p_.drawText(to_qrect(rect), align, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void QtPainter::image(const Rect& dest, const Image& image) { p_.drawImage(to_qrect(dest), image.data().image); }

void QtPainter::set_clip(const Rect& rect) { p_.setClipRect(to_qrect(rect)); }
void QtPainter::reset_clip() { p_.setClipping(false); }

}  // namespace backend
}  // namespace vqr::platform::ui
