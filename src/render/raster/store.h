#pragma once

#include "render/raster/coverage.h"
#include "render/raster/mask_coverage.h"
#include "render/raster/rings.h"
#include "render/raster/runs.h"
#include "render/shape_fill.h"

#include <QByteArray>
#include <QCache>
#include <QList>
#include <QPolygonF>
#include <QSet>

namespace tamsel::raster {

// What a RasterCache holds: the shapes' runs and text masks within its
// budget, and the room each kind of fill reuses from one shape to the next.
struct Store {
    // Shapes and masks are kept when they are painted a second time: while
    // the view zooms, nothing is. This many of each are remembered as seen.
    static constexpr qsizetype kSeenShapes = 1 << 14;

    explicit Store(qsizetype budget);
    void clear();

    qsizetype budget;
    QCache<QByteArray, RowRuns> runs;
    QSet<size_t> seen;
    QCache<QByteArray, CoverageMask> masks;
    QSet<size_t> seenMasks;
    RingZones zones;     // the last dial's
    WrittenRings rings;  // and what it wrote
    // Room reused from fill to fill.
    Rows rows;
    RowRuns scratch;
    QList<QPolygonF> device;
    MaskRows maskRows;
    CoverageMask mask; // of text seen once
};

} // namespace tamsel::raster
