/*
 * Tests the cam table built by camSwitches and its two text forms, CSV and structured text. rows()
 * reduces each switch to track, id, on and off angles. This lets the table cases state the lanes,
 * the wraps and the angle rules compactly. splitComments separates the structured text from its
 * "(* *)" comments, so hostile names can be shown to stay inside comments and leave the code
 * structure intact.
 */
#include "export/cam_table.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace tamsel;

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

Action act(const char *id, int layer, double start, double duration, const char *name = "动作") {
    return Action{.id = u8(id), .name = u8(name), .startAngle = start, .durationAngle = duration, .layer = layer};
}

Project project(std::initializer_list<Action> actions, double cycleMs = 2400) {
    Project p;
    p.cycle.durationMs = cycleMs;
    p.actions = ActionList(QList<Action>(actions));
    return p;
}

using Row = std::tuple<int, QString, double, double>; // track, action id, on, off

// The order is that of camSwitches, so the cases also check sorting.
QList<Row> rows(const Project &p) {
    QList<Row> out;
    for (const CamSwitch &s : camSwitches(p)) out.append({s.track, s.action.id, s.onDeg, s.offDeg});
    return out;
}

// The text outside comments, and whether every comment closes on its own line
// without another one opening inside it.
struct StParts {
    QString code;
    bool commentsSound = true;
};

// Works one line at a time. Each comment must close on the line where it opens. For example, "a (*
// b *) c" gives code "a  c" and stays sound. "x *) y" has a close with no open, and "(* a (* b *)"
// opens a second comment inside the first. Both mark the text unsound.
StParts splitComments(const QString &st) {
    StParts out;
    for (const QString &line : st.split(u'\n')) {
        qsizetype at = 0;
        while (true) {
            const qsizetype open = line.indexOf(QStringLiteral("(*"), at);
            const qsizetype stray = line.indexOf(QStringLiteral("*)"), at);
            // A "*)" seen before the next "(*", or with none following, closes nothing.
            if (stray >= 0 && (open < 0 || stray < open)) out.commentsSound = false;
            if (open < 0) {
                out.code += line.mid(at);
                break;
            }
            out.code += line.mid(at, open - at);
            const qsizetype close = line.indexOf(QStringLiteral("*)"), open + 2);
            // An unclosed comment stops the scan of this line. Its remainder is not added to the
            // code.
            if (close < 0 || line.mid(open + 2, close - open - 2).contains(QStringLiteral("(*"))) {
                out.commentsSound = false;
                break;
            }
            at = close + 2;
        }
        out.code += u'\n';
    }
    return out;
}

} // namespace

TEST(CamTable, OneTrackPerLaneOneSwitchPerActionSplitAtTheCycleEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        Project project;
        QList<Row> want;
    } cases[] = {
        {"empty project", project({}), {}},
        {"wrap past 360 gives two switches, the tail first on its track",
         project({act("A1", 0, 300, 100), act("A2", 0, 10, 20)}),
         {{1, "A1", 0, 40}, {1, "A2", 10, 30}, {1, "A1", 300, 360}}},
        {"ending exactly at 360 stays one switch", project({act("A1", 0, 270, 90)}), {{1, "A1", 270, 360}}},
        {"unused layers between lanes take no track number",
         project({act("B", 7, 0, 10), act("A", 2, 50, 10), act("C", 7, 5, 1)}),
         {{1, "A", 50, 60}, {2, "B", 0, 10}, {2, "C", 5, 6}}},
        {"an angle that is not a number has no switch", project({act("A1", 0, nan, 10), act("A2", 0, 5, 10)}),
         {{1, "A2", 5, 15}}},
        // The file format does not limit angles: every switch still lies within one turn.
        {"a start past 360 is taken modulo 360", project({act("A1", 0, 400, 50)}), {{1, "A1", 40, 90}}},
        {"a negative start is taken modulo 360", project({act("A1", 0, -10, 20)}),
         {{1, "A1", 0, 10}, {1, "A1", 350, 360}}},
        {"no length, or less, has no switch", project({act("A1", 0, 100, -20), act("A2", 0, 5, 0), act("A3", 0, 7, 1)}),
         {{1, "A3", 7, 8}}},
        {"a whole turn or more is on all round",
         project({act("A1", 0, 90, 360), act("A2", 1, 10, 725)}), {{1, "A1", 0, 360}, {2, "A2", 0, 360}}},
    };
    for (const auto &c : cases) EXPECT_EQ(rows(c.project), c.want) << c.what;
}

TEST(CamTable, LaneTitleIsTheWholeHeaderTitle) {
    const Project p = project({act("A2", 1, 90, 10, "松开"), act("A1", 1, 0, 10, "夹紧")});
    const QList<CamSwitch> s = camSwitches(p);
    ASSERT_EQ(s.size(), 2);
    // The lane title joins the lane's actions in id order, A1 before A2, though A2 was given
    // first.
    EXPECT_EQ(s[0].laneTitle, u8("A1 夹紧 ／ A2 松开"));
    EXPECT_EQ(s[1].laneTitle, s[0].laneTitle);
}

TEST(CamTable, CsvDocument) {
    Action a = act("A1", 0, 300, 100.5, "夹紧, \"快\"");
    a.stationId = QStringLiteral("ST1");
    a.driver = u8("气缸\n2");
    // 0.0625° of a 360 ms cycle is exactly 0.0625 ms: the tie rounds away from zero.
    const Project p = project({a, act("A2", 4, 0.0625, 37.4375)}, 360);
    // The expected CSV starts with a UTF-8 byte-order mark and ends each record with CRLF. Quotes
    // are doubled inside quoted fields, and the driver's line break stays inside its quotes. A1
    // covers 300–400.5°, so it splits into 0–40.5° and 300–360°. In a 360 ms cycle the ms values
    // equal the degrees. A2 ends at 0.0625 + 37.4375 = 37.5°.
    const QByteArray want = "\xEF\xBB\xBF"
                            "track,lane_title,action_id,action_name,station,driver,on_deg,off_deg,on_ms,off_ms\r\n"
                            "1,\"A1 夹紧, \"\"快\"\"\",A1,\"夹紧, \"\"快\"\"\",ST1,\"气缸\n2\",0.0,40.5,0.000,40.500\r\n"
                            "1,\"A1 夹紧, \"\"快\"\"\",A1,\"夹紧, \"\"快\"\"\",ST1,\"气缸\n2\",300.0,360.0,300.000,360.000\r\n"
                            "2,A2 动作,A2,动作,ST1,,0.0625,37.5,0.063,37.500\r\n";
    EXPECT_EQ(camTableCsv(p), want);
}

TEST(CamTable, StructuredText) {
    // Positions read back as the same double, in the literal form with a point.
    const Project p = project({act("A1", 0, 300, 100, "上料"), act("A2", 3, 1e-10, 90), act("A3", 3, 1.5e-7, 1)}, 2400);
    // A2's off position is 1e-10 + 90 = 90.0000000001, and A3's is 1.5e-7 + 1 = 1.00000015.
    // Exponent literals still carry a point, as in "1.0e-10".
    const QString want = u8("(* Cam switches of 未命名 *)\n"
                            "(* One track per lane; positions in degrees of the machine cycle, 2400.0 ms = 360 *)\n"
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
                            "    TamselCamSwitchCount : DINT := 4;\n"
                            "    TamselCamSwitches : ARRAY[1..4] OF TamselCamSwitch := [\n"
                            "        (TrackNumber := 1, FirstOnPosition := 0.0, LastOnPosition := 40.0), (* A1 上料 *)\n"
                            "        (TrackNumber := 1, FirstOnPosition := 300.0, LastOnPosition := 360.0), (* A1 上料 *)\n"
                            "        (TrackNumber := 2, FirstOnPosition := 1.0e-10, LastOnPosition := 90.0000000001), (* A2 动作 *)\n"
                            "        (TrackNumber := 2, FirstOnPosition := 1.5e-7, LastOnPosition := 1.00000015) (* A3 动作 *)\n"
                            "    ];\n"
                            "END_VAR\n");
    EXPECT_EQ(QString::fromUtf8(camTableSt(p)), want);

    // Any position: the literal has a point and reads back as the same double.
    const Project odd = project({act("A1", 0, 0.1 + 0.2, 1.0 / 3), act("A2", 1, 359.99999999999994, 1e-300),
                                 act("A3", 2, 4e-320, 7)});
    const QList<CamSwitch> oddSwitches = camSwitches(odd);
    // The regex relies on each entry's layout, with the first position followed by a comma and the
    // last by ")".
    const QRegularExpression literal(QStringLiteral("FirstOnPosition := ([^,]+), LastOnPosition := ([^)]+)\\)"));
    auto m = literal.globalMatch(QString::fromUtf8(camTableSt(odd)));
    for (const CamSwitch &sw : oddSwitches) {
        ASSERT_TRUE(m.hasNext());
        const QRegularExpressionMatch got = m.next();
        for (const auto &[text, value] : {std::pair{got.captured(1), sw.onDeg}, std::pair{got.captured(2), sw.offDeg}}) {
            // Every literal must be digits, a point and digits, with an optional signed exponent.
            // It must parse back to exactly the double of the switch, including a sum like 0.1 +
            // 0.2, a value just below 360, and the subnormal 4e-320.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+(e[+-][0-9]+)?$")).match(text).hasMatch())
                << text.toStdString();
            EXPECT_EQ(text.toDouble(), value) << text.toStdString();
        }
    }
    EXPECT_FALSE(m.hasNext());

    // No array of no elements.
    const QString empty = QString::fromUtf8(camTableSt(project({})));
    // With no switches, only the count is declared, and no array is emitted.
    EXPECT_TRUE(empty.contains(u8("TamselCamSwitchCount : DINT := 0;\nEND_VAR\n"))) << empty.toStdString();
    EXPECT_FALSE(empty.contains(u8("ARRAY")));
}

TEST(CamTable, HostileNamesCannotBreakTheStructuredText) {
    // The ids, names and project name carry comment closers, comment openers, line breaks and
    // block keywords.
    Project p = project({act("A1*)", 0, 0, 10, "x *) END_VAR (* y"), act("(*A2", 1, 5, 10, "a\nb\r(**)c"),
                         act("A3", 2, 0, 1, "*)*)(*(*")});
    p.name = u8("plan *)\nEND_TYPE (*");
    const StParts parts = splitComments(QString::fromUtf8(camTableSt(p)));
    EXPECT_TRUE(parts.commentsSound) << camTableSt(p).toStdString();

    const QString &code = parts.code;
    // Only ASCII may appear outside comments, so every name must end up inside a comment.
    for (QChar c : code) EXPECT_LT(c.unicode(), 0x80) << "non-ASCII outside comments";
    for (const char *pair : {"TYPE|END_TYPE", "STRUCT|END_STRUCT", "VAR_GLOBAL|END_VAR"}) {
        const QStringList words = QString::fromLatin1(pair).split(u'|');
        const QRegularExpression open(QStringLiteral("\\b") + words[0] + QStringLiteral("\\b")),
            close(QStringLiteral("\\b") + words[1] + QStringLiteral("\\b"));
        // Each block keyword appears exactly once outside comments, so no name can end a block
        // early or open a new one.
        EXPECT_EQ(code.count(open), 1) << pair;
        EXPECT_EQ(code.count(close), 1) << pair;
    }
    EXPECT_EQ(code.count(u'['), code.count(u']'));
    EXPECT_EQ(code.count(u'('), code.count(u')'));
    // Exactly three array entries remain, one per action, since each spans less than a turn and
    // none wraps.
    EXPECT_EQ(code.count(QStringLiteral("(TrackNumber := ")), 3);
}
