#pragma once

#include "model/models.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace tamsel {

// Tables for spreadsheets: comma-separated records ended by CRLF, fields
// quoted where they must be (RFC 4180), UTF-8 with a byte-order mark so that
// spreadsheets on Windows read the Chinese texts right.

// The field as written: in double quotes, with its quotes doubled, when it
// holds a comma, a quote, a line break or begins or ends with a space.
QString csvField(const QString &text);
QByteArray csvDocument(const QList<QStringList> &records);

// One row per action in project order: id, name, station, driver, lane
// number, start / duration / end as angles and in the time unit, whether it
// is on the critical chain, and its predecessors as "A1 FS +0.0°; …".
QByteArray actionTableCsv(const Project &project);

} // namespace tamsel
