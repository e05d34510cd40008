/*
 * Turns a token set into an application-wide look and answers which tokens are in force.
 * applyTheme() installs the style, palette, font and style sheet together. tok() reads the
 * brightness of the controller registered through followTheme() on every call, so a widget that
 * paints after a brightness change gets the new tokens without being told.
 */
#include "ui/theme.h"

#include "state/app_controller.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace tamsel {

namespace {
// Not owned. While it is null, tok() falls back to the light tokens.
const AppController *followed = nullptr;
} // namespace

QString hexColor(QRgb c) { return QColor::fromRgb(c).name(); }

QString argbColor(QRgb c, double opacity) { return color(c, opacity).name(QColor::HexArgb); }

QString rgbaColor(QRgb c, double opacity) {
    const QColor q = QColor::fromRgb(c);
    // Alpha is the opacity scaled to 0…255 and rounded: an opacity of 0.5 gives qRound(127.5) =
    // 128.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(qRound(opacity * 255));
}

QPalette buildPalette(const Tokens &t) {
    QPalette p;
    const auto set = [&](QPalette::ColorRole role, QRgb c) { p.setColor(role, color(c)); };
    set(QPalette::Window, t.bg);
    set(QPalette::WindowText, t.text);
    set(QPalette::Base, t.surface);
    set(QPalette::AlternateBase, t.surfaceAlt);
    set(QPalette::Text, t.text);
    set(QPalette::Button, t.surface);
    set(QPalette::ButtonText, t.text);
    set(QPalette::Highlight, t.accent);
    set(QPalette::HighlightedText, t.onColor);
    set(QPalette::ToolTipBase, t.surface);
    set(QPalette::ToolTipText, t.text);
    set(QPalette::PlaceholderText, t.faint);
    set(QPalette::Link, t.accent);
    set(QPalette::Mid, t.line);
    set(QPalette::Dark, t.lineStrong);
    // Disabled text of all three kinds is drawn in faint instead of the style's own dimmed colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color(t.faint));
    return p;
}

QString buildStyleSheet(const Tokens &t) {
    // The five arguments fill %1…%5 in order: surface, text, lineStrong, dialogBg, accent. %1 and
    // %3 serve tooltips, line edits and scroll handles alike.
    return QStringLiteral(
               "QToolTip { background: %1; color: %2; border: 1px solid %3; padding: 4px 6px; border-radius: 6px; }"
               "QDialog { background: %4; }"
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 5px 8px;"
               " selection-background-color: %5; }"
               "QLineEdit:focus { border: 1.4px solid %5; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }"
               "QScrollBar::handle { background: %3; border-radius: 4px; min-height: 24px; min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(hexColor(t.surface), hexColor(t.text), hexColor(t.lineStrong), hexColor(t.dialogBg), hexColor(t.accent));
}

QFont appFont(double pixelSize, int weight) {
    QFont f;
    f.setFamilies(fontFamilies());
    // Pixel sizes are whole numbers: 11.5 rounds to 12.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void applyTheme(const Tokens &t) {
    // Without a QApplication nothing is installed.
    if (!qApp) return;
    // A fresh Fusion style is created on every call, then the palette, font and sheet are set. A
    // call for the other brightness therefore replaces all four.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(buildPalette(t));
    QApplication::setFont(appFont(12));
    qApp->setStyleSheet(buildStyleSheet(t));
}

const Tokens &tok() { return followed ? Tokens::of(followed->brightness()) : Tokens::light(); }

void followTheme(const AppController *controller) { followed = controller; }

} // namespace tamsel
