#include "render/frame_tiles.h"
#include "render/shape_fill.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tamsel;

namespace {

constexpr int W = FrameTiles::kColumns, H = FrameTiles::kRows;
const QSize kPixels(8 * W, 4 * H);

// A shape that covers device pixels under a fingerprint.
struct Placed {
    QRect device;
    quint64 fingerprint;
};

ShapeRecording recordingOf(const std::vector<Placed> &shapes) {
    ShapeRecording r;
    r.place(QTransform(), QTransform(), 1);
    for (const Placed &s : shapes) r.add({s.device, s.fingerprint, {}});
    return r;
}

// Tiles in tile units, as pixel rectangles.
QRect tiles(int x, int y, int w, int h) { return QRect(x * W, y * H, w * W, h * H); }

QList<QRect> sorted(QList<QRect> rects) {
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    return rects;
}

} // namespace

TEST(FrameTiles, PaintsWhereTheShapesChangedInMergedAreas) {
    // Between two frames of the same view only the tiles whose shapes differ
    // are painted, runs along a row joined across a single unchanged tile,
    // and a run under one of the same columns lengthening it.
    const QRect all(QPoint(0, 0), kPixels);
    struct Case {
        const char *what;
        std::vector<Placed> before, after;
        QRect band;
        QList<QRect> want;
    };
    const Case cases[] = {
        {"nothing changed", {{tiles(1, 1, 2, 2), 1}}, {{tiles(1, 1, 2, 2), 1}}, all, {}},
        {"one tile", {{QRect(W + 3, H + 2, 5, 5), 1}}, {{QRect(W + 3, H + 2, 5, 5), 2}}, all, {tiles(1, 1, 1, 1)}},
        {"a shape gone", {{QRect(W + 3, H + 2, 5, 5), 1}}, {}, all, {tiles(1, 1, 1, 1)}},
        {"a gap of one tile bridged",
         {{tiles(1, 0, 1, 1), 1}, {tiles(3, 0, 1, 1), 1}},
         {{tiles(1, 0, 1, 1), 2}, {tiles(3, 0, 1, 1), 2}},
         all,
         {tiles(1, 0, 3, 1)}},
        {"runs apart",
         {{tiles(1, 0, 1, 1), 1}, {tiles(4, 0, 1, 1), 1}},
         {{tiles(1, 0, 1, 1), 2}, {tiles(4, 0, 1, 1), 2}},
         all,
         {tiles(1, 0, 1, 1), tiles(4, 0, 1, 1)}},
        {"rows of the same columns merged", {{tiles(2, 0, 2, 3), 1}}, {{tiles(2, 0, 2, 3), 2}}, all, {tiles(2, 0, 2, 3)}},
        {"rows of other columns kept apart",
         {{tiles(2, 0, 2, 1), 1}, {tiles(2, 1, 3, 1), 1}},
         {{tiles(2, 0, 2, 1), 2}, {tiles(2, 1, 3, 1), 2}},
         all,
         {tiles(2, 0, 2, 1), tiles(2, 1, 3, 1)}},
        {"a shape crossing tile edges", {{QRect(W - 1, H - 1, 2, 2), 1}}, {{QRect(W - 1, H - 1, 2, 2), 2}}, all,
         {tiles(0, 0, 2, 2)}},
        {"clipped to the band",
         {{tiles(0, 0, 8, 4), 1}},
         {{tiles(0, 0, 8, 4), 2}},
         QRect(0, H, 8 * W - 5, 2 * H),
         {QRect(0, H, 8 * W - 5, 2 * H)}},
        {"nothing outside the band", {{tiles(0, 3, 8, 1), 1}}, {{tiles(0, 3, 8, 1), 2}}, QRect(0, 0, 8 * W, 2 * H), {}},
    };
    for (const Case &c : cases) {
        FrameTiles frame;
        ASSERT_FALSE(frame.begin(7, kPixels));
        // Nothing known yet: the whole band is painted.
        EXPECT_EQ(frame.changed(recordingOf(c.before), c.band), QList<QRect>{c.band & QRect(QPoint(0, 0), kPixels)}) << c.what;
        frame.end();
        ASSERT_TRUE(frame.begin(7, kPixels)) << c.what;
        EXPECT_EQ(sorted(frame.changed(recordingOf(c.after), c.band)), sorted(c.want)) << c.what;
        frame.end();
        // A frame of anything else (another view, zoom or image) knows nothing.
        EXPECT_FALSE(frame.begin(8, kPixels)) << c.what;
    }
}
