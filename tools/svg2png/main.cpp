// svg2png: renders SVG pictures into PNG files of a given size at build time.
//   svg2png WIDTH HEIGHT INPUT.svg OUTPUT.png
// The picture is scaled to fill the size; what the drawing leaves empty stays transparent.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

bool parse_size(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 && value <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc != 5 || !parse_size(argv[1], width) || !parse_size(argv[2], height)) {
        std::fputs("usage: svg2png WIDTH HEIGHT INPUT.svg OUTPUT.png\n", stderr);
        return 2;
    }
    // Fonts need a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[3]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg2png: error: cannot read %s\n", argv[3]);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "svg2png: error: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
