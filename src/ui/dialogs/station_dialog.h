#pragma once

#include "model/models.h"
#include "ui/dialogs.h"

#include <QHash>

class QLabel;
class QVBoxLayout;

namespace tamsel {

class AppController;
class StationRow;

// The station list being edited, by position.
class StationListEdit {
public:
    explicit StationListEdit(QList<Station> stations) : _stations(std::move(stations)) {}
    const QList<Station> &stations() const { return _stations; }
    int indexOf(const QString &id) const;

    // A blank name keeps the station's current one.
    void rename(int index, const QString &text);
    void recolor(int index, QRgb rgb);
    void move(int index, int delta);
    // The last station stays.
    void remove(int index);
    void add();
    // "ST" and the first free number from the count + 1 on.
    QString _nextId() const;
    // The list as applied: orders renumbered 0, 1, 2… in list order.
    QList<Station> saved() const;

private:
    QList<Station> _stations;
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
