#pragma once

#include "render/raster/f4.h"
#include "render/raster/runs.h"

#include <QPointF>
#include <QVarLengthArray>
#include <QtGui/qrgb.h>

#include <vector>

namespace tamsel::raster {

// A ring in device pixels: its middle circle, half its width (0 for a
// disc) and reach beyond its edges, as fillArc's pens have them.
struct RingInk {
    double R, half, reach;
    quint32 color;          // premultiplied
    float fR, freach, thin; // freach: for a disc, its edge and a half pixel

    static RingInk of(double inner, double outer, quint32 color) {
        const bool disc = inner == 0;
        const double R = disc ? outer : (inner + outer) / 2, half = disc ? 0 : (outer - inner) / 2;
        const double reach = disc ? 0.5 : half + 0.5;
        return {R, half, reach, color, float(R), float(disc ? R + reach : reach), float(2 * half)};
    }
    bool operator==(const RingInk &) const = default;

    // Coverage at distance rho from the centre.
    F4 coverage(F4 rho) const { return half > 0 ? clamp01(min(freach - abs(rho - fR), thin)) : clamp01(freach - rho); }
    // Whether it covers whole, in part or not at all the pixels at distance rho.
    bool reaches(double rho) const { return (half > 0 ? std::abs(rho - R) : rho - R) < reach; }
    bool whole(double rho) const { return (half > 0 ? std::abs(rho - R) : rho - R) <= half - 0.5; }
};

// Source over of premultiplied colours, in floats.
struct Mix {
    float r = 0, g = 0, b = 0, a = 0;
    void over(quint32 c, float coverage) {
        const float keep = 1 - qAlpha(c) / 255.0f * coverage;
        r = qRed(c) * coverage + r * keep;
        g = qGreen(c) * coverage + g * keep;
        b = qBlue(c) * coverage + b * keep;
        a = qAlpha(c) * coverage + a * keep;
    }
    quint32 argb() const {
        const auto level = [](float v) { return quint32(std::clamp(int(v + 0.5f), 0, 255)); };
        return level(a) << 24 | level(r) << 16 | level(g) << 8 | level(b);
    }
};

// Between two distances from the centre each ring covers a pixel whole, or
// nothing, or in part. A zone without parts is one colour, the rings over
// each other. Zones with parts next to each other go as one; over a ring
// that covers all of it whole and is opaque, their colour depends on the
// distance alone, and is looked up.
struct RingZone {
    double inner, outer;
    quint32 color = 0; // of the whole, premultiplied
    bool solid = true;
    QVarLengthArray<qsizetype, 4> parts;  // in a zone with parts, the rings that show
    QVarLengthArray<qsizetype, 4> opaque; // rings covering it whole and opaque
    std::vector<quint32> lookup;          // colours by distance, RingZones::steps to a pixel
};

struct RingZones {
    static constexpr int steps = 64; // lookups per pixel of distance
    std::vector<RingInk> inks;
    quint32 opaqueBits = 0;
    std::vector<RingZone> zones;
    std::vector<double> outer2; // each zone's outer radius squared
    std::vector<float> outer;   // and as it is, in floats, with three more to read four at a time

    RingZones() = default;
    RingZones(std::vector<RingInk> rings, quint32 bits);
};

// What a pass over the rings writes, kept with the dial it is for, over
// every column of the image: the next paint of the same dial only writes
// the part its clip shows.
struct WrittenRings {
    std::vector<RingInk> inks;
    quint32 opaqueBits = 0;
    QPointF c;
    PixelRuns runs;
};

} // namespace tamsel::raster
