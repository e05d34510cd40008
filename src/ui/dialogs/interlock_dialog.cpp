/*
 * Edits the interlocks of one action, that is, pairs of actions that must not run at the same
 * time. The dialog works on InterlockListEdit, a copy of the project's list. Nothing reaches the
 * project until openInterlockDialog sees the confirm button and a changed list, and only then
 * hands the list to the controller. Each add or removal changes the copy and then calls
 * _rebuild(), which redraws the partner rows and refills the drop-down with the actions still free
 * to pair.
 */
#include "ui/dialogs/interlock_dialog.h"

#include "state/app_controller.h"
#include "ui/controls/buttons.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tamsel {

namespace {
// Matches a pair in either order: (A, B) matches a stored {B, A} as well as {A, B}.
bool pairs(const Interlock &l, const QString &a, const QString &b) {
    return (l.firstId == a && l.secondId == b) || (l.firstId == b && l.secondId == a);
}
} // namespace

QStringList InterlockListEdit::partnersOf(const QString &id) const {
    QStringList out;
    for (const Interlock &l : _interlocks) {
        // Self-pairs are skipped, and a pair that is listed twice yields its partner twice.
        if (l.firstId == id && l.secondId != id) out.append(l.secondId);
        else if (l.secondId == id && l.firstId != id) out.append(l.firstId);
    }
    return out;
}

bool InterlockListEdit::add(const QString &id, const QString &other) {
    if (id == other) return false;
    for (const Interlock &l : _interlocks)
        if (pairs(l, id, other)) return false;
    // The pair is stored with `id` first. The order has no further meaning, because every lookup
    // goes through pairs().
    _interlocks.append({id, other});
    return true;
}

void InterlockListEdit::remove(const QString &id, const QString &other) {
    // Drops every entry of the pair, whichever way round it is stored; nothing happens when the
    // pair is absent.
    _interlocks.removeIf([&](const Interlock &l) { return pairs(l, id, other); });
}

// _project is only a reference and must outlive the dialog. _edit starts as a copy of the
// project's interlocks.
InterlockDialog::InterlockDialog(QWidget *parent, const Project &project, const QString &actionId)
    : AlertBox(parent, actionId + QStringLiteral(" 的互锁动作")), _project(project), _id(actionId),
      _edit(project.interlocks), _rows(new QVBoxLayout), _other(new DropDown),
      _add(dialogButton(QStringLiteral("添加"), ButtonKind::tonal)) {
    setStyleSheet(formStyleSheet());
    QVBoxLayout *layout = formColumn(content(), 420);
    layout->addWidget(styledLabel(QStringLiteral("互锁的两个动作在循环中不得同时执行"), 12, tok().textSoft));
    _rows->setSpacing(6);
    layout->addLayout(_rows);

    auto *choice = new QWidget;
    auto *addRow = new QHBoxLayout(choice);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(8);
    _other->setObjectName(QStringLiteral("partner"));
    addRow->addWidget(_other, 1);
    addRow->addWidget(_add);
    layout->addWidget(labelled(QStringLiteral("互锁动作"), choice));
    connect(_add, &QPushButton::clicked, this, [this] {
        // Index -1, which _rebuild leaves after each refill, means no action is chosen, so Add
        // does nothing until the user picks one. A refused add still rebuilds.
        if (_other->currentIndex() < 0) return;
        _edit.add(_id, _other->currentData().toString());
        _rebuild();
    });

    addButton(QStringLiteral("取消"), ButtonKind::text);
    _ok = addButton(QStringLiteral("确定"), ButtonKind::filled);
    setInitialFocus(_other);
    _rebuild();
}

void InterlockDialog::_rebuild() {
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList partners = _edit.partnersOf(_id);
    // A partner id with no action in the project is still listed, marked as not existing, so a
    // dangling interlock can be seen and removed.
    const auto nameOf = [this](const QString &id) {
        const Action *a = _project.actionById(id);
        return a ? id + u' ' + a->name : id + QStringLiteral("（不存在）");
    };
    if (partners.isEmpty()) _rows->addWidget(styledLabel(QStringLiteral("暂无互锁"), 12, tok().faint));
    for (const QString &other : partners) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(styledLabel(_id + QStringLiteral(" ⟷ ") + nameOf(other), 13, tok().text), 1);
        auto *remove = new IconButton(QStringLiteral("close"), QStringLiteral("解除互锁"), row, 16, {28, 28});
        // `other` is captured by value because the row, and the list it came from, are gone after
        // the next rebuild.
        connect(remove, &QAbstractButton::clicked, this, [this, other] {
            _edit.remove(_id, other);
            // After the click has been handled: the row goes with the button.
            QMetaObject::invokeMethod(this, &InterlockDialog::_rebuild, Qt::QueuedConnection);
        });
        h->addWidget(remove);
        _rows->addWidget(row);
    }
    _other->clear();
    for (const Action &a : _project.actions)
        if (a.id != _id && !partners.contains(a.id)) _other->addItem(a.id + u' ' + a.name, a.id);
    _other->setCurrentIndex(-1);
    // With nothing left to pair, Add is disabled as well as having no choice.
    _add->setEnabled(_other->count() > 0);
}

void openInterlockDialog(QWidget *parent, AppController &controller, const QString &actionId) {
    // An unknown action id opens nothing.
    if (!controller.project().actionById(actionId)) return;
    InterlockDialog dialog(parent, controller.project(), actionId);
    dialog.exec();
    // Only a confirmed dialog whose list differs from the project's reaches the controller, so
    // confirming without changes makes no call.
    if (dialog.confirmed() && dialog.interlocks() != controller.project().interlocks)
        controller.setInterlocks(dialog.interlocks());
}

} // namespace tamsel
