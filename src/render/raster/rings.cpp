#include "render/shape_fill.h"

#include "render/raster/blend.h"
#include "render/raster/f4.h"
#include "render/raster/pixels.h"
#include "render/raster/rings.h"
#include "render/raster/store.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamsel {

namespace raster {

RingZones::RingZones(std::vector<RingInk> rings, quint32 bits) : inks(std::move(rings)), opaqueBits(bits) {
    // Coverage runs from none to whole between these distances, and back.
    std::vector<double> radii{0};
    for (const RingInk &ink : inks) {
        radii.push_back(std::max(ink.R - ink.reach, 0.0));
        radii.push_back(ink.R + ink.reach);
        if (ink.half > 0.5) {
            radii.push_back(ink.R - (ink.half - 0.5));
            radii.push_back(ink.R + (ink.half - 0.5));
        }
    }
    std::sort(radii.begin(), radii.end());
    radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
    std::vector<RingZone> parts(radii.size() - 1);
    std::vector<Mix> mixes(parts.size());
    for (size_t z = 0; z < parts.size(); ++z) parts[z].inner = radii[z], parts[z].outer = radii[z + 1];
    // Each ring in turn, over the zones it reaches.
    for (size_t k = 0; k < inks.size(); ++k) {
        const RingInk &ink = inks[k];
        const double nearest = ink.half > 0 ? std::max(ink.R - ink.reach, 0.0) : 0; // a disc reaches the centre
        const auto from = std::upper_bound(radii.begin(), radii.end(), nearest) - radii.begin() - 1;
        for (size_t z = size_t(std::max<qsizetype>(from, 0)); z < parts.size() && radii[z] < ink.R + ink.reach; ++z) {
            const double mid = (radii[z] + radii[z + 1]) / 2;
            if (!ink.reaches(mid)) continue;
            RingZone &zone = parts[z];
            const bool whole = ink.whole(mid);
            zone.solid = zone.solid && whole;
            zone.parts.append(qsizetype(k));
            if (!whole) continue;
            if (qAlpha(ink.color) == 255) zone.opaque.append(qsizetype(k));
            mixes[z].over(ink.color, 1);
        }
    }
    for (size_t z = 0; z < parts.size(); ++z) {
        RingZone &zone = parts[z];
        zone.color = mixes[z].argb();
        if (zone.solid || zones.empty() || zones.back().solid) {
            zones.push_back(std::move(zone));
            continue;
        }
        RingZone &last = zones.back();
        last.outer = zone.outer;
        for (const qsizetype k : zone.parts)
            if (!last.parts.contains(k)) last.parts.append(k);
        std::sort(last.parts.begin(), last.parts.end());
        last.opaque.erase(std::remove_if(last.opaque.begin(), last.opaque.end(),
                                         [&](qsizetype k) { return !zone.opaque.contains(k); }),
                          last.opaque.end());
    }
    for (const RingZone &zone : zones) {
        outer2.push_back(zone.outer * zone.outer);
        outer.push_back(float(zone.outer));
    }
    outer.resize(outer.size() + 3);
    for (RingZone &zone : zones) {
        if (zone.solid || zone.opaque.isEmpty() || (zone.outer - zone.inner) * steps > 4096) continue;
        // What lies under the last opaque ring does not show.
        zone.parts.erase(zone.parts.begin(), std::find(zone.parts.begin(), zone.parts.end(), zone.opaque.last()));
        zone.lookup.resize(size_t(std::ceil((zone.outer - zone.inner) * steps)) + 1);
        for (size_t i = 0; i < zone.lookup.size(); ++i) {
            const F4 rho = float(zone.inner + (double(i) + 0.5) / steps);
            Mix mix;
            for (const qsizetype k : zone.parts) mix.over(inks[size_t(k)].color, inks[size_t(k)].coverage(rho).first());
            zone.lookup[i] = mix.argb() | opaqueBits;
        }
    }
}

// Where a pass over the rings writes straight into an image's rows, as
// PixelRuns would record it.
struct RowWriter {
    uchar *bits;
    qsizetype stride;
    quint32 opaqueBits;
    int width;
    int top, bottom; // the rows to write
    quint32 *line = nullptr;

    void startRow(int y) { line = reinterpret_cast<quint32 *>(bits + y * stride); }
    void span(int x, int n, quint32 color) const { Blender{color, opaqueBits}.span(line + x, n, 255); }
    void quad(int x, int n, quint32 color, quint32 levels) const {
        Blender{color, opaqueBits}.quad(line + x, n, levels, x + 4 <= width);
    }
    quint32 *set(int x, int) const { return line + x; }
};

} // namespace raster

using namespace raster;

void ShapeFill::fillRings(QPointF c, const QList<Ring> &rings) const {
    if (_recording) {
        _record(Rings{c, rings});
        return;
    }
    if (_rings(c, rings)) return;
    for (const Ring &r : rings) {
        if (r.inner <= 0) fill(shapes::disc(c, r.outer, _scale), r.color);
        else fill(shapes::arcBand(c, (r.inner + r.outer) / 2, 0, 360, r.outer - r.inner, false, _scale), r.color);
    }
}

bool ShapeFill::_rings(QPointF center, const QList<Ring> &rings) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    const QPointF c = _p.deviceTransform().map(center);
    if (!finite(c)) return true;
    std::vector<RingInk> inks;
    inks.reserve(size_t(rings.size()));
    for (const Ring &r : rings) {
        const double inner = std::max(r.inner, 0.0) * s, outer = r.outer * s;
        if (r.color.alpha() == 0 || !(outer > inner) || !std::isfinite(outer)) continue;
        // Circles too large to step through keep the polygons.
        if (outer > 1e5) return false;
        inks.push_back(RingInk::of(inner, outer, Blender::of(r.color, _p.opacity(), 0).color));
    }
    if (inks.empty()) return true;
    // The zones depend on the rings alone: a painting thread keeps the last
    // ones for the next paint, which mostly has the same dial.
    RingZones &kept = _store.zones;
    if (kept.inks != inks || kept.opaqueBits != _opaqueBits) kept = RingZones(std::move(inks), _opaqueBits);
    const std::vector<RingInk> &ink = kept.inks;
    const std::vector<RingZone> &zones = kept.zones;
    const double outermost = zones.back().outer;
    const int high = floorInt(c.y() - outermost), low = ceilInt(c.y() + outermost);
    const int top = std::max(high, _clip.top()), bottom = std::min(low, _clip.bottom() + 1);
    if (top >= bottom) return true;
    // A zone's pixels on a row: on the left (or through the middle), and on the right.
    struct Stretch {
        const RingZone *zone;
        int first, last, rightFirst, rightLast;
    };
    // The pass over the rows for the columns from left to right.
    const auto record = [&](auto &out, int left, int right) {
        QVarLengthArray<Stretch, 256> stretches;
        std::vector<float> outsides;
        for (int y = out.top; y < out.bottom; ++y) {
            out.startRow(y);
            const double dy = y + 0.5 - c.y();
            const float fdy = float(dy);
            const auto paint = [&](const RingZone &zone, int first, int last) {
                first = std::max(first, left);
                last = std::min(last, right);
                if (first > last) return;
                if (zone.solid) {
                    if (qAlpha(zone.color)) out.span(first, last - first + 1, zone.color);
                    return;
                }
                const float cx = float(c.x() - 0.5), inner = float(zone.inner);
                if (!zone.lookup.empty()) {
                    const float most = float(zone.lookup.size() - 1);
                    quint32 *pixels = out.set(first, last - first + 1);
                    for (int x = first; x <= last; x += 4) {
                        const F4 px = F4::ramp(float(x) - cx);
                        const F4 at = min(max((sqrt(px * px + fdy * fdy) - inner) * float(RingZones::steps), 0.0f), most);
                        int at4[4];
                        at.truncated(at4);
                        const int n = std::min(last - x + 1, 4);
                        for (int i = 0; i < n; ++i) pixels[x - first + i] = zone.lookup[size_t(at4[i])];
                    }
                    return;
                }
                for (int x = first; x <= last; x += 4) {
                    const F4 px = F4::ramp(float(x) - cx);
                    const F4 rho = sqrt(px * px + fdy * fdy);
                    for (const qsizetype k : zone.parts)
                        if (const quint32 l = levels(ink[size_t(k)].coverage(rho)))
                            out.quad(x, std::min(last - x + 1, 4), ink[size_t(k)].color, l);
                }
            };
            // Zones from the one holding the row's nearest point outwards: one
            // stretch through the middle, then one either side. They are painted
            // from left to right, the way memory runs.
            // The zones that reach the row and the clip: up to the first that
            // runs past both its sides.
            const double dy2 = dy * dy, wide = std::max(c.x() - left, right + 1 - c.x()) + 1;
            const auto z0 = size_t(std::upper_bound(kept.outer2.begin(), kept.outer2.end(), dy2) - kept.outer2.begin());
            const auto z1 = std::min(
                size_t(std::upper_bound(kept.outer2.begin(), kept.outer2.end(), dy2 + wide * wide) - kept.outer2.begin()) + 1,
                zones.size());
            // Half the row's stretch within each zone's outer radius, four at a time.
            outsides.resize(z1 - z0 + 3);
            const float ady = float(std::abs(dy));
            for (size_t z = z0; z < z1; z += 4) {
                const F4 r = F4::load(&kept.outer[z]);
                sqrt(max((r - ady) * (r + ady), 0.0f)).store(&outsides[z - z0]);
            }
            // Pixels whose centres lie at distances from a zone's inner radius up
            // to its outer one; inside them, those of the zone before.
            stretches.clear();
            for (int z = int(z0), innerFirst = 0, innerLast = -1; z < int(z1); ++z) {
                const double outside = outsides[size_t(z) - z0];
                const int first = floorInt(c.x() - outside - 0.5) + 1, last = ceilInt(c.x() + outside - 0.5) - 1;
                if (z == int(z0)) stretches.append({&zones[size_t(z)], first, last, 0, -1});
                else stretches.append({&zones[size_t(z)], first, innerFirst - 1, innerLast + 1, last});
                if (first < left && last > right) break;
                innerFirst = first;
                innerLast = last;
            }
            for (qsizetype i = stretches.size() - 1; i >= 0; --i) paint(*stretches[i].zone, stretches[i].first, stretches[i].last);
            for (const Stretch &t : stretches) paint(*t.zone, t.rightFirst, t.rightLast);
        }
    };
    WrittenRings &written = _store.rings;
    if (written.inks != ink || written.opaqueBits != _opaqueBits || written.c != c) {
        // A dial that moved or zoomed is written straight into the rows; it
        // is recorded when it is painted again where it is.
        written.inks = ink;
        written.opaqueBits = _opaqueBits;
        written.c = c;
        written.runs.reset(0, 0);
        RowWriter direct{_bits, _stride, _opaqueBits, _width, top, bottom};
        record(direct, _clip.left(), _clip.right());
        return true;
    }
    // Painted again where it is: kept whole, every row and column of the
    // image, for the other strips and the parts of frames painted over the
    // last one, which each show a piece of it.
    if (top < written.runs.top || bottom > written.runs.bottom) {
        written.runs.reset(std::max(high, 0), std::min(low, _height));
        record(written.runs, 0, _width - 1);
        written.runs.startRow(written.runs.bottom);
    }
    const PixelRuns &runs = written.runs;
    const int left = _clip.left(), right = _clip.right();
    for (int y = top; y < bottom; ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        for (qsizetype k = runs.rows[size_t(y - runs.top)], end = runs.rows[size_t(y - runs.top + 1)]; k < end; ++k) {
            const PixelRuns::Op &op = runs.ops[size_t(k)];
            // The part of it within the clip's columns.
            const int x = std::max(op.x, left), n = std::min(op.x + op.n - 1, right) - x + 1;
            if (n <= 0) continue;
            switch (op.kind) {
            case PixelRuns::Kind::span: Blender{op.color, _opaqueBits}.span(line + x, n, 255); break;
            case PixelRuns::Kind::pixels:
                std::memcpy(line + x, runs.pixels.data() + op.data + (x - op.x), size_t(n) * 4);
                break;
            case PixelRuns::Kind::quad:
                Blender{op.color, _opaqueBits}.quad(line + x, n, op.data >> (8 * (x - op.x)), x + 4 <= _width);
                break;
            }
        }
    }
    return true;
}

} // namespace tamsel
