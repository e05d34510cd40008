/*
 * Defines the two colour sets, the font order and the logo painter. light() and dark() each build
 * one Tokens as a function-local static on first call and return a reference to it. Every caller,
 * including Tokens::of, therefore shares the same object for the life of the program. paintAppLogo
 * scales every length from the shorter side of its box.
 */
#include "theme/tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tamsel {

const Tokens &Tokens::light() {
    // Designated initialisers must follow the field order declared in Tokens, so a new field goes
    // in the same place here, in dark() and in the struct.
    static const Tokens t{
        .bg = 0xFFEAEFF6,
        .bgRaised = 0xFFFFFFFF,
        .canvasBg = 0xFFF5F8FC,
        .chrome = 0xFFFFFFFF,
        .surface = 0xFFFFFFFF,
        .surfaceAlt = 0xFFF6F9FC,
        .dialogBg = 0xFFFFFFFF,
        .line = 0xFFE4EAF3,
        .lineStrong = 0xFFC9D6E5,
        .text = 0xFF1B2740,
        .textSoft = 0xFF334155,
        .muted = 0xFF4A5A72,
        .faint = 0xFF8FA0B8,
        .accent = 0xFF0284C7,
        .accent2 = 0xFF7C3AED,
        .ok = 0xFF059669,
        .warn = 0xFFC2740A,
        .danger = 0xFFDC2626,
        .depFs = 0xFF15803D,
        .depSs = 0xFFB45309,
        .critical = 0xFF0284C7,
        .onColor = 0xFFFFFFFF,
        .dialBg = 0xFFEEF3F9,
        .onBar = 0xFF0B1018,
        .onCritical = 0xFFFFFFFF,
        .ringEven = 0xFFE8EFF8,
        .ringOdd = 0xFFDBE5F1,
        .ringEdge = 0xFFC2D2E4,
        .ringLabel = 0xFF8FA3BC,
        .tipBg = 0xFFF3F7FB,
        .track = 0xFFDFE8F2,
        .selectionBg = 0xFFDCEFFF,
        .surfaceDim = 0xFFD6E0EC,
        .shadow = 0xFF7C8FA6,
        .shadowOpacity = 0.16,
        .barOutline = 0xFF0F172A,
        .ink = 0xFF0F172A,
        .wrapOpacity = 0.55,
        .brightness = Brightness::light};
    return t;
}

const Tokens &Tokens::dark() {
    // Same fields in the same order as light(); a field left out would be value-initialised to
    // zero.
    static const Tokens t{
        .bg = 0xFF0B1018,
        .bgRaised = 0xFF0E1520,
        .canvasBg = 0xFF0A0F18,
        .chrome = 0xFF0F1622,
        .surface = 0xFF121A28,
        .surfaceAlt = 0xFF0F1723,
        .dialogBg = 0xFF101827,
        .line = 0xFF1F2C40,
        .lineStrong = 0xFF2A3A52,
        .text = 0xFFE8EEFC,
        .textSoft = 0xFFCFD9EA,
        .muted = 0xFF8EA0BD,
        .faint = 0xFF5C6F8C,
        .accent = 0xFF4CC9F0,
        .accent2 = 0xFF7C5CFF,
        .ok = 0xFF34D399,
        .warn = 0xFFFFD166,
        .danger = 0xFFFF6B6B,
        .depFs = 0xFF4ADE80,
        .depSs = 0xFFFFD166,
        .critical = 0xFF4CC9F0,
        .onColor = 0xFF0B1018,
        .dialBg = 0xFF0C1320,
        .onBar = 0xFF0A0F18,
        .onCritical = 0xFF04121B,
        .ringEven = 0xFF18222F,
        .ringOdd = 0xFF121A28,
        .ringEdge = 0xFF26374F,
        .ringLabel = 0xFF42597A,
        .tipBg = 0xFF131D2E,
        .track = 0xFF1B2740,
        .selectionBg = 0xFF182437,
        .surfaceDim = 0xFF1C2940,
        .shadow = 0xFF000000,
        .shadowOpacity = 0.32,
        .barOutline = 0xFFFFFFFF,
        .ink = 0xFF04080F,
        .wrapOpacity = 0.45,
        .brightness = Brightness::dark};
    return t;
}

// Listed in order of preference, ending with the generic sans-serif family.
QStringList fontFamilies() {
    return {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};
}

void paintAppLogo(QPainter &p, const QRectF &box) {
    // Every length below is a fraction of s, so the logo scales with the box, and a non-square box
    // uses only its top-left square.
    const double s = qMin(box.width(), box.height());
    const QPointF c = box.topLeft() + QPointF(s / 2, s / 2);
    const QRectF square(box.topLeft(), QSizeF(s, s));
    // save() and restore() leave the caller's pen, brush and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // A vertical gradient fills the rounded square, then the same shape is outlined in white at
    // 14% opacity.
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, QColor(0x18, 0x21, 0x3D));
    fill.setColorAt(1, QColor(0x0C, 0x12, 0x26));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(square, 0.27 * s, 0.27 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(0xFFFFFFFF, 0.14), 0.018 * s));
    p.drawRoundedRect(square, 0.27 * s, 0.27 * s);

    // The ring leaves a 68° gap centred on twelve o'clock: it starts 56° above
    // three o'clock and runs 292° clockwise (Qt angles run counter-clockwise).
    const double r = 0.293 * s;
    p.setPen(QPen(QColor(0x4C, 0xC9, 0xF0), 0.062 * s, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree, hence each * 16.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 56 * 16, -292 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white dot sits on the ring's topmost point, in the middle of its gap.
    p.drawEllipse(c - QPointF(0, r), 0.042 * s, 0.042 * s);

    // Four points trace a step: across, up, then across again. The last point also centres the
    // round dot drawn after the line.
    const QPointF step[] = {c + QPointF(-0.146 * s, 0.088 * s), c + QPointF(-0.010 * s, 0.088 * s),
                            c + QPointF(-0.010 * s, -0.059 * s), c + QPointF(0.166 * s, -0.059 * s)};
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF, 0xD1, 0x66), 0.057 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(step, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x34, 0xD3, 0x99));
    p.drawEllipse(step[3], 0.037 * s, 0.037 * s);
    p.restore();
}

} // namespace tamsel
