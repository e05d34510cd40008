/*
 * Copy, cut and paste of the selected actions through the system clipboard, with each result
 * reported in the controller's status line. Copy and cut share selectionText, which turns the
 * selection into text with clipboardText and also reports how many actions were selected, so an
 * empty selection does nothing. Paste turns clipboard text back into actions with
 * actionsFromClipboard.
 */
#include "ui/edit_commands.h"

#include "state/app_controller.h"
#include "state/group_edits.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tamsel {

namespace {

// The text for the selection, or an empty one when nothing is selected.
QString selectionText(const AppController &controller, qsizetype &count) {
    const QList<Action> actions = selectedActions(controller.project());
    count = actions.size();
    return actions.isEmpty() ? QString() : QString::fromUtf8(clipboardText(controller.project(), actions));
}

} // namespace

void copySelected(AppController &controller) {
    qsizetype count = 0;
    const QString text = selectionText(controller, count);
    // With no actions selected, the clipboard and the status line stay untouched.
    if (!count) return;
    QGuiApplication::clipboard()->setText(text);
    controller.setStatus(QStringLiteral("已复制 %1 个动作").arg(count));
}

void cutSelected(AppController &controller) {
    qsizetype count = 0;
    const QString text = selectionText(controller, count);
    if (!count) return;
    // A refused cut leaves the clipboard as it was.
    if (controller.removeActions(controller.project().viewState.selectedIds,
                                 QStringLiteral("已剪切 %1 个动作").arg(count)))
        QGuiApplication::clipboard()->setText(text);
}

void pasteActions(AppController &controller) {
    // Clipboard text that holds no readable actions yields no value, and only the status line
    // reports it.
    if (const auto actions = actionsFromClipboard(QGuiApplication::clipboard()->text()))
        controller.pasteActions(*actions);
    else
        controller.setStatus(QStringLiteral("剪贴板中没有动作"));
}

} // namespace tamsel
