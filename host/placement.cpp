/*
 * Logical size is device pixels ÷ (dpi ÷ 96) × 0.94: 3840 px at 192 dpi gives 1804.
 */
#include "placement.h"

namespace tamsel {

QRect initialPlacement(int screenWidthPx, int screenHeightPx, double dpi) {
    const double scale = dpi > 0 ? dpi / 96 : 1;
    return {10, 10, int(screenWidthPx / scale * 0.94), int(screenHeightPx / scale * 0.94)};
}

} // namespace tamsel
