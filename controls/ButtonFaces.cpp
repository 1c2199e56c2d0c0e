/*
 * Implements the pixel arithmetic behind button faces. The darkening transforms go through
 * mapPixels, which converts a copy to the target format and rewrites each 32-bit pixel in place.
 * buildMaskedFace splits a bitmap face into an AND mask and an OR image, both in premultiplied
 * ARGB. drawMaskedFace then combines them per pixel as (dest AND mask) OR prepared. Both images
 * must come from the same buildMaskedFace call, because drawing reads them at the same offsets.
 */
#include "controls/ButtonFaces.h"

#include <algorithm>

namespace trawlix::controls {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
constexpr QRgb kMaskKeep = 0xFFFFFFFFu;  // AND with all bits set keeps the destination
// AND with zero clears the destination, so the prepared pixel alone decides the result.
constexpr QRgb kMaskCover = 0x00000000u;
constexpr QRgb kSeeThrough = 0x00000000u;  // black with no alpha: OR changes nothing

// Alpha is ignored, so 0xFF112233 and 0x00112233 count as the same colour.
bool sameColor(QRgb a, QRgb b) {
    return (a & 0x00FFFFFFu) == (b & 0x00FFFFFFu);
}

// A copy of face in format with every pixel passed through f; null for a null face.
template <class F>
QImage mapPixels(const QImage& face, QImage::Format format, F f) {
    if (face.isNull()) {
        return {};
    }
    QImage out = face.convertToFormat(format);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            line[x] = f(line[x]);
        }
    }
    return out;
}

}  // namespace

QColor brightenHoverColor(const QColor& color) {
    // For (240, 100, 0) the candidates are 30, 15, 155 and 255, so amount is 15 and the result is
    // (255, 115, 15).
    const int amount = std::min({30, 255 - color.red(), 255 - color.green(), 255 - color.blue()});
    return QColor(color.red() + amount, color.green() + amount, color.blue() + amount);
}

QImage darkerBitmap(const QImage& face, QRgb transparent) {
    // Transparent pixels are kept exactly, so a later buildMaskedFace with the same colour still
    // finds them; others darken, e.g. 200 becomes 150 and 1 becomes 0.
    return mapPixels(face, QImage::Format_RGB32, [transparent](QRgb p) {
        return sameColor(p, transparent)
                   ? p
                   : qRgb(darker75(qRed(p)), darker75(qGreen(p)), darker75(qBlue(p)));
    });
}

QImage darkerIcon(const QImage& face) {
    return mapPixels(face, QImage::Format_ARGB32, [](QRgb p) {
        return qRgba(darker75(qRed(p)), darker75(qGreen(p)), darker75(qBlue(p)), qAlpha(p));
    });
}

MaskedFace buildMaskedFace(const QImage& face, QRgb transparent) {
    if (face.isNull()) {
        return {};
    }
    MaskedFace out;
    // Passing through RGB32 forces alpha to 0xFF, so the premultiplied pixels keep their RGB and
    // only the transparent colour is made see-through.
    out.prepared = face.convertToFormat(QImage::Format_RGB32).convertToFormat(kFormat);
    out.mask = QImage(face.size(), kFormat);
    if (out.prepared.isNull() || out.mask.isNull()) {
        return {};
    }
    for (int y = 0; y < face.height(); ++y) {
        auto* bits = reinterpret_cast<QRgb*>(out.prepared.scanLine(y));
        auto* mask = reinterpret_cast<QRgb*>(out.mask.scanLine(y));
        for (int x = 0; x < face.width(); ++x) {
            if (sameColor(bits[x], transparent)) {
                // With mask all ones and prepared zero, (d & ~0) | 0 leaves d; a covered pixel
                // gives (d & 0) | p = p.
                mask[x] = kMaskKeep;
                bits[x] = kSeeThrough;
            } else {
                mask[x] = kMaskCover;
            }
        }
    }
    return out;
}

void drawMaskedFace(QImage& dest, QPoint at, const MaskedFace& face) {
    // The AND/OR works on raw 32-bit words, so dest must share the face's premultiplied layout.
    if (face.isNull() || dest.format() != kFormat) {
        return;
    }
    // Clipping example: a 10-wide face at x = -5 on an 8-wide dest gives x0 = 0 and x1 = 5, so
    // face columns 5 to 9 are drawn.
    const int x0 = std::max(0, at.x()), y0 = std::max(0, at.y());
    const int x1 = std::min(dest.width(), at.x() + face.prepared.width());
    const int y1 = std::min(dest.height(), at.y() + face.prepared.height());
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<QRgb*>(dest.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(face.mask.constScanLine(y - at.y()));
        const auto* p = reinterpret_cast<const QRgb*>(face.prepared.constScanLine(y - at.y()));
        for (int x = x0; x < x1; ++x) {
            d[x] = (d[x] & m[x - at.x()]) | p[x - at.x()];
        }
    }
}

}  // namespace trawlix::controls
