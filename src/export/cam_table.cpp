/*
 * Builds the PLC cam-switch table from a project and writes it as CSV or as IEC 61131-3 structured
 * text. camSwitches is the only source of switches, so both writers list them in the same order:
 * by track, then by on-angle. The CSV writer adds positions in milliseconds from the cycle
 * duration. The ST writer escapes free text for block comments and writes angles as LREAL
 * literals.
 */
#include "export/cam_table.h"

#include "export/csv.h"
#include "layout/layout.h"
#include "model/numbers.h"

#include <algorithm>

namespace tamsel {

QList<CamSwitch> camSwitches(const Project &p) {
    const BarLayout layout(p, {});
    QList<CamSwitch> out;
    // Track numbers are the lane index plus one, so lane 0 is track 1, and every switch of a lane
    // carries that lane's title.
    for (qsizetype track = 0; track < layout.lanes().size(); ++track) {
        const QList<Action> actions = layout.actionsInLane(layout.lanes()[track]);
        const QString title = laneTitle(actions);
        QList<CamSwitch> switches;
        // Depending on the splitting rule in the header, an action can yield no switch, one switch
        // or two.
        for (const Action &a : actions)
            for (const auto &[on, off] : coveredArcs(a.startAngle, a.durationAngle))
                switches.append({int(track + 1), title, a, on, off});
        // The sort is stable and covers one track only, so switches with equal on-angles keep
        // their lane order. A wrapped action (start 300°, duration 120°) therefore lists its 0…60
        // switch before its 300…360 one.
        std::stable_sort(switches.begin(), switches.end(),
                         [](const CamSwitch &x, const CamSwitch &y) { return x.onDeg < y.onDeg; });
        // Appending track by track keeps the whole list ordered by track without a second sort.
        out << switches;
    }
    return out;
}

QByteArray camTableCsv(const Project &p) {
    // Positions are in milliseconds with three decimals: with a 2000 ms cycle, 90° gives 90 × 2000
    // / 360 = 500.000.
    const auto ms = [&](double angle) { return fixed(angle * p.cycle.durationMs / 360, 3); };
    QList<QStringList> rows{{QStringLiteral("track"), QStringLiteral("lane_title"), QStringLiteral("action_id"),
                             QStringLiteral("action_name"), QStringLiteral("station"), QStringLiteral("driver"),
                             QStringLiteral("on_deg"), QStringLiteral("off_deg"), QStringLiteral("on_ms"),
                             QStringLiteral("off_ms")}};
    for (const CamSwitch &s : camSwitches(p))
        rows << QStringList{QString::number(s.track), s.laneTitle,          s.action.id,
                            s.action.name,             s.action.stationId,   s.action.driver,
                            plainNumber(s.onDeg),      plainNumber(s.offDeg), ms(s.onDeg),
                            ms(s.offDeg)};
    return csvDocument(rows);
}

namespace {

// Text inside a (* … *) comment: one line, and nothing that could open or
// close a comment (some compilers nest them).
QString commentText(const QString &text) {
    // Control characters and Unicode line or paragraph separators become spaces, so the text stays
    // on the comment's single line.
    QString out = text;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    // Splitting each pair with a space keeps the characters visible but leaves no opener or
    // closer: "(*)" ends up as "( * )".
    out.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    out.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    return out;
}

// An LREAL literal that reads back as the same double: the shortest digits,
// with the point the literal needs before an exponent (1e-10 as 1.0e-10).
QString realLiteral(double v) {
    QString out = plainNumber(v);
    // Only a form with an exponent and no point gets ".0" inserted; a mantissa that already has a
    // point is left as it is.
    if (const qsizetype e = out.indexOf(u'e'); e >= 0 && !out.left(e).contains(u'.')) out.insert(e, u".0");
    return out;
}

} // namespace

QByteArray camTableSt(const Project &p) {
    const QList<CamSwitch> switches = camSwitches(p);
    // The same count serves as the DINT constant and as the array's upper bound, so the two always
    // agree.
    const QString count = QString::number(switches.size());
    QString st = QStringLiteral("(* Cam switches of %1 *)\n"
                                "(* One track per lane; positions in degrees of the machine cycle, %2 ms = 360 *)\n"
                                "TYPE\n"
                                "    TamselCamSwitch :\n"
                                "    STRUCT\n"
                                "        TrackNumber : INT;\n"
                                "        FirstOnPosition : LREAL;\n"
                                "        LastOnPosition : LREAL;\n"
                                "    END_STRUCT;\n"
                                "END_TYPE\n"
                                "\n"
                                "VAR_GLOBAL CONSTANT\n"
                                "    TamselCamSwitchCount : DINT := %3;\n")
                     .arg(commentText(p.name), commentText(plainNumber(p.cycle.durationMs)), count);
    // An array needs at least one element.
    if (!switches.isEmpty()) {
        st += QStringLiteral("    TamselCamSwitches : ARRAY[1..%1] OF TamselCamSwitch := [\n").arg(count);
        for (qsizetype i = 0; i < switches.size(); ++i) {
            const CamSwitch &s = switches[i];
            // Every element except the last ends with a comma, and its trailing comment names the
            // action by id and name, escaped like the header texts.
            st += QStringLiteral("        (TrackNumber := %1, FirstOnPosition := %2, LastOnPosition := %3)%4 (* %5 *)\n")
                      .arg(QString::number(s.track), realLiteral(s.onDeg), realLiteral(s.offDeg),
                           i + 1 < switches.size() ? QStringLiteral(",") : QString(),
                           commentText(s.action.id + u' ' + s.action.name));
        }
        st += QStringLiteral("    ];\n");
    }
    // END_VAR closes the block even when there are no switches, leaving only the count constant
    // set to 0.
    st += QStringLiteral("END_VAR\n");
    // The output is UTF-8 without a byte-order mark, unlike the CSV writers.
    return st.toUtf8();
}

} // namespace tamsel
