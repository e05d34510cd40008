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

// Installs the theme application-wide; tok() answers it from then on.
void applyTheme(const Tokens &t);
const Tokens &tok();

} // namespace tamsel
