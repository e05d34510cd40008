/*
 * Builds the PaintInput a chart is drawn from: the controller's project, critical chain, selection
 * and findings, in the given tokens. The drag fields keep their defaults.
 */
#include "render/paint_input.h"

#include "state/app_controller.h"

namespace tamsel {

PaintInput chartInput(const AppController &controller, const Tokens &tokens) {
    const Project &p = controller.project();
    const Findings &findings = controller.findings();
    return {.project = p,
            .tokens = tokens,
            .criticalIds = controller.criticalIds(),
            .criticalEdges = controller.criticalEdges(),
            .selectedIds = QSet<QString>(p.viewState.selectedIds.begin(), p.viewState.selectedIds.end()),
            .lateLinks = lateLinkKeys(findings),
            .conflictIds = conflictingIds(findings)};
}

} // namespace tamsel
