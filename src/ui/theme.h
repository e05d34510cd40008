#pragma once

#include "theme/tokens.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace tamsel {

class AppController;

// The palette and style sheet of the whole application, built from the
// tokens, and the tokens currently in force (`tok`).
QPalette buildPalette(const Tokens &t);
QString buildStyleSheet(const Tokens &t);
QFont appFont(double pixelSize = 12, int weight = 400);

// Token colours as style-sheet values: "#rrggbb"; "#aarrggbb" at an opacity;
// "rgba(r,g,b,a)" with alpha as 0…255.
QString hexColor(QRgb c);
QString argbColor(QRgb c, double opacity = 1.0);
QString rgbaColor(QRgb c, double opacity = 1.0);

// Installs the palette, font and style sheet of the tokens application-wide.
void applyTheme(const Tokens &t);

// The tokens in force: those of the brightness of the controller the window
// follows (light while there is none). The controller changes its brightness
// before it notifies, so every screen that refreshes then reads the new ones.
const Tokens &tok();
// The window's controller, or nullptr when the window goes.
void followTheme(const AppController *controller);

} // namespace tamsel
