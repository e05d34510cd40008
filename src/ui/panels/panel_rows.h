#pragma once

#include "model/models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace tamsel {

// What the side panels and the status bar show, as plain values computed from
// the project; the widgets only paint them and forward taps.

// The parts that say something, joined by " · ": an empty field leaves no separator behind.
QString joinFilled(QStringList parts);

// One row of the lane list: a lane with one action (an action row) or several
// (a lane row, shown through its representative action).
struct LaneRow {
    int lane = 0;    // index among the distinct layers, from 0
    QStringList ids; // the lane's actions by start angle
    QString rep;     // the action the row edits, taps and colours by
    QRgb color = 0;
    bool selected = false;
    bool deletable = false; // an action row whose action may be deleted here
    QString title;
    QString subtitle;
    QString figure1;
    QString figure2;

    bool single() const { return ids.size() == 1; }
    bool operator==(const LaneRow &) const = default;
};
QList<LaneRow> _laneRows(const Project &p, bool bar);

// "删除" of the left panel acts only on a selection in a project of two or more actions.
bool _canDeleteSelected(const Project &p);

struct StationLoad {
    QString label;  // id, two spaces, name
    double degrees; // durations of the station's actions, overlaps counted in full
    QString figure() const;
    double fill() const; // share of the bar, 0…1
    bool operator==(const StationLoad &) const = default;
};
QList<StationLoad> _stationLoads(const Project &p);

struct PropertyField {
    QString label;
    QString value;
    QString sub;
    bool operator==(const PropertyField &) const = default;
};
QList<PropertyField> _propertyFields(const Project &p, const Action &a);
QString _depSummary(const Action &a);
QString _phaseZone(const QList<PhaseZone> &zones, const Action &a);

// The selected header's subtitle: station id, driver and lane.
QString _selectedSubtitle(const Project &p, const Action &a);

// Every dependency naming `id` as its predecessor, with the id of the action holding it.
QList<std::pair<Dependency, QString>> _outgoingDeps(const Project &p, const QString &id);
QString _depRowText(const Dependency &d, const QString &successorId);

int _depCount(const Project &p);
// The nine texts of the status bar, the last being the status text.
QStringList _statusSegments(const Project &p, const QString &status);

} // namespace tamsel
