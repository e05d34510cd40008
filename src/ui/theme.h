#pragma once

#include "theme/tokens.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace tamsel {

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

// Installs the theme application-wide; tok() answers it from then on.
void applyTheme(const Tokens &t);
const Tokens &tok();

} // namespace tamsel
