/*
 * Edits a copy of the project's station list and hands it to the controller only on the confirm
 * button. StationListEdit holds the list by position, along with the name each id came with. Each
 * StationRow talks to the edit by station id, looking up the current position at every action,
 * because moves and removals shift positions. Structural changes call StationDialog::_sync, which
 * keeps each id's row widget, deletes the rows of removed stations and lays the rest out in list
 * order. On confirm, saved() renumbers the orders and the controller receives the whole list at
 * once.
 */
#include "ui/dialogs/station_dialog.h"

#include "state/app_controller.h"
#include "ui/controls/buttons.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsel {

StationListEdit::StationListEdit(QList<Station> stations) : _stations(std::move(stations)) {
    // Records the starting ids; add() records the rest, so this map ends up holding every id the
    // edit has seen.
    for (const Station &s : std::as_const(_stations)) _firstNames.insert(s.id, s.name);
}

// Linear search. It gives -1 once the id has been removed, and every mutator below ignores that as
// out of range.
int StationListEdit::indexOf(const QString &id) const {
    for (int i = 0; i < _stations.size(); ++i)
        if (_stations[i].id == id) return i;
    return -1;
}

void StationListEdit::rename(int index, const QString &text) {
    if (index < 0 || index >= _stations.size()) return;
    const QString name = text.trimmed();
    const Station &s = _stations[index];
    // The blank-name fallback comes from _firstNames, which is filled for every id in the
    // constructor and in add.
    _stations[index] = s.copyWith({.name = name.isEmpty() ? _firstNames.value(s.id) : name});
}

void StationListEdit::recolor(int index, QRgb rgb) {
    if (index >= 0 && index < _stations.size()) _stations[index] = _stations[index].copyWith({.color = rgb});
}

void StationListEdit::move(int index, int delta) {
    const int to = index + delta;
    // Both ends must be in range, so moving the first station up or the last one down does
    // nothing.
    if (index < 0 || index >= _stations.size() || to < 0 || to >= _stations.size()) return;
    _stations.move(index, to);
}

void StationListEdit::remove(int index) {
    // With fewer than two stations, or a stale index, the list stays as it is.
    if (_stations.size() > 1 && index >= 0 && index < _stations.size()) _stations.removeAt(index);
}

void StationListEdit::add() {
    const int count = int(_stations.size());
    // True when some station's member, reached through a member pointer, equals the value.
    const auto taken = [this](auto field, const auto &value) {
        return std::any_of(_stations.begin(), _stations.end(), [&](const Station &s) { return s.*field == value; });
    };
    // Numbers start at count + 1 and skip taken names. With "工位 1" and "工位 3", the count is 2, so
    // 3 is tried and 4 is used.
    int number = count + 1;
    while (taken(&Station::name, QStringLiteral("工位 ") + QString::number(number))) ++number;
    // The palette from this place on; when every colour is in use, the one of this place.
    const int palette = int(actionPalette.size());
    QRgb colour = actionPalette[count % palette];
    // Walks the whole palette once, starting at this place's slot and wrapping around, and takes
    // the first colour no station has.
    for (int k = 0; k < palette; ++k)
        if (const QRgb c = actionPalette[(count + k) % palette]; !taken(&Station::color, c)) {
            colour = c;
            break;
        }

    Station s;
    s.id = _nextId();
    s.name = QStringLiteral("工位 ") + QString::number(number);
    s.order = count;
    s.color = colour;
    // Recorded before appending, so _nextId never hands out this id again, even after the station
    // is removed.
    _firstNames.insert(s.id, s.name);
    _stations.append(s);
}

QString StationListEdit::_nextId() const {
    // Always ends, since _firstNames is finite. With ST1–ST3 and ST3 removed, the count is 2; ST3
    // is still recorded, so the next id is ST4.
    for (int k = int(_stations.size()) + 1;; ++k)
        if (const QString id = QStringLiteral("ST") + QString::number(k); !_firstNames.contains(id)) return id;
}

QList<Station> StationListEdit::saved() const {
    QList<Station> out;
    // Orders follow list position, whatever was stored before.
    for (int i = 0; i < _stations.size(); ++i) out << _stations[i].copyWith({.order = i});
    return out;
}

// One station: colour, id, name, up, down and delete. It reports by station id.
class StationRow : public QWidget {
public:
    // Moves and deletions rebuild the row list, so they run on `owner` once the click has ended.
    StationRow(const Station &station, StationListEdit &edit, QObject *owner, const std::function<void()> &structureChanged)
        : _swatch(new ColorSwatch(station.color, 30)),
          _up(new IconButton(QStringLiteral("arrow_upward"), QStringLiteral("上移"))),
          _down(new IconButton(QStringLiteral("arrow_downward"), QStringLiteral("下移"))), _delete(new QToolButton) {
        const Tokens &t = tok();
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Resolves the station's current position from its id at call time. The edit is held by
        // reference, so it must outlive the row, as the dialog's member does.
        const auto index = [&edit, id = station.id] { return edit.indexOf(id); };

        _swatch->setToolTip(QStringLiteral("选择颜色"));
        connect(_swatch, &QAbstractButton::clicked, this, [this, &edit, index] {
            QMenu menu(this);
            for (QRgb c : actionPalette) {
                QPixmap chip(28, 28);
                chip.fill(color(c));
                // The colour's low 24 bits as six upper-case hex digits, zero padded.
                const QString hex = QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
                menu.addAction(QIcon(chip), u'#' + hex)->setData(uint(c));
            }
            // Pops the menu just under the swatch; a dismissed menu returns null and changes
            // nothing.
            if (QAction *chosen = menu.exec(_swatch->mapToGlobal(QPoint(0, _swatch->height() + 4)))) {
                const QRgb c = QRgb(chosen->data().toUInt());
                edit.recolor(index(), c);
                // Only the swatch repaints, because a colour change needs no row rebuild.
                _swatch->setRgb(c);
            }
        });
        layout->addWidget(_swatch);

        QLabel *badge = styledLabel(station.id, 11, t.accent, 600);
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(48);
        badge->setStyleSheet(badge->styleSheet() +
                             QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 4px 8px;")
                                 .arg(hexColor(t.line)));
        layout->addWidget(badge);

        QLineEdit *name = textField(station.name, QStringLiteral("工位名称"));
        connect(name, &QLineEdit::textChanged, this, [&edit, index, name](const QString &text) {
            edit.rename(index(), text);
            // A blank field is flagged, while the stored name falls back to the first name.
            markUnreadable(name, text.trimmed().isEmpty());
        });
        layout->addWidget(name, 1);

        // Builds a slot that runs a StationListEdit method on the row's current index, then
        // rebuilds the rows.
        const auto act = [&edit, index, structureChanged](void (StationListEdit::*op)(int, int), int delta) {
            return [&edit, index, structureChanged, op, delta] {
                (edit.*op)(index(), delta);
                structureChanged();
            };
        };
        connect(_up, &QAbstractButton::clicked, owner, act(&StationListEdit::move, -1), Qt::QueuedConnection);
        connect(_down, &QAbstractButton::clicked, owner, act(&StationListEdit::move, +1), Qt::QueuedConnection);
        layout->addWidget(_up);
        layout->addWidget(_down);

        _delete->setAutoRaise(true);
        _delete->setIconSize(QSize(20, 20));
        _delete->setFixedSize(34, 34);
        // Queued like the moves: _sync deletes this row, which must not happen inside the row's
        // own click.
        connect(_delete, &QToolButton::clicked, owner, [&edit, index, structureChanged] {
            edit.remove(index());
            structureChanged();
        }, Qt::QueuedConnection);
        layout->addWidget(_delete);
    }

    // Called by _sync after every layout: the first row cannot move up, the last cannot move down,
    // and a lone station cannot be deleted.
    void setPlace(bool first, bool last, bool deletable) {
        _up->setEnabled(!first);
        _down->setEnabled(!last);
        _delete->setEnabled(deletable);
        _delete->setCursor(deletable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        _delete->setIcon(icon(QStringLiteral("delete_outline"), color(deletable ? tok().danger : tok().faint), 20));
        _delete->setToolTip(deletable ? QStringLiteral("删除工位") : QStringLiteral("至少保留一个工位"));
    }

private:
    ColorSwatch *_swatch;
    IconButton *_up;
    IconButton *_down;
    QToolButton *_delete;
};

StationDialog::StationDialog(QWidget *parent, AppController &controller)
    : DialogFrame(parent, QStringLiteral("工位管理")), _controller(controller), _edit(controller.project().stations),
      _rows(new QVBoxLayout), _count(styledLabel({}, 12, tok().muted)) {
    auto *content = new QWidget;
    content->setStyleSheet(formStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(dialogHeader(
        QStringLiteral("precision_manufacturing"), windowTitle(),
        QStringLiteral("可增删工位、改名称与颜色、调整顺序；删除工位后其动作自动改挂到第一个工位")));
    layout->addWidget(divider());

    auto *list = new QWidget;
    _rows->setContentsMargins(0, 0, 6, 0);
    _rows->setSpacing(8);
    // The stretch stays last; _sync inserts rows before it at positions 0 to n−1.
    _rows->addStretch();
    list->setLayout(_rows);
    layout->addWidget(scrollingBody(list), 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *add = addRowButton(QStringLiteral("添加工位"));
    connect(add, &QPushButton::clicked, this, [this] {
        _edit.add();
        _sync();
    });
    buttons->addWidget(add);
    buttons->addWidget(_count);
    buttons->addStretch();
    QPushButton *ok = addCancelAndConfirm(this, buttons, QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // Applied as one list, with a status that counts the stations.
        const QList<Station> stations = _edit.saved();
        _controller.setStations(stations, QStringLiteral("工位已更新（%1 个）").arg(stations.size()));
        accept();
    });
    layout->addWidget(divider());
    layout->addLayout(buttons);

    setBody(scaledDialogBox(parent, content, 640, 560));
    setDefaultButton(ok);
    setInitialFocus(ok);
    _sync();
}

void StationDialog::_sync() {
    const QList<Station> &stations = _edit.stations();
    QSet<QString> ids;
    for (const Station &s : stations) ids.insert(s.id);
    // Rows whose id has left the list are deleted first.
    for (auto it = _rowById.begin(); it != _rowById.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = _rowById.erase(it);
    }
    // Surviving rows are only taken out of the layout, not deleted, so their fields keep what was
    // typed.
    for (StationRow *row : std::as_const(_rowById)) _rows->removeWidget(row);
    for (int i = 0; i < stations.size(); ++i) {
        // A new id inserts a null pointer here, which is replaced by a fresh row.
        StationRow *&row = _rowById[stations[i].id];
        if (!row) row = new StationRow(stations[i], _edit, this, [this] { _sync(); });
        // Inserting at i in list order keeps each row ahead of the trailing stretch.
        _rows->insertWidget(i, row);
        row->setPlace(i == 0, i == stations.size() - 1, stations.size() > 1);
    }
    _count->setText(QStringLiteral("共 %1 个工位").arg(stations.size()));
}

void openStationDialog(QWidget *parent, AppController &controller) {
    StationDialog dialog(parent, controller);
    dialog.exec();
}

} // namespace tamsel
