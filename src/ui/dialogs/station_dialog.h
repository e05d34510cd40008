#pragma once

#include "model/models.h"
#include "ui/dialogs/dialog_frame.h"

#include <QHash>

class QLabel;
class QVBoxLayout;

namespace tamsel {

class AppController;
class StationRow;

// The station list being edited, by position.
class StationListEdit {
public:
    explicit StationListEdit(QList<Station> stations);
    const QList<Station> &stations() const { return _stations; }
    int indexOf(const QString &id) const;

    // A blank name gives the name the station had when the dialog opened, or
    // when it was added; typing never leaves a fragment of a cleared name.
    void rename(int index, const QString &text);
    void recolor(int index, QRgb rgb);
    void move(int index, int delta);
    // The last station stays.
    void remove(int index);
    // A station whose id, name and palette colour no other station has.
    void add();
    // "ST" and the first number from the count + 1 on that this edit has not
    // seen: a removed station's actions must not pass silently to a newcomer.
    QString _nextId() const;
    // The list as applied: orders renumbered 0, 1, 2… in list order.
    QList<Station> saved() const;

private:
    QList<Station> _stations;
    // Every id seen in this edit, with the name it came with.
    QHash<QString, QString> _firstNames;
};

// Adds, removes, renames, recolours and reorders the stations, applied together on "确定".
class StationDialog : public DialogFrame {
public:
    StationDialog(QWidget *parent, AppController &controller);

private:
    // Lays the rows out in list order; a row follows its station id, so its name
    // field keeps what is being typed when rows move.
    void _sync();

    AppController &_controller;
    StationListEdit _edit;
    QHash<QString, StationRow *> _rowById;
    QVBoxLayout *_rows;
    QLabel *_count;
};

} // namespace tamsel
