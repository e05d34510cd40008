/*
 * Paints the overlay cards. Shared helpers draw a card's box, its heading, the sample link lines,
 * and single lines of text that are elided and cached as QStaticText. `OverlayTitle` names the
 * current view. The three side cards (action legend, selected action, dependency types) size
 * themselves from `contentHeight` in `refresh()` and paint from the controller's project in
 * `paintEvent`. Only the legend remembers which rows it painted, so its `refresh` repaints just
 * the rows whose colour or text changed.
 */
#include "ui/overlays/overlay_cards.h"

#include "model/numbers.h"
#include "model/units.h"
#include "state/app_controller.h"
#include "ui/controls/look.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/panel_rows.h"
#include "ui/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>

namespace tamsel {

namespace {

constexpr double kCardRadius = 12;

// A line as cut to a width, laid out in a font.
struct LineKey {
    // Width is part of the key because elision depends on it; it is truncated to whole pixels, so
    // boxes differing by a fraction share one entry.
    QString text;
    int pixelSize, weight, width;
    bool operator==(const LineKey &) const = default;
};

// Hashes the same four fields `operator==` compares, so equal keys hash equal.
size_t qHash(const LineKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.pixelSize, k.weight, k.width); }

// One line of text in `box`, cut with an ellipsis when it does not fit.
// The cards repaint on every step of a drag, mostly with the same lines:
// each is cut and laid out once.
void drawLine(QPainter &p, const QRectF &box, const QString &text, QRgb rgb, int pixelSize, int weight = 400,
              Qt::Alignment align = Qt::AlignLeft) {
    // One cache serves every card and every call.
    static QHash<LineKey, QStaticText> lines;
    const QFont font = appFont(pixelSize, weight);
    const LineKey key{text, pixelSize, weight, int(box.width())};
    auto it = lines.constFind(key);
    if (it == lines.cend()) {
        // At 4096 entries the whole cache is dropped at once rather than evicting single lines.
        if (lines.size() >= 4096) lines.clear();
        QStaticText line(QFontMetrics(font).elidedText(text, Qt::ElideRight, key.width));
        line.setTextFormat(Qt::PlainText);
        line.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laying the text out here, with an identity transform and the line's font, keeps that
        // work out of later paints.
        line.prepare(QTransform(), font);
        it = lines.insert(key, line);
    }
    p.setFont(font);
    p.setPen(color(rgb));
    const QSizeF size = it->size();
    // Right alignment puts the text's right edge on the box's: a box from 100 to 200 with text 40
    // wide starts it at 160.
    const double x = align & Qt::AlignRight ? box.right() - size.width() : box.left();
    p.drawStaticText(QPointF(x, box.center().y() - size.height() / 2), *it);
}

} // namespace

// The antialiasing hint is left on the caller's painter; the box is then drawn with a 1-pixel
// border and `kCardRadius` corners.
void paintCard(QPainter &p, const QRectF &box, const Tokens &t, std::optional<QRgb> border) {
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, box, color(t.surfaceAlt, 0.96), color(border.value_or(t.line)), 1, kCardRadius);
}

void paintCardHeading(QPainter &p, const QRectF &box, const QString &text, QRgb rgb) {
    // The heading sits inside the padding at the top, 16 high, in 12-pixel bold.
    drawLine(p, QRectF(box.left() + kCardPadding, box.top() + kCardPadding, box.width() - 2 * kCardPadding,
                       kCardHeadingHeight),
             text, rgb, 12, 700);
}

void paintSampleLine(QPainter &p, QSizeF size, QRgb rgb, bool dashed, bool arrowHead, bool starMarker) {
    const double w = size.width(), y = size.height() / 2, end = w - 10;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(rgb), 2.4, Qt::SolidLine, Qt::RoundCap));
    if (dashed) {
        // Dashes 4 long every 8: at w 48, `end` is 38 and the last dash runs from 32 to 36; `min`
        // keeps any dash from passing `end`.
        for (double x = 0; x < end; x += 8) p.drawLine(QPointF(x, y), QPointF(std::min(x + 4, end), y));
    } else {
        p.drawLine(QPointF(0, y), QPointF(end, y));
    }
    p.setPen(Qt::NoPen);
    if (arrowHead) {
        p.setBrush(color(rgb));
        // The tip sits at w − 1 and the base 10 to its left, 9 high.
        p.drawPolygon(QPolygonF({QPointF(w - 1, y), QPointF(w - 11, y - 4.5), QPointF(w - 11, y + 4.5)}));
    }
    if (starMarker) {
        const QPointF c(w - 8, y);
        p.setBrush(QColor::fromRgba(0xFF4CC9F0));
        p.drawEllipse(c, 7.5, 7.5);
        p.setFont(appFont(10, 700));
        p.setPen(Qt::black);
        // The star is centred in a 16-pixel square on the disc's centre.
        p.drawText(QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("★"));
    }
    // The restore undoes the pen, brush, font and hint set above, so the caller's painter is
    // unchanged.
    p.restore();
}

// ---- title

OverlayTitle::OverlayTitle(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    // The title only informs; input passes to the canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverlayTitle::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    const Project &project = _controller.project();
    const bool circular = project.viewState.mode == ViewMode::circular;
    QPainter p(this);
    drawLine(p, QRectF(0, 0, width(), 26), circular ? QStringLiteral("圆周时序视图") : QStringLiteral("条形时序视图"),
             t.text, 19, 700);
    // In the circular view, the note states the cycle's duration in the project's units.
    const QString note =
        circular ? QStringLiteral("同心圆环 = 动作层；箭头 = 执行顺序（绿色实线 FS 严格顺序，琥珀虚线 SS 并行重叠）；1 圈 = "
                                  "1 循环 = ") +
                       tfmt(project.units, project.cycle.durationMs) + QStringLiteral(" = 360° = 100%")
                 : QStringLiteral("箭头表示动作之间关联（绿色实线 FS 严格顺序 / 琥珀虚线 SS 并行重叠）");
    drawLine(p, QRectF(0, 30, width(), 18), note, t.textSoft, 12);
}

// ---- side column cards

OverlaySideCard::OverlaySideCard(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    // Clicks on the cards go to the column, which scrolls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
}

void OverlaySideCard::refresh() {
    const int h = contentHeight();
    // The fixed height is set only when it changes; the card is repainted either way.
    if (h != height()) setFixedHeight(h);
    update();
}

int CircularLegend::contentHeight() const {
    // Five actions give 36 + 5 × 34 + 12 − 8 = 210.
    return kCardBodyTop + int(_controller.project().actions.size()) * kRowPitch + kCardPadding - 8;
}

void CircularLegend::paintEvent(QPaintEvent *e) {
    const Tokens &t = tok();
    const Project &project = _controller.project();
    QPainter p(this);
    // The card as far as it shows: a long list runs far past the side
    // column's sight, and a drag repaints it on every step. Where it is cut,
    // its corners lie out of sight.
    const double reach = kCardRadius + 4;
    // The box is clipped to the exposed area grown by the corner radius and 4, so a clipped box's
    // rounded corners fall outside what is repainted.
    paintCard(p, QRectF(rect()) & QRectF(e->rect()).adjusted(-reach, -reach, reach, reach), t);
    paintCardHeading(p, rect(), QStringLiteral("图层 / 相位图例"), t.text);
    const double textLeft = kCardPadding + 20, textWidth = width() - textLeft - kCardPadding;
    // Only the rows in sight: a long list scrolls.
    const int first = std::max(0, (e->rect().top() - kCardBodyTop) / kRowPitch);
    // With no actions `last` is −1 and nothing is drawn.
    const int last = std::min(int(project.actions.size()) - 1, (e->rect().bottom() - kCardBodyTop) / kRowPitch);
    for (int i = first; i <= last; ++i) {
        const Row row = _row(i);
        const double y = kCardBodyTop + i * kRowPitch;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(row.color));
        p.drawRoundedRect(QRectF(kCardPadding, y + 4, 12, 12), 3, 3);
        drawLine(p, QRectF(textLeft, y, textWidth, 16), row.title, t.text, 12, 600);
        drawLine(p, QRectF(textLeft, y + 16, textWidth, 15), row.detail, t.muted, 11);
    }
}

CircularLegend::Row CircularLegend::_row(int index) const {
    const Project &project = _controller.project();
    const UnitSettings &units = project.units;
    const Action &a = project.actions[index];
    // The span's share of the cycle: 90° of a 2000 ms cycle is 500 ms before conversion to the
    // time unit.
    const double time = timeValue(units.timeUnit, a.durationAngle / 360 * project.cycle.durationMs);
    // Rows are numbered from 1, and the shown end angle stops at 360.
    return {a.color, QString::number(index + 1) + QStringLiteral(". ") + a.id + u' ' + a.name,
            QStringLiteral("L%1 · ").arg(a.layer + 1) + fixed(a.startAngle, 0) + QStringLiteral("°–") +
                fixed(std::min(a.startAngle + a.durationAngle, 360.0), 0) + QStringLiteral("° · ") +
                fixed(time, _dec(units)) + u' ' + unitSuffix(units.timeUnit)};
}

// Unlike the base class, this repaints only the bands whose rows changed, unless the height or
// theme changed.
void CircularLegend::refresh() {
    const int count = int(_controller.project().actions.size());
    const int h = contentHeight();
    // `_theme` starts empty, so the first refresh always repaints the whole card.
    const bool whole = h != height() || _theme != tok().brightness;
    if (h != height()) setFixedHeight(h);
    // Only the rows in sight: the others are painted as they scroll into it.
    const QRect shown = visibleRegion().boundingRect();
    const int first = std::max(0, (shown.top() - kCardBodyTop) / kRowPitch);
    const int last = std::min(count - 1, (shown.bottom() - kCardBodyTop) / kRowPitch);
    QList<Row> rows;
    for (int i = first; i <= last; ++i) {
        rows.append(_row(i));
        // The row's place in the list from the last refresh: with `_first` at 2, row 3 compares
        // with `_painted[1]`; rows new to sight fall outside it and are repainted.
        const int kept = i - _first;
        if (!whole && (kept < 0 || kept >= _painted.size() || _painted[kept] != rows.last()))
            update(0, kCardBodyTop + i * kRowPitch, width(), kRowPitch);
    }
    if (whole) update();
    _first = first;
    _painted = std::move(rows);
    _theme = tok().brightness;
}

namespace {
constexpr int kSelectedRows = 60;   // top of the key/value rows
constexpr int kKvPitch = 22;
} // namespace

int SelectedCard::contentHeight() const {
    // With a selection, 60 + 3 × 22 + 18 + 12 = 156; without, 2 × 12 + 38 = 62.
    return _controller.selected() ? kSelectedRows + 3 * kKvPitch + 18 + kCardPadding : 2 * kCardPadding + 38;
}

void SelectedCard::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintCard(p, rect(), t, t.accent);
    const double left = kCardPadding, inner = width() - 2 * kCardPadding;
    const Action *a = _controller.selected();
    if (!a) {
        p.setFont(appFont(12));
        p.setPen(color(t.textSoft));
        // The two-line hint is centred vertically within the padding.
        p.drawText(rect().adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("未选中动作\n点击画布或左侧列表选择"));
        return;
    }
    const Project &project = _controller.project();
    const UnitSettings &units = project.units;
    paintCardHeading(p, rect(), QStringLiteral("选中动作"), t.accent);
    drawLine(p, QRectF(left, 32, inner, 20), a->id + QStringLiteral("  ") + a->name, t.text, 14, 700);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("起始相位"), pfmt(units, a->startAngle)},
        {QStringLiteral("结束相位"), pfmt(units, a->startAngle + a->durationAngle)},
        {QStringLiteral("持续相位"), pfmt(units, a->durationAngle)},
    };
    double y = kSelectedRows;
    for (const auto &[key, value] : rows) {
        // Each key is measured, plus a 12-pixel gap, and its value is right-aligned in the width
        // left over.
        const int keyWidth = QFontMetrics(appFont(12)).horizontalAdvance(key) + 12;
        drawLine(p, QRectF(left, y, keyWidth, 18), key, t.textSoft, 12);
        drawLine(p, QRectF(left + keyWidth, y, inner - keyWidth, 18), value, t.text, 12, 600, Qt::AlignRight);
        y += kKvPitch;
    }
    // The duration in milliseconds, from the span's share of the cycle.
    const double ms = a->durationAngle / 360 * project.cycle.durationMs;
    drawLine(p, QRectF(left, y, inner, 18),
             joinFilled({QStringLiteral("Δ = ") + tfmt(units, ms), QStringLiteral("层 L%1").arg(a->layer + 1), a->stationId}),
             t.accent, 12, 600);
}

namespace {
constexpr int kSamplePitch = 24;
} // namespace

// Three samples: 36 + 3 × 24 + 12 − 8 = 112.
int DepTypeLegend::contentHeight() const { return kCardBodyTop + 3 * kSamplePitch + kCardPadding - 8; }

void DepTypeLegend::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintCard(p, rect(), t);
    paintCardHeading(p, rect(), QStringLiteral("执行顺序 / 依赖类型"), t.text);
    struct Sample {
        QRgb rgb;
        bool dashed, arrow, star;
        QString label;
    };
    const Sample samples[] = {
        {t.depFs, false, true, false, QStringLiteral("FS 严格顺序（完成后启动）")},
        {t.depSs, true, true, false, QStringLiteral("SS 并行重叠（可提前启动）")},
        {t.depFs, false, false, true, QStringLiteral("关键路径（累计最长链）")},
    };
    double y = kCardBodyTop;
    for (const Sample &s : samples) {
        p.save();
        // Translating lets the sample draw from its own origin; the restore undoes it before the
        // label is drawn.
        p.translate(kCardPadding, y);
        paintSampleLine(p, QSizeF(48, 16), s.rgb, s.dashed, s.arrow, s.star);
        p.restore();
        // The label starts 10 pixels past the 48-wide sample.
        const double x = kCardPadding + 48 + 10;
        drawLine(p, QRectF(x, y, width() - x - kCardPadding, 16), s.label, t.text, 12);
        y += kSamplePitch;
    }
}

} // namespace tamsel
