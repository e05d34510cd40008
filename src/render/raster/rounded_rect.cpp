#include "render/shape_fill.h"

#include "render/raster/blend.h"
#include "render/raster/f4.h"
#include "render/raster/pixels.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamsel {

using namespace raster;

void ShapeFill::fillRoundedRect(const QRectF &rect, double radius, const QColor &color) const {
    if (_recording) {
        _record(RoundedRect{rect, radius, color});
        return;
    }
    if (!_roundedRect(rect, radius, 0, color)) fill(shapes::roundedRect(rect, radius, _scale), color);
}

void ShapeFill::strokeRoundedRect(const QRectF &rect, double radius, double width, const QColor &color) const {
    if (_recording) {
        _record(RoundedOutline{rect, radius, width, color});
        return;
    }
    if (!_roundedRect(rect, radius, width, color)) fill(shapes::roundedOutline(rect, radius, width, _scale), color);
}
bool ShapeFill::_roundedRect(const QRectF &rect, double radius, double width, const QColor &color) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    if (color.alpha() == 0) return true;
    const QRectF r = _p.deviceTransform().mapRect(rect.normalized());
    if (!(std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) && std::isfinite(r.bottom())
          && std::isfinite(radius) && std::isfinite(width)))
        return true;
    // Distances in device pixels from the centre c, half sizes b, corner radius k.
    const double cx = r.center().x(), cy = r.center().y(), bx = r.width() / 2, by = r.height() / 2;
    const double k = std::clamp(radius * s, 0.0, std::min(bx, by));
    const double pen = width * s / 2; // half the pen; 0 fills
    // Coverage of four pixels from the signed distance of their centres to
    // the edge (negative inside), as a box a pixel wide sees a straight edge,
    // or a pen narrower than the pixel.
    const auto coverage = [&](int x, double y) {
        const F4 qx = abs(F4::ramp(float(x + 0.5 - cx))) - float(bx - k);
        const float qy = float(std::abs(y - cy) - (by - k));
        const F4 ox = max(qx, 0), oy = std::max(qy, 0.0f);
        const F4 d = sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0) - float(k);
        return levels(pen > 0 ? min(float(pen + 0.5) - abs(d), float(2 * pen)) : 0.5f - d);
    };
    // Half the width, at height y, of the shape grown by g (shrunk when negative); -1 above or below it.
    const auto halfWidth = [&](double y, double g) {
        const double dy = std::abs(y - cy);
        if (g < -k) return dy <= by + g && bx + g >= 0 ? bx + g : -1.0;
        const double rad = k + g, over = dy - (by - k);
        if (over <= 0) return bx - k + rad;
        return over < rad ? bx - k + std::sqrt(rad * rad - over * over) : -1.0;
    };
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    const double reach = pen + 0.5;
    const int top = std::max(floorInt(cy - by - reach), _clip.top());
    const int bottom = std::min(ceilInt(cy + by + reach), _clip.bottom() + 1);
    // Pixels whose centres lie within x ± w, clipped; empty when w < 0.
    const auto columns = [&](double w) {
        if (w < 0) return std::pair(_clip.right() + 1, _clip.right());
        return std::pair(std::max(ceilInt(cx - w - 0.5), _clip.left()), std::min(floorInt(cx + w - 0.5), _clip.right()));
    };
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        const auto [x0, x1] = columns(halfWidth(yc, reach));
        if (x0 > x1) continue;
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        const auto pixels = [&](int from, int to) {
            for (int x = from; x <= to; x += 4)
                blender.quad(line + x, std::min(to - x + 1, 4), coverage(x, yc), x + 4 <= _width);
        };
        // The middle of the row is one coverage. Where the row runs through
        // the inside, whole for a fill and empty for a pen, that is as far
        // as the shape shrunk by half a pixel (by the pen's reach) goes, round
        // the corners too; where it runs along the straight top or bottom
        // edge, it is the part between the corners.
        const double over = std::abs(yc - cy) - (by - k);
        const double inside = over >= 0 ? (pen > 0 ? std::min(pen + 0.5 - std::abs(over - k), 2 * pen) : 0.5 - (over - k)) : pen > 0 ? 0 : 1;
        const int middle = int(std::clamp(inside, 0.0, 1.0) * 255 + 0.5);
        const bool within = middle == (pen > 0 ? 0 : 255);
        const double flat = over >= 0 ? bx - k : -1;
        const auto [m0, m1] = columns(within ? std::max(halfWidth(yc, pen > 0 ? -reach : -0.5), flat) : flat);
        if (m0 > m1) {
            pixels(x0, x1);
            continue;
        }
        pixels(x0, std::min(m0 - 1, x1));
        if (middle > 0) blender.span(line + m0, m1 - m0 + 1, middle);
        pixels(std::max(m1 + 1, x0), x1);
    }
    return true;
}

} // namespace tamsel
