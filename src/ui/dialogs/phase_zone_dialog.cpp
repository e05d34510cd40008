/*
 * Edits the project's phase zones as a list of rows. ZoneListEdit keeps the zones being edited
 * and, index for index, a list of fallback values. Each keystroke in a row passes the raw texts to
 * update(), which keeps the fallback for any field that is blank or not a number while that field
 * is outlined. Adding, removing or restoring defaults changes the list and rebuilds every row;
 * typing does not, so focus stays in the field. Confirm writes the whole list through the
 * controller in one step, and cancel drops it.
 */
#include "ui/dialogs/phase_zone_dialog.h"

#include "model/numbers.h"
#include "state/app_controller.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace tamsel {

// Whole angles print without decimals, so 90.0 shows as "90"; other values go through plainNumber.
QString _fmt(double angle) { return angle == std::trunc(angle) ? fixed(angle, 0) : plainNumber(angle); }

void ZoneListEdit::update(int index, const QString &name, const QString &start, const QString &end) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= _zones.size()) return;
    const PhaseZone &first = _first[index];
    const QString trimmed = name.trimmed();
    // A blank name or unreadable angle keeps that row's fallback value, not the last readable one.
    // With a fallback start of 90, typing "9" stores 9, and then "9x" stores 90 again.
    _zones[index] = _zones[index].copyWith({
        .name = trimmed.isEmpty() ? first.name : trimmed,
        .startAngle = parseNumber(start).value_or(first.startAngle),
        .endAngle = parseNumber(end).value_or(first.endAngle),
    });
}

void ZoneListEdit::add() {
    // A new row runs from 0 to 30, and the same values become its fallback.
    const PhaseZone zone{QStringLiteral("新分区"), 0, 30};
    _zones.append(zone);
    _first.append(zone);
}

void ZoneListEdit::remove(int index) {
    if (index < 0 || index >= _zones.size()) return;
    // Both lists lose the same index, so they stay aligned.
    _zones.removeAt(index);
    _first.removeAt(index);
}

// The fallbacks become the defaults too, so any later unreadable input falls back to a default
// zone.
void ZoneListEdit::restoreDefaults() { _zones = _first = defaultPhaseZones(); }

namespace {

using RowChanged = std::function<void(const QString &name, const QString &start, const QString &end)>;

// One zone: name, start, a dash, end and a delete button. The removal rebuilds
// the rows, so it runs on `owner` once the click has ended.
QWidget *zoneRow(const PhaseZone &zone, const RowChanged &changed, QObject *owner, const std::function<void()> &removed) {
    const Tokens &t = tok();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLineEdit *name = textField(zone.name, QStringLiteral("名称"));
    QLineEdit *start = textField(_fmt(zone.startAngle), QStringLiteral("起始°"));
    QLineEdit *end = textField(_fmt(zone.endAngle), QStringLiteral("结束°"));
    for (QLineEdit *angle : {start, end}) {
        angle->setFixedWidth(110);
        angle->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Every change re-marks all three fields and passes all three raw texts, so update() sees the
    // whole row each time.
    const auto emitRow = [=] {
        markUnreadable(name, name->text().trimmed().isEmpty());
        markUnreadable(start, !parseNumber(start->text()));
        markUnreadable(end, !parseNumber(end->text()));
        changed(name->text(), start->text(), end->text());
    };
    // The row is the context of each connection, so the connections end when the row is deleted.
    for (QLineEdit *field : {name, start, end}) QObject::connect(field, &QLineEdit::textChanged, row, emitRow);
    layout->addWidget(name, 1);
    layout->addWidget(start);
    layout->addWidget(styledLabel(QStringLiteral("–"), 14, t.muted));
    layout->addWidget(end);
    auto *remove = new QToolButton;
    remove->setIcon(icon(QStringLiteral("delete_outline"), color(t.danger), 20));
    remove->setIconSize(QSize(20, 20));
    remove->setToolTip(QStringLiteral("删除分区"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setFixedSize(34, 34);
    // With `owner` as the context, the queued removal is dropped if the dialog is destroyed before
    // it runs.
    QObject::connect(remove, &QToolButton::clicked, owner, removed, Qt::QueuedConnection);
    layout->addWidget(remove);
    return row;
}

} // namespace

// _edit starts from the project's zones, and _emptyNote is the warning shown while the list is
// empty.
PhaseZoneDialog::PhaseZoneDialog(QWidget *parent, AppController &controller)
    : DialogFrame(parent, QStringLiteral("相位分区")), _controller(controller),
      _edit(controller.project().phaseZones), _rows(new QVBoxLayout),
      // An empty list would come back from the file as the default zones.
      _emptyNote(styledLabel(QStringLiteral("至少保留一个分区；不需要时可在「显示选项」中关闭「相位分区标注」"), 12,
                             tok().warn)) {
    auto *content = new QWidget;
    content->setStyleSheet(formStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(dialogHeader(QStringLiteral("donut_large"), windowTitle(),
                                   QStringLiteral("名称 / 起止角 / 数量均可编辑；允许区间重叠，结束角 > 360° 表示跨圈")));
    layout->addWidget(divider());

    auto *list = new QWidget;
    _rows->setContentsMargins(0, 0, 6, 0);
    _rows->setSpacing(8);
    list->setLayout(_rows);
    // The rows scroll inside a stretch-1 area, while the header, the note and the buttons stay in
    // place.
    layout->addWidget(scrollingBody(list), 1);
    _emptyNote->setWordWrap(true);
    layout->addWidget(_emptyNote);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *add = addRowButton(QStringLiteral("添加分区"));
    connect(add, &QPushButton::clicked, this, [this] {
        _edit.add();
        _rebuildRows();
    });
    buttons->addWidget(add);
    QPushButton *defaults = dialogButton(QStringLiteral("恢复默认"), ButtonKind::text);
    connect(defaults, &QPushButton::clicked, this, [this] {
        _edit.restoreDefaults();
        _rebuildRows();
    });
    buttons->addWidget(defaults);
    buttons->addStretch();
    _ok = addCancelAndConfirm(this, buttons, QStringLiteral("确定"));
    // Confirm always writes the list with its status text, even when nothing changed, and then
    // closes.
    connect(_ok, &QPushButton::clicked, this, [this] {
        _controller.setPhaseZones(_edit.zones(), QStringLiteral("相位分区已更新"));
        accept();
    });
    layout->addWidget(divider());
    layout->addLayout(buttons);

    setBody(scaledDialogBox(parent, content, 620, 560));
    setDefaultButton(_ok);
    setInitialFocus(_ok);
    // This runs last because it enables _ok, which exists only once addCancelAndConfirm has
    // returned.
    _rebuildRows();
}

void PhaseZoneDialog::_rebuildRows() {
    // Clears every item, the trailing stretch included. For a stretch, widget() is null, and
    // deleting null does nothing.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<PhaseZone> &zones = _edit.zones();
    if (zones.isEmpty()) {
        QLabel *empty = styledLabel(QStringLiteral("暂无分区，点击下方「添加分区」"), 13, tok().faint);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        _rows->addWidget(empty);
    }
    for (int i = 0; i < zones.size(); ++i) {
        // Each row's callbacks capture its index. Any add or removal rebuilds all rows, so the
        // captured indexes never go stale.
        _rows->addWidget(zoneRow(
            zones[i], [this, i](const QString &n, const QString &s, const QString &e) { _edit.update(i, n, s, e); }, this,
            [this, i] {
                _edit.remove(i);
                _rebuildRows();
            }));
    }
    _rows->addStretch();
    // An empty list disables confirm and shows the note, so the controller never receives zero
    // zones from this dialog.
    _ok->setEnabled(!zones.isEmpty());
    _emptyNote->setVisible(zones.isEmpty());
}

void openPhaseZoneDialog(QWidget *parent, AppController &controller) {
    PhaseZoneDialog dialog(parent, controller);
    // Changes are applied inside the confirm handler, so nothing is read back after exec().
    dialog.exec();
}

} // namespace tamsel
