/*
 * Reads an action table back into a project. The bytes are decoded as UTF-8, or else as GB18030,
 * and the header line decides between comma and semicolon as separator, which also sets the
 * decimal mark. Records splits the text into fields and tracks line numbers. importActionTable
 * maps header names to columns, turns each data row into an Action and adds a station for each
 * station id the base project lacks. The first bad value stops the import with a CsvImportError
 * that names its line and column.
 */
#include "export/csv_in.h"

#include "model/units.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace tamsel {

// The line number, column name and reason are put into one UTF-8 string, which std::runtime_error
// keeps as what().
CsvImportError::CsvImportError(int line, const QString &column, const QString &reason)
    : std::runtime_error(QStringLiteral("第 %1 行「%2」：%3").arg(line).arg(column, reason).toUtf8().toStdString()) {}

namespace {

// A byte-order mark or valid UTF-8 says UTF-8; anything else is what a
// Chinese-language spreadsheet saves as "CSV".
QString decoded(QByteArrayView bytes) {
    // With a byte-order mark, the remaining bytes are taken as UTF-8 without checking.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.sliced(3));
    // The decoder is stateless, so its error flag reflects these bytes alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gb18030("GB18030");
    // When GB18030 is not available, the UTF-8 text with its replacement characters is used.
    return gb18030.isValid() ? QString(gb18030(bytes)) : text;
}

// Spreadsheets that use a decimal comma separate fields with semicolons; the
// header line tells which.
QChar separatorOf(QStringView text) {
    qsizetype commas = 0, semicolons = 0;
    bool quoted = false;
    // Each quote toggles the quoted state, so separators inside quoted fields are not counted; a
    // doubled quote toggles twice and changes nothing. Counting stops at the first line break.
    for (QChar c : text) {
        if (c == u'"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == u'\r' || c == u'\n') break;
        else if (c == u',') ++commas;
        else if (c == u';') ++semicolons;
    }
    // A tie keeps the comma, and so does a header with neither character. For example,
    // id;name;start_deg has 0 commas and 2 semicolons and picks ';'.
    return semicolons > commas ? u';' : u',';
}

struct Record {
    int line = 0; // where it begins
    QStringList fields;
    bool unclosed = false; // the last field's quote never closes
};

// RFC 4180 records, read leniently as spreadsheets do: a quote opens a quoted
// field only at its start, text after a closing quote is kept, and CRLF, LF
// or a lone CR ends a record.
class Records {
public:
    // The reader keeps only a reference to the text, so the text must outlive it.
    Records(const QString &text, QChar separator) : _text(text), _separator(separator) {}

    bool next(Record &record) {
        const qsizetype size = _text.size();
        // next returns false only at the end of the text, so a final line break does not produce
        // an extra empty record.
        if (_pos >= size) return false;
        // Each record starts at the current line number, and the fields of the previous call are
        // dropped.
        record = {.line = _line};
        QString field;
        bool started = false, quoted = false;
        // CRLF counts once, at its LF.
        const auto endsLine = [&](QChar c) {
            // A CR followed by an LF does not end a line by itself, so the pair is counted once.
            return c == u'\n' || (c == u'\r' && !(_pos < size && _text[_pos] == u'\n'));
        };
        while (_pos < size) {
            const QChar c = _text[_pos++];
            if (quoted) {
                if (c != u'"') {
                    field += c;
                    // Line breaks inside a quoted field stay in the field but still advance the
                    // line count, so later records report their real lines.
                    if (endsLine(c)) ++_line;
                } else if (_pos < size && _text[_pos] == u'"') {
                    field += u'"';
                    ++_pos;
                } else {
                    quoted = false;
                }
            } else if (c == u'"' && !started) {
                quoted = started = true;
            } else if (c == _separator) {
                record.fields << field;
                field.clear();
                started = false;
            } else if (c == u'\r' || c == u'\n') {
                // For CRLF, the LF is skipped so that the next record starts after it.
                if (!endsLine(c)) ++_pos;
                ++_line;
                break;
            } else {
                field += c;
                started = true;
            }
        }
        // The last field is always added, so every record has at least one field, even one read
        // from an empty line.
        record.fields << field;
        // Being still inside quotes at the end of the text means the closing quote is missing.
        record.unclosed = quoted;
        return true;
    }

private:
    const QString &_text;
    QChar _separator;
    qsizetype _pos = 0;
    int _line = 1;
};

bool blank(const Record &r) {
    for (const QString &f : r.fields)
        if (!f.trimmed().isEmpty()) return false;
    // An unclosed record is never blank, so its error is reported even when its fields are empty.
    return !r.unclosed;
}

std::optional<double> number(QString text, bool decimalComma) {
    text = text.trimmed();
    // With semicolon separators, a value such as "1,5" reads as 1.5.
    if (decimalComma) text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Infinity and NaN are refused just like text that is not a number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Splits the last word off `rest`.
QStringView takeLastWord(QStringView &rest) {
    // The text is trimmed first, so a trailing space does not give an empty word; rest keeps
    // everything before the word.
    rest = rest.trimmed();
    qsizetype i = rest.size();
    while (i > 0 && !rest[i - 1].isSpace()) --i;
    const QStringView word = rest.mid(i);
    rest = rest.first(i);
    return word;
}

const QStringList kDepTypeNames{QStringLiteral("FS"), QStringLiteral("SS"), QStringLiteral("FF"), QStringLiteral("SF")};
const TimeUnit kTimeUnits[] = {TimeUnit::ms, TimeUnit::s, TimeUnit::min};

// "A1 FS +0.0°; A3 SS -5.0°"; ids may hold spaces, so each link is read from its end.
std::optional<QList<Dependency>> dependencies(const QString &text, const QString &toId, bool decimalComma) {
    QList<Dependency> deps;
    // Empty parts, such as the one after a trailing ';', are skipped, so an empty field gives no
    // links.
    for (const QString &part : text.split(u';')) {
        QStringView rest(part);
        if (rest.trimmed().isEmpty()) continue;
        // Each link is read from its end. In "A 1 FS +5°", the degree sign is dropped and the
        // offset is +5, the type is FS, and what remains, "A 1", is the id.
        QStringView offsetWord = takeLastWord(rest);
        if (offsetWord.endsWith(u'°')) offsetWord.chop(1);
        const auto offset = number(offsetWord.toString(), decimalComma);
        // Type names are compared without regard to case, and their index in the list is the
        // DepType value.
        const qsizetype type = kDepTypeNames.indexOf(takeLastWord(rest).toString().toUpper());
        const QString fromId = rest.trimmed().toString();
        // A single bad link rejects the whole field.
        if (!offset || type < 0 || fromId.isEmpty()) return std::nullopt;
        deps << Dependency{fromId, toId, DepType(type), *offset};
    }
    return deps;
}

} // namespace

Project importActionTable(QByteArrayView bytes, const Project &base) {
    const QString text = decoded(bytes);
    const QChar separator = separatorOf(text);
    const bool decimalComma = separator == u';';
    Records records(text, separator);

    Record header;
    do {
        if (!records.next(header)) throw CsvImportError(1, QStringLiteral("id"), QStringLiteral("缺少此列"));
    } while (blank(header));
    QHash<QString, qsizetype> columns;
    // Names are trimmed and lowercased. Inserting from the last column backwards lets the leftmost
    // of any duplicate names win.
    for (qsizetype i = header.fields.size() - 1; i >= 0; --i) columns.insert(header.fields[i].trimmed().toLower(), i);
    const auto columnName = [&](qsizetype i) {
        // Fields beyond the header's width are named by their position instead.
        return i < header.fields.size() ? header.fields[i].trimmed() : QStringLiteral("第 %1 列").arg(i + 1);
    };
    if (header.unclosed)
        throw CsvImportError(header.line, columnName(header.fields.size() - 1), QStringLiteral("引号未闭合"));
    const auto column = [&](const QString &name) { return columns.value(name, -1); };

    // Each of start and duration from its angle column, else from a time column.
    std::optional<TimeUnit> tableUnit;
    struct Quantity {
        qsizetype column;
        double degreesPerValue;
    };
    const auto quantity = [&](const QString &name) {
        std::optional<Quantity> fromTime;
        for (TimeUnit u : kTimeUnits) {
            const qsizetype i = column(name + u'_' + unitSuffix(u));
            // Of the time columns, the first found in ms, s, min order wins.
            if (i < 0 || fromTime) continue;
            // A time value becomes degrees of the cycle through unitFactor and the base project's
            // cycle duration.
            fromTime = Quantity{i, unitFactor(u) / base.cycle.durationMs * 360};
            // tableUnit is set by the first quantity that has any time column, even when its angle
            // column is the one used, and it then becomes the project's time unit.
            if (!tableUnit) tableUnit = u;
        }
        // An angle column takes precedence over any time column.
        if (const qsizetype i = column(name + QStringLiteral("_deg")); i >= 0) return Quantity{i, 1};
        if (!fromTime) throw CsvImportError(header.line, name + QStringLiteral("_deg"), QStringLiteral("缺少此列"));
        return *fromTime;
    };
    const qsizetype idColumn = column(QStringLiteral("id"));
    if (idColumn < 0) throw CsvImportError(header.line, QStringLiteral("id"), QStringLiteral("缺少此列"));
    // The id column is checked first, then start, then duration, which decides which missing
    // column is reported first.
    const Quantity start = quantity(QStringLiteral("start")), duration = quantity(QStringLiteral("duration"));
    const qsizetype nameColumn = column(QStringLiteral("name")), stationColumn = column(QStringLiteral("station")),
                    driverColumn = column(QStringLiteral("driver")), laneColumn = column(QStringLiteral("lane")),
                    depsColumn = column(QStringLiteral("predecessors"));

    QList<Action> actions;
    for (Record r; records.next(r);) {
        if (blank(r)) continue;
        // fail throws, so nothing after a failed check runs for that row.
        const auto fail = [&](qsizetype i, const QString &reason) { throw CsvImportError(r.line, columnName(i), reason); };
        if (r.unclosed) fail(r.fields.size() - 1, QStringLiteral("引号未闭合"));
        // Missing columns and short rows read as empty fields, which then fail any check that
        // needs a value.
        const auto field = [&](qsizetype i) { return i >= 0 && i < r.fields.size() ? r.fields[i] : QString(); };
        const auto angle = [&](const Quantity &q) {
            const auto value = number(field(q.column), decimalComma);
            if (!value) fail(q.column, QStringLiteral("不是数字"));
            const double degrees = *value * q.degreesPerValue;
            // Scaling a finite value can still give an angle that is not finite.
            if (!std::isfinite(degrees)) fail(q.column, QStringLiteral("超出范围"));
            return degrees;
        };

        // Colours cycle through the palette by row index, and row is the action's position in the
        // table.
        Action a{.color = actionPalette[actions.size() % actionPalette.size()], .row = int(actions.size())};
        a.id = field(idColumn);
        // The id is taken untrimmed, and only an empty one is refused.
        if (a.id.isEmpty()) fail(idColumn, QStringLiteral("不能为空"));
        if (nameColumn >= 0) a.name = field(nameColumn);
        if (stationColumn >= 0) a.stationId = field(stationColumn);
        if (driverColumn >= 0) a.driver = field(driverColumn);
        a.startAngle = angle(start);
        a.durationAngle = angle(duration);
        if (laneColumn >= 0) {
            bool ok = false;
            const int lane = field(laneColumn).trimmed().toInt(&ok);
            if (!ok || lane < 1) fail(laneColumn, QStringLiteral("不是正整数"));
            // Lanes are 1-based in the table and layers are 0-based, so lane 1 becomes layer 0.
            a.layer = lane - 1;
        }
        if (depsColumn >= 0) {
            // Each link's target is the row's own id.
            const auto deps = dependencies(field(depsColumn), a.id, decimalComma);
            if (!deps) fail(depsColumn, QStringLiteral("无法识别，应如 A1 FS +0.0°; A3 SS -5.0°"));
            a.deps = *deps;
        }
        actions << a;
    }

    QList<Station> stations = base.stations;
    QSet<QString> known;
    for (const Station &s : stations) known.insert(s.id);
    for (const Action &a : actions) {
        // Each new station id is added once, in order of first appearance. It is named after its
        // id, and its order and palette colour come from its position among all stations.
        if (a.stationId.isEmpty() || known.contains(a.stationId)) continue;
        known.insert(a.stationId);
        const int n = int(stations.size());
        stations << Station{.id = a.stationId, .name = a.stationId, .order = n, .color = actionPalette[n % actionPalette.size()]};
    }
    // Everything else is taken from base. The selection is cleared, and the time unit changes only
    // when a time column was found.
    return base.copyWith({.stations = stations,
                          .actions = ActionList(actions),
                          .units = tableUnit ? base.units.copyWith({.timeUnit = tableUnit}) : base.units,
                          .viewState = base.viewState.copyWith({.selectedIds = QStringList()})});
}

} // namespace tamsel
