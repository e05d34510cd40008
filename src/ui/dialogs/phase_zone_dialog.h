#pragma once

#include "model/models.h"
#include "ui/dialogs/dialog_frame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamsel {

class AppController;

// An angle as the zone fields show it: whole values without decimals, others in
// the shortest form that reads back the same (22.5).
QString _fmt(double angle);

// The zone list being edited, by position.
class ZoneListEdit {
public:
    explicit ZoneListEdit(QList<PhaseZone> zones) : _zones(zones), _first(std::move(zones)) {}
    const QList<PhaseZone> &zones() const { return _zones; }

    // A row's fields changed: its zone is rebuilt from them. A blank name or an
    // angle that is not a number gives the entry's first value, so clearing or
    // half-typing a field never leaves a fragment behind.
    void update(int index, const QString &name, const QString &start, const QString &end);
    void add();
    void remove(int index);
    void restoreDefaults();

private:
    QList<PhaseZone> _zones;
    // Each entry as it was when the dialog opened, or when it was added or restored.
    QList<PhaseZone> _first;
};

// Lists, adds, removes and edits the phase zones, applied together on "确定".
class PhaseZoneDialog : public DialogFrame {
public:
    PhaseZoneDialog(QWidget *parent, AppController &controller);

private:
    // Rows are rebuilt whenever entries come or go, so each shows its own zone.
    void _rebuildRows();

    AppController &_controller;
    ZoneListEdit _edit;
    QVBoxLayout *_rows;
    QLabel *_emptyNote;
    QPushButton *_ok;
};

} // namespace tamsel
