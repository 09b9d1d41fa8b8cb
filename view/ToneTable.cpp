#include "view/ToneTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tone {

namespace {

// The default rounding mode rounds to nearest with ties to even; long double
// is the 80-bit extended format on the machines we build for.
std::uint8_t roundedByte(long double value) {
    return static_cast<std::uint8_t>(std::nearbyintl(value));
}

long long roundedInt(long double value) {
    return std::llrintl(value);
}

} // namespace

Table brightnessTable(std::int32_t p) {
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{v} + p, 0, 255));
    return table;
}

Table intensityTable(std::int32_t p) {
    const long double factor = static_cast<long double>(p) / 200.0L;
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[v] = roundedByte(std::min(255.0L, std::max(0.0L, v * factor)));
    return table;
}

Table gammaTable(std::int32_t p) {
    const long double exponent = static_cast<long double>(p) / 200.0L;
    Table table{};
    for (int v = 0; v < 256; ++v) {
        // powl(0, 0) is 1, so p = 0 turns black into white as well; the
        // clamp only guards against a negative position, which the slider
        // never gives.
        const long double value = 255.0L * std::pow(v / 255.0L, exponent);
        table[v] = roundedByte(std::min(255.0L, std::max(0.0L, value)));
    }
    return table;
}

Table tableFor(Mode mode, std::int32_t p) {
    switch (mode) {
    case Mode::Brightness:
        return brightnessTable(p);
    case Mode::Intensity:
        return intensityTable(p);
    case Mode::Gamma:
        return gammaTable(p);
    }
    return brightnessTable(0);
}

gfx::Bitmap adjusted(const gfx::Bitmap& picture, Mode mode, std::int32_t p) {
    gfx::Bitmap preview;
    adjustInto(picture, mode, p, preview);
    return preview;
}

void adjustInto(const gfx::Bitmap& picture, Mode mode, std::int32_t p, gfx::Bitmap& preview) {
    const Table table = tableFor(mode, p);
    gfx::Bitmap source = picture;
    source.setDepth(gfx::PixelDepth::Bits32); // shares the pixels when they are 32-bit already
    const QImage& in = source.image();
    if (preview.image().size() != in.size() || preview.image().format() != QImage::Format_RGB32)
        preview = gfx::Bitmap::fromImage(QImage(in.size(), QImage::Format_RGB32));
    // Read from the picture and write the result in the same pass, rather
    // than copying first and mapping the copy in place.
    QImage& out = preview.image();
    const int width = in.width();
    const uchar* const inFirst = in.constBits();
    uchar* const outFirst = out.bits();
    // The three colours share the table, so a pixel is taken byte by byte;
    // only the fourth byte, wherever the machine keeps it, is copied as it is.
    constexpr int kept = std::endian::native == std::endian::little ? 3 : 0;
    for (int y = 0; y < in.height(); ++y) {
        const uchar* from = inFirst + y * in.bytesPerLine();
        uchar* to = outFirst + y * out.bytesPerLine();
        for (int x = 0; x < 4 * width; x += 4)
            for (int b = 0; b < 4; ++b)
                to[x + b] = b == kept ? from[x + b] : table[from[x + b]];
    }
}

SliderSetting sliderSettingFor(Mode mode) {
    if (mode == Mode::Brightness)
        return {-255, 255, 0};
    return {0, 1000, 185};
}

QString percentLabel(Mode mode, std::int32_t p, const QString& previous) {
    QString text = previous;
    if (mode == Mode::Brightness) {
        if (p < 0)
            text = QString::number(roundedInt(p / 2.55L) + 100) + QLatin1Char('%');
        else if (p > 0)
            text = QStringLiteral("+ ") + QString::number(roundedInt(p / 2.55L)) + QLatin1Char('%');
        if (p == 1)
            text = QStringLiteral("Neutral");
        return text;
    }
    if (p < 190) {
        text = QString::number(roundedInt(p / 1.9L)) + QLatin1Char('%');
        // Between 186 and 187 the label would dip to 98% on the way up to
        // the neutral band; it reads 100% there.
        if (text == QLatin1String("98%"))
            text = QStringLiteral("100%");
    } else if (p > 190) {
        text = QStringLiteral("+ ") + QString::number(roundedInt((p - 191) / 8.09L)) +
               QLatin1Char('%');
    }
    if (text == QLatin1String("+ 0%"))
        text = QStringLiteral("Neutral");
    return text;
}

} // namespace tone
