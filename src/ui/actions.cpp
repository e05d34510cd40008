#include "ui/actions.h"

#include <QAction>
#include <QKeyEvent>

namespace tamsel {

Actions::Actions(QObject *parent) : QObject(parent) {}

QAction *Actions::_make(const QString &text, QKeyCombination keys) {
    // Not added to any widget, so Qt's shortcut map never sees them: it only serves
    // the active window, and nothing makes the main window active again after a
    // modal dialog closes without a window manager. The window's key handler asks forKey.
    auto *action = new QAction(text, this);
    if (keys.key() == Qt::Key_unknown) return action;
    action->setShortcut(keys);
    if (!text.isEmpty()) action->setToolTip(text + u' ' + action->shortcut().toString(QKeySequence::PortableText));
    return action;
}

QAction *Actions::forKey(const QKeyEvent *event) const {
    const auto modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event->key())));
    for (QAction *action : findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return action;
    return nullptr;
}

} // namespace tamsel
