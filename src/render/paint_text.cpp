#include "render/paint_text.h"

#include "render/shape_fill.h"
#include "theme/tokens.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace tamsel {

// The one way to the painter behind a fill: text off the canvas is Qt's own
// glyphs, and every text is measured by the device's font metrics.
class TextAccess {
public:
    static QPainter &painter(const ShapeFill &fill) { return fill._p; }
};

namespace {

// Shaping is most of the cost of drawing a short text, and a chart shows the
// same labels frame after frame, so shaped text is kept between paints.
struct Shaped {
    QList<QGlyphRun> runs; // positioned with the first line's top at y 0
    double width = 0;      // horizontal advance of one line
    double height = 0;     // line height of the font
    double baseline = 0;   // where a centred line puts its baseline, below the top
    double runBaseline = 0; // where the runs have it
    // The glyph outlines at the last flattening level asked for, each at
    // its place, and their bounds: a label drawn again finds them here.
    struct Glyph {
        QPointF at;
        QList<QPolygonF> contours;
    };
    mutable QList<Glyph> glyphs;
    mutable QRectF box;
    mutable int level = -1;
};

struct Key {
    QString text;
    double pixelSize;
    int weight;
    int dpi;
    double width;  // wrap or elide width; 0 for one plain line
    int maxLines;  // 0 for one plain line, -1 for an elided one
    bool unshaped; // shaped without font features, for PDF pages
    bool operator==(const Key &o) const {
        return text == o.text && pixelSize == o.pixelSize && weight == o.weight && dpi == o.dpi && width == o.width
            && maxLines == o.maxLines && unshaped == o.unshaped;
    }
};

size_t qHash(const Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.pixelSize, k.weight, k.dpi, k.width, k.maxLines, k.unshaped);
}

// A glyph's outline flattened finely enough for a device scale of up to 2^level.
struct GlyphKey {
    QRawFont font;
    quint32 glyph;
    int level;
    bool operator==(const GlyphKey &o) const { return font == o.font && glyph == o.glyph && level == o.level; }
};

size_t qHash(const GlyphKey &k, size_t seed = 0) { return qHashMulti(seed, k.font, k.glyph, k.level); }

// Text masks are made for a line starting at one of this many places across
// a pixel, each way: within 1/16 pixel of where it should.
constexpr int kPhases = 8;

// What a line's mask is kept under: the line, the way the device turns and
// scales it (its matrix, in 1/65536) and the fraction of a pixel it starts
// at, in 1/kPhases.
QByteArray maskKey(const Key &line, const std::array<int, 4> &linear, int phaseX, int phaseY) {
    QByteArray key(reinterpret_cast<const char *>(line.text.utf16()), line.text.size() * qsizetype(sizeof(char16_t)));
    // The numbers have a fixed length, so the text's length is known.
    const double numbers[] = {line.pixelSize, double(line.weight), double(line.dpi), line.width, double(line.maxLines),
                              double(linear[0]), double(linear[1]), double(linear[2]), double(linear[3]),
                              double(phaseX), double(phaseY)};
    key.append(reinterpret_cast<const char *>(numbers), qsizetype(sizeof numbers));
    return key;
}

// A glyph's contours, to be filled by the winding rule, and their bounds.
struct Outline {
    QList<QPolygonF> contours;
    QRectF bounds;
};

struct Cache {
    const QCoreApplication *app = nullptr;
    QHash<Key, Shaped> shaped;
    QHash<Key, QString> elided;
    QHash<GlyphKey, Outline> outlines;
    QList<QPolygonF> contours; // of the text being filled
};

// Texts kept: enough for every label of a chart of ten thousand actions,
// which would otherwise be shaped anew in every frame. Glyph outlines are
// far fewer.
constexpr qsizetype kTextLimit = 1 << 15;
constexpr qsizetype kOutlineLimit = 8192;

Cache &cache() {
    // Glyph runs hold font engines of the application that shaped them; when
    // that application is gone the old cache is dropped without touching them.
    static thread_local Cache *c = nullptr;
    if (!c || c->app != QCoreApplication::instance()) {
        c = new Cache;
        c->app = QCoreApplication::instance();
    }
    if (c->shaped.size() > kTextLimit) c->shaped.clear();
    if (c->elided.size() > kTextLimit) c->elided.clear();
    return *c;
}

int deviceDpi(const QPainter &painter) {
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    return dpi > 0 ? dpi : 96;
}

// A PDF maps glyphs back to characters through the font's character map, so
// a glyph that a font feature substituted (the digits in "A1", say) would be
// lost to search and copying; on PDF pages text is shaped without features.
bool unshaped(const QPainter &painter) {
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
}

Key textKey(const QPainter &painter, const QString &text, double pixelSize, int weight, double width = 0,
            int maxLines = 0) {
    return {text, pixelSize, weight, deviceDpi(painter), width, maxLines, unshaped(painter)};
}

QTextLine oneLine(QTextLayout &layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// One run per font: text mixing Latin and Chinese otherwise alternates
// between fonts every few glyphs, and each run is a separate draw. Glyphs of
// one text never overlap, so the order they are drawn in does not matter.
QList<QGlyphRun> mergedByFont(const QList<QGlyphRun> &runs) {
    QList<QGlyphRun> out;
    for (const QGlyphRun &run : runs) {
        auto same = std::find_if(out.begin(), out.end(), [&](const QGlyphRun &o) {
            return o.rawFont() == run.rawFont() && o.flags() == run.flags();
        });
        if (same == out.end()) {
            out.append(run);
            continue;
        }
        same->setGlyphIndexes(same->glyphIndexes() + run.glyphIndexes());
        same->setPositions(same->positions() + run.positions());
    }
    return out;
}

const Shaped &shapedLine(const QPainter &painter, const QString &text, double pixelSize, int weight) {
    Cache &c = cache();
    const Key key = textKey(painter, text, pixelSize, weight);
    if (const auto it = c.shaped.constFind(key); it != c.shaped.cend()) return *it;
    const QFont font = paintFont(painter, pixelSize, weight);
    const QFontMetricsF m(font, painter.device());
    Shaped s;
    s.height = m.height();
    s.baseline = m.ascent();
    QTextLayout layout(text, font, painter.device());
    if (const QTextLine line = oneLine(layout); line.isValid()) {
        s.runs = mergedByFont(line.glyphRuns());
        s.width = line.horizontalAdvance();
        s.runBaseline = line.ascent();
    }
    return *c.shaped.insert(key, s);
}

// One glyph's contours, to be filled by the winding rule.
const Outline &glyphOutline(Cache &c, const QRawFont &font, quint32 glyph, int level) {
    const GlyphKey key{font, glyph, level};
    if (const auto it = c.outlines.constFind(key); it != c.outlines.cend()) return *it;
    if (c.outlines.size() > kOutlineLimit) c.outlines.clear();
    // Taken at a large size and scaled down: at the text's own size the
    // outline is rounded to 1/64 pixel in a way that depends on what the
    // font's shared face drew last, which would make one label differ from
    // frame to frame and from thread to thread.
    constexpr double outlineSize = 1024;
    QRawFont large = font;
    large.setPixelSize(outlineSize);
    // Curves are flattened to about half a unit of the space they are mapped
    // to: mapped up by k, to 1/2k of a logical pixel.
    const double k = 8 * std::ldexp(1.0, level), down = font.pixelSize() / outlineSize;
    QList<QPolygonF> contours = large.pathForGlyph(glyph).toSubpathPolygons(QTransform::fromScale(k * down, k * down));
    for (QPolygonF &contour : contours)
        for (QPointF &p : contour) p /= k;
    QRectF bounds;
    for (const QPolygonF &contour : contours) bounds |= contour.boundingRect();
    return *c.outlines.insert(key, {contours, bounds});
}

// Where a line's runs go for the point and alignment drawText takes.
QPointF runOrigin(const Shaped &s, QPointF point, TextAlign align) {
    double x = point.x();
    if (align != TextAlign::left) x -= align == TextAlign::right ? s.width : s.width / 2;
    return {x, point.y() - s.height / 2 + s.baseline - s.runBaseline};
}

void drawRuns(QPainter &painter, const QList<QGlyphRun> &runs, QPointF origin, const QColor &color) {
    painter.save();
    painter.setPen(color);
    for (const QGlyphRun &run : runs) painter.drawGlyphRun(origin, run);
    painter.restore();
}

void fillRuns(Cache &c, const ShapeFill &fill, const Key &key, const Shaped &s, QPointF origin, const QColor &color);

// A line or block of text filled as glyph outlines, its runs' origin at
// origin: the text and font decide its pixels, its shaping follows from them.
struct TextRun {
    static constexpr ShapeKind kind = ShapeKind::text;
    Key key;
    QPointF origin;
    QColor color;
    Derived<Shaped> shaped;

    QRectF bounds() const { return shaped.value.box.translated(origin); }
    double reach() const { return 0; }
    void paint(const ShapeFill &f) const { fillRuns(cache(), f, key, shaped.value, origin, color); }
};

// Fills shaped text's glyph outlines, the runs' origin at origin. The cache
// is the one s lies in, taken before it: taking it anew may clear it.
void fillRuns(Cache &c, const ShapeFill &fill, const Key &key, const Shaped &s, QPointF origin, const QColor &color) {
    QPainter &painter = TextAccess::painter(fill);
    const QTransform t = painter.deviceTransform();
    const int level = std::clamp(int(std::ceil(std::log2(std::max(std::sqrt(std::abs(t.determinant())), 1.0)))), 0, 8);
    // The glyphs' contours, relative to the runs' origin and mapped by m.
    // Written over the contours of the text before, whose room they reuse.
    const auto contours = [&](const QTransform &m) -> const QList<QPolygonF> & {
        QList<QPolygonF> &out = c.contours;
        qsizetype n = 0;
        for (const Shaped::Glyph &glyph : s.glyphs)
            for (const QPolygonF &contour : glyph.contours) {
                if (n == out.size()) out.emplace_back();
                QPolygonF &mapped = out[n++];
                mapped.resize(contour.size());
                // m is affine: mapped inline, as QTransform::map would, point by point.
                const QPointF at = glyph.at;
                for (qsizetype j = 0; j < contour.size(); ++j) {
                    const double x = contour[j].x() + at.x(), y = contour[j].y() + at.y();
                    mapped[j] = {m.m11() * x + m.m21() * y + m.dx(), m.m12() * x + m.m22() * y + m.dy()};
                }
            }
        out.resize(n);
        return out;
    };
    const auto fillContours = [&] { fill.fill(contours(QTransform::fromTranslate(origin.x(), origin.y())), color); };
    // Elsewhere (PDF, SVG) text stays text.
    if (!fill.direct()) {
        drawRuns(painter, s.runs, origin, color);
        return;
    }
    if (s.level != level) {
        s.glyphs.clear();
        s.box = {};
        for (const QGlyphRun &run : s.runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                const Outline &outline = glyphOutline(c, font, indexes[i], level);
                s.glyphs.append({positions[i], outline.contours});
                s.box |= outline.bounds.translated(positions[i]);
            }
        }
        s.level = level;
    }
    // Text wholly beyond the pixels this fill may change (another strip of
    // the canvas) costs no more than its bounds.
    const QRectF &box = s.box;
    if (fill.recording()) {
        fill.draw(TextRun{key, origin, color, {s}});
        return;
    }
    if (!fill.reaches(t.mapRect(box.translated(origin)).adjusted(-1, -1, 1, 1))) return;
    // Rasterised once for the fraction of a pixel nearest the text's start,
    // placed at whole pixels: text that shows again costs a blend of its mask.
    const QPointF at = t.map(origin);
    if (!(std::isfinite(at.x()) && std::isfinite(at.y()) && std::abs(at.x()) < 1e9 && std::abs(at.y()) < 1e9)) return;
    const QPointF steps(std::round(at.x() * kPhases), std::round(at.y() * kPhases));
    const QPoint whole(int(std::floor(steps.x() / kPhases)), int(std::floor(steps.y() / kPhases)));
    const int px = int(steps.x()) - kPhases * whole.x(), py = int(steps.y()) - kPhases * whole.y();
    const auto fixed = [](double v) { return int(std::lround(std::clamp(v, -1e4, 1e4) * 65536)); };
    const QByteArray k = maskKey(key, {fixed(t.m11()), fixed(t.m12()), fixed(t.m21()), fixed(t.m22())}, px, py);
    RasterCache &kept = fill.cache();
    if (const CoverageMask *mask = kept.mask(k)) {
        fill.fill(*mask, whole, color);
        return;
    }
    const QList<QPolygonF> &placed =
        contours(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), double(px) / kPhases, double(py) / kPhases));
    // Text seen once, as while the view zooms, is filled as its mask would
    // be; the second time the mask is made and kept. Text too large for a
    // mask (zoomed far in) is filled where it is.
    if (!kept.seenBefore(k)) {
        if (!fill.fillAsMask(placed, whole, color)) fillContours();
        return;
    }
    const CoverageMask made = fill.mask(placed);
    if (made.width == 0) {
        fillContours();
        return;
    }
    const CoverageMask *mask = kept.keep(k, made);
    fill.fill(mask ? *mask : made, whole, color);
}

} // namespace

QFont paintFont(const QPainter &painter, double pixelSize, int weight) {
    QFont font;
    font.setFamilies(fontFamilies());
    // Point sizes are device dependent; this gives pixelSize logical pixels on any device.
    font.setPointSizeF(pixelSize * 72.0 / deviceDpi(painter));
    font.setWeight(QFont::Weight(weight));
    if (unshaped(painter)) font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QSizeF textSize(const QPainter &painter, const QString &text, double pixelSize, int weight) {
    const Shaped &s = shapedLine(painter, text, pixelSize, weight);
    return {s.width, s.height};
}

QSizeF textSize(const ShapeFill &fill, const QString &text, double pixelSize, int weight) {
    return textSize(TextAccess::painter(fill), text, pixelSize, weight);
}

namespace {
double luminance(QColor c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
} // namespace

double contrastRatio(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    const auto [dark, light] = std::minmax(la, lb);
    return (light + 0.05) / (dark + 0.05);
}

QColor readableInk(QColor background, QColor preferred) {
    if (contrastRatio(background, preferred) >= 4.5) return preferred;
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

QString elided(const ShapeFill &fill, const QString &text, double pixelSize, int weight, double maxWidth) {
    return elided(TextAccess::painter(fill), text, pixelSize, weight, maxWidth);
}

QString elided(const QPainter &painter, const QString &text, double pixelSize, int weight, double maxWidth) {
    Cache &c = cache();
    const Key key = textKey(painter, text, pixelSize, weight, maxWidth, -1);
    if (const auto it = c.elided.constFind(key); it != c.elided.cend()) return *it;
    const QFontMetricsF m(paintFont(painter, pixelSize, weight), painter.device());
    return *c.elided.insert(key, m.elidedText(text, Qt::ElideRight, maxWidth));
}

void drawText(QPainter &painter, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight, TextAlign align) {
    if (const ShapeFill fill(painter); fill.direct()) {
        fillText(fill, text, point, color, pixelSize, weight, align);
        return;
    }
    const Shaped &s = shapedLine(painter, text, pixelSize, weight);
    drawRuns(painter, s.runs, runOrigin(s, point, align), color);
}

void drawText(const ShapeFill &fill, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight, TextAlign align) {
    if (fill.direct()) fillText(fill, text, point, color, pixelSize, weight, align);
    else drawText(TextAccess::painter(fill), text, point, color, pixelSize, weight, align);
}

void fillText(const ShapeFill &fill, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight, TextAlign align) {
    Cache &c = cache();
    const Shaped &s = shapedLine(TextAccess::painter(fill), text, pixelSize, weight);
    fillRuns(c, fill, textKey(TextAccess::painter(fill), text, pixelSize, weight), s, runOrigin(s, point, align), color);
}

void drawWrappedText(QPainter &painter, const QString &text, QPointF topLeft, const QColor &color,
                     double pixelSize, int weight, double width, int maxLines) {
    drawWrappedText(ShapeFill(painter), text, topLeft, color, pixelSize, weight, width, maxLines);
}

void drawWrappedText(const ShapeFill &fill, const QString &text, QPointF topLeft, const QColor &color,
                     double pixelSize, int weight, double width, int maxLines) {
    if (maxLines <= 0 || text.isEmpty()) return;
    QPainter &painter = TextAccess::painter(fill);
    Cache &c = cache();
    const Key key = textKey(painter, text, pixelSize, weight, width, maxLines);
    auto it = c.shaped.constFind(key);
    if (it == c.shaped.cend()) {
        const QFont font = paintFont(painter, pixelSize, weight);
        QTextLayout layout(text, font, painter.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        int lastStart = -1;
        bool more = false;
        for (int n = 0;; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            if (n == maxLines) {
                more = true;
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            lastStart = line.textStart();
        }
        layout.endLayout();
        Shaped s;
        const int shown = std::min(more ? maxLines - 1 : maxLines, layout.lineCount());
        for (int n = 0; n < shown; ++n) s.runs += layout.lineAt(n).glyphRuns();
        if (more) {
            // The rest of the text on the last line, cut where it no longer fits.
            const QTextLine last = layout.lineAt(maxLines - 1);
            const QFontMetricsF m(font, painter.device());
            QString rest = text.mid(lastStart);
            rest.replace(u'\n', u' ');
            QTextLayout tail(m.elidedText(rest, Qt::ElideRight, width), font, painter.device());
            if (const QTextLine line = oneLine(tail); line.isValid()) {
                for (QGlyphRun run : line.glyphRuns()) {
                    QList<QPointF> positions = run.positions();
                    for (QPointF &p : positions) p.ry() += last.y() + last.ascent() - line.ascent();
                    run.setPositions(positions);
                    s.runs.append(run);
                }
            }
        }
        s.runs = mergedByFont(s.runs);
        it = c.shaped.insert(key, s);
    }
    if (fill.direct()) fillRuns(c, fill, key, *it, topLeft, color);
    else drawRuns(painter, it->runs, topLeft, color);
}

} // namespace tamsel
