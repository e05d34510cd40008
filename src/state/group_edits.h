#pragma once

#include "model/models.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace tamsel {

// What edits of several actions at once decide: copies, the clipboard's text and
// steps between lanes, as plain functions of the project.

// "A" and the first number from `from` on that names no id in `taken`.
QString freeActionId(const QSet<QString> &taken, int from);

// Copies of `sources` to add to `project`: ids after the project's, the links
// among the sources renamed with them and links to any other action dropped, a
// station the project lacks replaced by its first, rows after the project's.
// They keep the order of their lanes above the outermost lane in use; a copy
// that meets another there takes the nearest lane where nothing is in its way.
QList<Action> copiesFor(const Project &project, const QList<Action> &sources);

// The selected actions in project order.
QList<Action> selectedActions(const Project &project);

// The clipboard's text for `actions`: the file of `project` holding only them,
// with the links among them.
QByteArray clipboardText(const Project &project, const QList<Action> &actions);
// The actions of a clipboard text; none when it is no project or holds no action.
std::optional<QList<Action>> actionsFromClipboard(const QString &text);

// The distinct layers of the actions, ascending: the lanes.
QList<int> lanesOf(const ActionList &actions);
// The lane `steps` lanes on from `layer`, as a drag goes: past the last lane a
// new one after it, before the first the first.
int laneStepped(const QList<int> &lanes, int layer, int steps);
// How many lanes on from `from` the lane `to` lies, a new one after the last counting as one more.
int lanesBetween(const QList<int> &lanes, int from, int to);

// How far the arrow keys move actions along the cycle: the snap angle, or 1°
// when it is no usable step.
double keyStep(const UnitSettings &units);

// The two layer commands as the view shows them: towards the top of the screen
// (the row above, the ring outside) first, each with its change of layer.
struct LayerCommand {
    QString label;
    int delta;
};
std::array<LayerCommand, 2> layerCommands(ViewMode mode);

} // namespace tamsel
