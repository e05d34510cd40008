#include "ui/overlays/overlay_previews.h"

#include "layout/layout.h"
#include "model/units.h"
#include "render/shape_fill.h"
#include "state/app_controller.h"
#include "ui/controls/look.h"
#include "ui/overlays/overlay_cards.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

constexpr double kRowPitch = 22;
constexpr double kBarHeight = 15;
constexpr double kAxisPart = 18; // the base line and its labels below the rows
constexpr double kSummaryLine = 16; // which rows show, when not all do
constexpr qsizetype kMinRows = 2;   // fewer, and the card gives way
constexpr int kDialHeight = 250;
constexpr int kCaptionHeight = 22;

QColor withAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

} // namespace

double miniBarHeight(qsizetype actions) { return kRowPitch * double(actions) + kAxisPart; }

qsizetype miniBarRows(double height, qsizetype actions) {
    if (miniBarHeight(actions) <= height) return actions;
    return std::clamp(qsizetype(std::floor((height - kAxisPart - kSummaryLine) / kRowPitch)), qsizetype(0), actions);
}

void paintMiniBar(QPainter &p, QSizeF size, const Project &project, const Tokens &t) {
    const double w = size.width();
    const qsizetype n = project.actions.size();
    const qsizetype shown = miniBarRows(size.height(), n);
    // The rows follow the selection: a drag is watched here live.
    qsizetype first = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (project.viewState.isSelected(project.actions[i].id)) {
            first = std::clamp(i - shown + 1, qsizetype(0), n - shown);
            break;
        }
    const auto x = [&](double angle) { return angle / 360 * (w - 4) + 2; };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Filled as the canvas fills its bars: in an image, straight into its pixels.
    const ShapeFill fill(p);
    for (qsizetype i = 0; i < shown; ++i) {
        const Action &a = project.actions[first + i];
        const double end = a.startAngle + a.durationAngle;
        const double x0 = x(a.startAngle), x1 = x(std::min(end, 360.0)), top = kRowPitch * double(i);
        fill.fillRoundedRect(QRectF(x0, top, std::max(x1 - x0, 2.0), kBarHeight), 3, withAlpha(a.color, 0.9));
        if (end > 360.0001)
            fill.fillRoundedRect(QRectF(2, top, x(end - 360) - 2, kBarHeight), 3, withAlpha(a.color, t.wrapOpacity));
    }
    p.setFont(appFont(10));
    p.setPen(color(t.muted));
    double rows = kRowPitch * double(shown);
    if (shown < n) {
        p.drawText(QRectF(2, rows, w - 4, kSummaryLine), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("第 %1–%2 个 · 共 %3 个动作").arg(first + 1).arg(first + shown).arg(n));
        rows += kSummaryLine;
    }
    const double axis = rows + 4;
    p.fillRect(QRectF(2, axis, w - 4, 1), color(t.line));
    const QRectF labels(2, axis + 4, w - 4, 12);
    p.drawText(labels, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0.0 ") + unitSuffix(project.units.timeUnit));
    p.drawText(labels, Qt::AlignRight | Qt::AlignTop, tfmt(project.units, project.cycle.durationMs));
    p.restore();
}

namespace {

// The dial's measures for n actions in an area of `size`.
struct MiniDial {
    QPointF c;
    qsizetype n;
    double r0, step, stroke, disc;

    MiniDial(QSizeF size, qsizetype count) : c(size.width() / 2, size.height() / 2), n(count) {
        const double outer = std::max(std::min(size.width(), size.height()) / 2 - 24, 24.0);
        r0 = n > 1 ? 0.34 * outer : 0.6 * outer;
        step = n > 1 ? (outer - r0) / double(n - 1) : 0;
        stroke = step != 0 ? std::clamp(0.5 * step, 6.0, 13.0) : 10;
        disc = double(std::max<qsizetype>(n - 1, 0)) * step + r0 + stroke / 2;
    }
    // Rings closer than their width overlap, and each later ring covers all of the
    // one before but its inner band: only that band is drawn, which looks the same,
    // keeps a long action list cheap and lets the rings be drawn apart from the arcs.
    double band(qsizetype i) const { return i + 1 < n ? std::min(stroke, step) : stroke; }
    double radius(qsizetype i) const { return double(i) * step + r0 - stroke / 2 + band(i) / 2; }
};

// The disc and its rings change only with the number of actions, the size and the
// theme, not while an action is dragged.
QPixmap miniDialRings(const MiniDial &d, QSizeF size, const Tokens &t, qreal dpr) {
    const QString key = QStringLiteral("tamsel/mini-dial/%1/%2x%3@%4/%5/%6/%7")
                            .arg(d.n)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(t.dialBg)
                            .arg(t.ringOdd)
                            .arg(t.ringEven);
    QPixmap rings;
    if (QPixmapCache::find(key, &rings)) return rings;
    rings = QPixmap((size * dpr).toSize());
    rings.setDevicePixelRatio(dpr);
    rings.fill(Qt::transparent);
    QPainter p(&rings);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.dialBg));
    p.drawEllipse(d.c, d.disc, d.disc);
    p.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < d.n; ++i) {
        p.setPen(QPen(color(i % 2 ? t.ringOdd : t.ringEven), d.band(i)));
        p.drawEllipse(d.c, d.radius(i), d.radius(i));
    }
    p.end();
    QPixmapCache::insert(key, rings);
    return rings;
}

} // namespace

void paintMiniCircular(QPainter &p, QSizeF size, const Project &project, const Tokens &t) {
    const MiniDial d(size, project.actions.size());
    p.save();
    p.drawPixmap(QPointF(0, 0), miniDialRings(d, size, t, p.device()->devicePixelRatioF()));
    p.setRenderHint(QPainter::Antialiasing);
    // Filled as the canvas fills its arcs: in an image, straight into its pixels.
    const ShapeFill fill(p);
    for (qsizetype i = 0; i < d.n; ++i) {
        const Action &a = project.actions[i];
        const double end = a.startAngle + a.durationAngle;
        const bool wraps = end > 360;
        for (const auto &[from, to] : splitArcs(a.startAngle, end))
            fill.fillArc(d.c, d.radius(i), from, to, d.band(i), !wraps, withAlpha(a.color, 0.95));
    }
    const QPointF c = d.c;
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.accent));
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - d.disc - 6), QPointF(c.x() - 7, c.y() - d.disc - 18),
                             QPointF(c.x() + 7, c.y() - d.disc - 18)}));
    p.setFont(appFont(11));
    p.setPen(color(t.text));
    p.drawText(QRectF(0, c.y() - 8, size.width(), 16), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("360°"));
    p.restore();
}

// ---- the card

PreviewCard::PreviewCard(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
}

bool PreviewCard::_barPreview() const { return _controller.project().viewState.mode == ViewMode::circular; }

QRectF PreviewCard::_area() const {
    const double below = _barPreview() ? kCardPadding : kCaptionHeight + kCardPadding;
    return QRectF(kCardPadding, kCardBodyTop, width() - 2 * kCardPadding, height() - kCardBodyTop - below);
}

bool PreviewCard::refresh(int maxHeight) {
    const int frame = kCardBodyTop + kCardPadding;
    int h;
    if (_barPreview()) {
        // A long action list shows some of its rows rather than covering the canvas.
        const qsizetype n = _controller.project().actions.size();
        const qsizetype rows = miniBarRows(maxHeight - frame, n);
        if (rows < std::min(n, kMinRows)) return false;
        h = frame + int(std::ceil(rows < n ? kRowPitch * double(rows) + kSummaryLine + kAxisPart : miniBarHeight(n)));
    } else {
        h = std::min(frame + kDialHeight + kCaptionHeight, maxHeight);
    }
    if (h != height()) setFixedHeight(h);
    _stale = true;
    update();
    return true;
}

void PreviewCard::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    const Project &project = _controller.project();
    QPainter p(this);
    paintCard(p, rect(), t);
    const bool bars = _barPreview();
    paintCardHeading(p, rect(), bars ? QStringLiteral("条形节拍预览（实时联动）") : QStringLiteral("圆周节拍预览（实时联动）"),
                     t.text);
    // Painted into an image of its own first: hundreds of thin arcs straight onto the
    // widget cost many times more.
    const QRectF area = _area();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    // Painted again only when the project or the card changed, not for the
    // canvas repainted beneath it.
    if (_stale || _buffer.size() != pixels || _buffer.devicePixelRatio() != ratio) {
        if (_buffer.size() != pixels) _buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _buffer.setDevicePixelRatio(ratio);
        _buffer.fill(Qt::transparent);
        QPainter mini(&_buffer);
        (bars ? paintMiniBar : paintMiniCircular)(mini, area.size(), project, t);
        _stale = false;
    }
    p.drawImage(area.topLeft(), _buffer);
    if (bars) return;
    p.setFont(appFont(11));
    p.setPen(color(t.textSoft));
    p.drawText(QRectF(area.left(), area.bottom(), area.width(), kCaptionHeight), Qt::AlignCenter,
               QStringLiteral("12 点钟起始 · 顺时针 · 每层一环"));
}

} // namespace tamsel
