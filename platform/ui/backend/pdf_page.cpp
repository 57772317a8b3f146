/*
 * Renders one image into a single-page PDF held in memory, sized from the setup in millimetres
 * with no margins. It answers the bytes, or nullopt when there is no Qt application, no image, a
 * non-positive dpi or nothing was written.
 */
#include "platform/ui/pdf_page.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/ui/backend/qt_painter.h"

namespace vqr::platform::ui {

std::optional<std::string> image_pdf(const Image& image, const PageSetup& page, const Rect& target) {
    if (QGuiApplication::instance() == nullptr || image.data().image.isNull() || page.dpi <= 0) return std::nullopt;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(page.dpi);
        writer.setPageSize(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter));
        // The device context's origin is the paper's corner: no margins.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        // The target is in device pixels at page.dpi, so at 300 dpi a 210 mm wide page spans about
        // 2480 of them.
        painter.drawImage(backend::to_qrect(target), image.data().image);
        painter.end();
    }
    const QByteArray bytes = buffer.data();
    if (bytes.isEmpty()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vqr::platform::ui
