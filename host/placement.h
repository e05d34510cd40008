#pragma once

#include <QRect>

namespace tamsel {

// The main window's first placement, in logical units: at (10, 10), 94 % of
// the screen. scale = dpi ÷ 96, or 1 when the screen reports no dpi.
QRect initialPlacement(int screenWidthPx, int screenHeightPx, double dpi);

} // namespace tamsel
