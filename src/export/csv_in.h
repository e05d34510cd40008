#pragma once

#include "model/models.h"

#include <QByteArrayView>

#include <stdexcept>

namespace tamsel {

// A table that cannot be read: the line it stands on, the column and why,
// as "第 7 行「start_deg」：不是数字".
class CsvImportError : public std::runtime_error {
public:
    CsvImportError(int line, const QString &column, const QString &reason);
    QString message() const { return QString::fromUtf8(what()); }
};

// The project an action table describes, as `actionTableCsv` writes it and
// spreadsheets save it again: UTF-8 with or without a byte-order mark, else
// GB18030; commas or semicolons between fields (with semicolons, numbers may
// have a decimal comma); CRLF or LF; quoted fields with line breaks.
//
// Columns are found by their header names in any order; others are ignored.
// Angles come from start_deg / duration_deg, or where those are missing from
// start_<u> / duration_<u> (u = ms, s, min) with `base`'s cycle, and then u
// becomes the time unit. `lane` (from 1) gives the layer. The result is
// `base` with these actions, and with a station appended for each station id
// it does not have. Throws CsvImportError at the first field that cannot be
// read; nothing is imported then.
Project importActionTable(QByteArrayView bytes, const Project &base);

} // namespace tamsel
