#pragma once
// One-page PDF documents for print jobs: a picture placed on a page as a printer's device
// context would place it.
#include <optional>
#include <string>

#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {

struct PageSetup {
    double widthMm = 210.0;  // A4 unless the printer says otherwise
    double heightMm = 297.0;
    int dpi = 360;  // dots per inch of the printer's device context
};

// The PDF bytes of one page of `page` with `image` stretched into `target` (in dots of the page's
// resolution, from its top left corner). nullopt when the document cannot be written (no window
// layer, an empty image).
std::optional<std::string> image_pdf(const Image& image, const PageSetup& page, const Rect& target);

}  // namespace vqr::platform::ui
