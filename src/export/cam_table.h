#pragma once

#include "model/models.h"

#include <QByteArray>
#include <QList>

namespace tamsel {

// The chart as a cam-switch table for the PLC: each lane is one actuator and
// so one cam track (numbered from 1 in lane order), each action one switch on
// it, on at its start angle and off at its end, both within one turn: the
// start is taken modulo 360, an action that runs past 360° becomes two
// switches, start…360 and 0…end − 360, and one of 360° or more is on all
// round, 0…360. Actions of no length, or whose angles are not numbers, have
// no place on a cam and are left out.
struct CamSwitch {
    int track = 0;
    QString laneTitle; // as the bar view's lane header shows it, not cut
    Action action;
    double onDeg = 0;
    double offDeg = 0;
};

// Ordered by track, then on-angle.
QList<CamSwitch> camSwitches(const Project &project);

// The table as CSV, one row per switch (conventions of export/csv.h).
QByteArray camTableCsv(const Project &project);

// The table as IEC 61131-3 structured text: a struct type with the PLCopen
// cam-switch fields and a constant array of them in table order, each
// element with a comment naming its action.
QByteArray camTableSt(const Project &project);

} // namespace tamsel
