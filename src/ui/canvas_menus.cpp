// The canvas's popup menus and the zone rename dialog.

#include "state/app_controller.h"
#include "state/group_edits.h"
#include "ui/canvas_view.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// A popup of the given (value, label) items at `global`; the value chosen, or
// an empty text when dismissed.
QString choose(QWidget *parent, QPoint global, std::initializer_list<std::pair<const char *, QString>> items) {
    // The menu lives on the stack and is destroyed when this function returns.
    QMenu menu(parent);
    const Tokens &t = tok();
    // Coloured from the current theme tokens, with the hovered item tinted in accent at 12%.
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 6px 0; }"
                                      "QMenu::item { color: %3; min-height: 48px; max-height: 48px; padding: 0 28px 0 20px; }"
                                      "QMenu::item:selected { background: %4; }")
                           .arg(argbColor(t.surface), argbColor(t.line), argbColor(t.text), argbColor(t.accent, 0.12)));
    menu.setFont(appFont(13));
    // Each action carries its value as data, so the caller compares values and never the shown
    // labels.
    for (const auto &[value, label] : items) menu.addAction(label)->setData(QString::fromLatin1(value));
    // exec runs a nested event loop until an item is chosen or the menu is dismissed; dismissal
    // returns a null action, and so an empty value.
    const QAction *chosen = menu.exec(global);
    return chosen ? chosen->data().toString() : QString();
}

} // namespace

// A zone under the point takes the zone menu before any action is considered; a point over neither
// opens nothing.
void CanvasView::_contextMenu(QPointF local) {
    const MenuTarget target = menuTargetAt(_controller.project(), size(), _toLogical(local));
    if (target.zone >= 0) {
        _zoneMenu(local, target.zone);
        return;
    }
    if (!target.action) return;
    const QString id = target.action->id;
    // Selecting first makes the action the selection, so "duplicate" copies this action through
    // duplicateSelected.
    _controller.select(id);
    // The menu's nested event loop may delete this view, so the guard is checked before any member
    // is touched afterwards.
    QPointer<CanvasView> self(this);
    // Both the labels and the layer steps of the two layer items depend on the view mode.
    const auto [up, down] = layerCommands(_controller.project().viewState.mode);
    const QString value = choose(this, mapToGlobal(local.toPoint()),
                                 {{"add-dep", QStringLiteral("添加依赖…")},
                                  {"interlock", QStringLiteral("互锁…")},
                                  {"layer-up", up.label},
                                  {"layer-down", down.label},
                                  {"duplicate", QStringLiteral("复制动作")},
                                  {"delete", QStringLiteral("删除动作")}});
    if (!self) return;
    // An empty value from a dismissed menu matches none of these and changes nothing.
    if (value == QLatin1String("add-dep")) openDependencyEditor(this, _controller, id);
    else if (value == QLatin1String("interlock")) openInterlockDialog(this, _controller, id);
    else if (value == QLatin1String("layer-up")) _controller.changeLayer(id, up.delta);
    else if (value == QLatin1String("layer-down")) _controller.changeLayer(id, down.delta);
    else if (value == QLatin1String("duplicate")) _controller.duplicateSelected();
    else if (value == QLatin1String("delete")) _controller.deleteAction(id);
}

void CanvasView::_zoneMenu(QPointF local, int index) {
    QPointer<CanvasView> self(this);
    const QString value = choose(this, mapToGlobal(local.toPoint()),
                                 {{"rename", QStringLiteral("重命名分区")},
                                  {"insert", QStringLiteral("在其后插入分区")},
                                  {"delete", QStringLiteral("删除此分区")},
                                  {"edit-all", QStringLiteral("编辑全部…")}});
    if (!self) return;
    // The zones are read only after the menu closes, and the index is checked against them again,
    // because the nested loop can run other events that change the project.
    const QList<PhaseZone> &zones = _controller.project().phaseZones;
    if (index >= zones.size()) return;
    if (value == QLatin1String("rename")) {
        _renameZone(index);
    } else if (value == QLatin1String("insert")) {
        // Each branch hands the whole new zone list to the controller together with its status
        // message.
        _controller.setPhaseZones(zonesWithInsertAfter(zones, index), QStringLiteral("已插入分区"));
    } else if (value == QLatin1String("delete")) {
        // A copy is edited, since the zones read from the project are const.
        QList<PhaseZone> rest = zones;
        rest.removeAt(index);
        _controller.setPhaseZones(rest, QStringLiteral("已删除分区"));
    } else if (value == QLatin1String("edit-all") && isVisible()) {
        openPhaseZoneDialog(this, _controller);
    }
}

void CanvasView::_renameZone(int index) {
    // Checked on entry because a double tap also calls this with its own zone index.
    if (index < 0 || index >= _controller.project().phaseZones.size()) return;
    // Stays unset unless OK is clicked; the field's text is read inside the block, while the box
    // and its field still exist.
    std::optional<QString> name;
    {
        AlertBox box(this, QStringLiteral("重命名相位分区"));
        auto *label = new QLabel(QStringLiteral("分区名称"));
        label->setFont(appFont(12));
        auto *field = new QLineEdit(_controller.project().phaseZones[index].name);
        field->setMinimumWidth(320);
        box.content()->addWidget(label);
        box.content()->addWidget(field);
        box.addButton(QStringLiteral("取消"), ButtonKind::text);
        QPushButton *ok = box.addButton(QStringLiteral("确定"), ButtonKind::filled);
        // Only the button confirms: Enter in the field does nothing.
        box.setDefaultButton(nullptr);
        box.setInitialFocus(field);
        box.exec();
        // Cancel or closing the box leaves the name unset; the text is trimmed, so "  Run "
        // becomes "Run".
        if (box.clicked() == ok) name = field->text().trimmed();
    }
    // An empty or all-space name keeps the old name.
    if (!name || name->isEmpty()) return;
    QList<PhaseZone> zones = _controller.project().phaseZones;
    // The dialog also runs a nested loop, so the index is checked again against the current zones.
    if (index >= zones.size()) return;
    // Only the chosen zone's name is replaced.
    zones[index] = zones[index].copyWith({.name = *name});
    // The status message quotes the new name in corner brackets.
    _controller.setPhaseZones(zones, QStringLiteral("分区已重命名为「") + *name + QStringLiteral("」"));
}

} // namespace tamsel
