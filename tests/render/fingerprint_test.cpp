/*
 * Checks that a shape's fingerprint responds to every one of its fields. For each shape type a
 * base value is copied, one named change is applied to the copy, and the copy's fingerprint must
 * differ from the base's. A fingerprint is built by streaming the shape's kind, then the shape,
 * into a Fingerprint. A last check shows that the kind is part of the value: the same rectangle
 * streamed under another kind gives another fingerprint.
 */
#include "render/raster/primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tamsel;

namespace {

template <typename Shape>
quint64 fingerprintOf(const Shape &shape) {
    // The kind goes in before the fields, so two shape types with equal fields still get different
    // fingerprints.
    return (Fingerprint() << Shape::kind << shape).value();
}

// Each change of one field of the shape, named.
template <typename Shape>
using Changes = std::vector<std::pair<const char *, std::function<void(Shape &)>>>;

// Each change works on its own fresh copy of base, so changes never add up, and a failure names
// the one field whose change left the fingerprint as it was.
template <typename Shape>
void expectEveryFieldCounts(const Shape &base, const Changes<Shape> &changes) {
    const quint64 before = fingerprintOf(base);
    for (const auto &[field, change] : changes) {
        Shape changed = base;
        change(changed);
        EXPECT_NE(fingerprintOf(changed), before) << field;
    }
}

} // namespace

TEST(Fingerprint, EveryFieldOfAShapeCounts) {
    // A shape's fingerprint is what tells a repaint it changed: a field it
    // missed would leave stale pixels.
    expectEveryFieldCounts<ArcBand>({{10, 20}, 30, 40, 50, 2, false, Qt::red},
                                    {{"center", [](ArcBand &s) { s.center.ry() += 1; }},
                                     {"radius", [](ArcBand &s) { s.radius += 1; }},
                                     {"a0", [](ArcBand &s) { s.a0 += 1; }},
                                     {"a1", [](ArcBand &s) { s.a1 += 1; }},
                                     {"width", [](ArcBand &s) { s.width += 1; }},
                                     {"round caps", [](ArcBand &s) { s.roundCaps = true; }},
                                     {"color", [](ArcBand &s) { s.color = Qt::blue; }}});
    // Changing a ring inside the list and appending a ring are both checked, so both the contents
    // and the count of rings must count.
    expectEveryFieldCounts<Rings>({{5, 5}, {{0, 10, Qt::red}, {12, 14, Qt::green}}},
                                  {{"center", [](Rings &s) { s.center.rx() += 1; }},
                                   {"a ring's outer radius", [](Rings &s) { s.rings[1].outer += 1; }},
                                   {"a ring's colour", [](Rings &s) { s.rings[0].color = Qt::blue; }},
                                   {"a ring more", [](Rings &s) { s.rings.append({20, 21, Qt::black}); }}});
    expectEveryFieldCounts<RouteStroke>(
        {{{QLineF(0, 0, 10, 0)}, {{{5, 5}, 5, 0, 90}}}, {{5, QColor(0, 0, 255, 40)}, {1.5, Qt::blue}}},
        {{"a run", [](RouteStroke &s) { s.route.runs[0].setP2({10, 1}); }},
         {"an arc's end", [](RouteStroke &s) { s.route.arcs[0].a1 = 91; }},
         {"a pen's width", [](RouteStroke &s) { s.pens[1].width = 2; }},
         {"a pen's colour", [](RouteStroke &s) { s.pens[0].color = Qt::red; }}});
    // The mitre before goes from none to a point, while after turns to another direction or is
    // reset to none, so whether an optional is set counts as well as its value.
    expectEveryFieldCounts<PolylineRun>({1.5, Qt::red, {0, 0}, {10, 0}, std::nullopt, QPointF(0, 1)},
                                        {{"from", [](PolylineRun &s) { s.from.rx() = 1; }},
                                         {"to", [](PolylineRun &s) { s.to.rx() = 11; }},
                                         {"a mitre before", [](PolylineRun &s) { s.before = QPointF(0, 1); }},
                                         {"a turned mitre after", [](PolylineRun &s) { s.after = QPointF(1, 0); }},
                                         {"a cap after", [](PolylineRun &s) { s.after.reset(); }}});
    // The same fields under another kind are another shape.
    EXPECT_NE(fingerprintOf(RoundedRect{{0, 0, 10, 10}, 2, Qt::red}),
              (Fingerprint() << ShapeKind::roundedOutline << RoundedRect{{0, 0, 10, 10}, 2, Qt::red}).value());
}
