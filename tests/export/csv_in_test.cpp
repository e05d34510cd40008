/*
 * Checks importActionTable, which reads CSV bytes into a copy of a base project that holds the
 * imported actions, and CsvImportError, whose message names the row and column of the first field
 * it cannot read. The same two-row table is fed as UTF-8 with and without BOM, as GB18030, with
 * CRLF and LF, and with semicolons and decimal commas. Further cases cover columns in any order,
 * times in place of angles, new stations and a round trip through the exporter.
 */
#include "export/csv.h"
#include "export/csv_in.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
// Turns a UTF-8 literal, such as the Chinese names in the tables, into a QString.
QString u8(const char *s) { return QString::fromUtf8(s); }

// Only the cycle length is set, because the importer converts time columns against it.
Project base(double cycleMs = 3600) {
    Project p;
    p.cycle.durationMs = cycleMs;
    return p;
}

// Returns the error message, or a marker text when the bytes do import, so an expected error
// compares unequal instead of the test stopping.
std::string errorOf(const QByteArray &bytes) {
    try {
        importActionTable(bytes, base());
    } catch (const CsvImportError &e) {
        return e.what();
    }
    return "(imported)";
}
} // namespace

// One table as the export writes it and as spreadsheets save it again.
TEST(CsvImport, ReadsWhatSpreadsheetsSave) {
    const QString rows = u8("id,name,station,driver,lane,start_deg,duration_deg,predecessors\r\n"
                            "A1,夹紧,ST1,气缸 Y1,1,0.0,90.5,\r\n"
                            "A2,\"推出\r\n第二行, \"\"快\"\"\",ST2,,2,90.0,45.0,A1 FS +0.0°\r\n");
    const QString semicolons = u8("id;name;station;driver;lane;start_deg;duration_deg;predecessors\r\n"
                                  "A1;夹紧;ST1;气缸 Y1;1;0,0;90,5;\r\n"
                                  "A2;\"推出\r\n第二行, \"\"快\"\"\";ST2;;2;90,0;45,0;A1 FS +0,0°\r\n");
    QStringEncoder gb18030("GB18030");
    ASSERT_TRUE(gb18030.isValid());
    const QByteArray chinese = gb18030(rows);
    // Guards the encoding case: if the GB18030 bytes decoded as the same UTF-8 text, that case
    // would not show that the encoding is detected.
    ASSERT_NE(QString::fromUtf8(chinese), rows); // not UTF-8 by accident

    const std::pair<const char *, QByteArray> files[] = {
        {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBF" + rows.toUtf8()},
        {"UTF-8, LF", QString(rows).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
        {"GB18030, CRLF", chinese},
        {"semicolons, decimal comma", "\xEF\xBB\xBF" + semicolons.toUtf8()},
    };
    for (const auto &[what, bytes] : files) {
        const Project p = importActionTable(bytes, base());
        ASSERT_EQ(p.actions.size(), 2) << what;
        const Action &a1 = p.actions[0], &a2 = p.actions[1];
        EXPECT_EQ(a1.name, u8("夹紧")) << what;
        EXPECT_EQ(a1.driver, u8("气缸 Y1")) << what;
        EXPECT_EQ(a1.durationAngle, 90.5) << what;
        // A line break inside a quoted field is kept as the file wrote it, so the LF variant
        // expects LF inside the name.
        const QString lineBreak = QString::fromLatin1(QByteArrayView(bytes).contains("\r\n") ? "\r\n" : "\n");
        EXPECT_EQ(a2.name, u8("推出") + lineBreak + u8("第二行, \"快\"")) << what;
        // Lane 2 in the file becomes layer 1, because lanes count from 1 and layers from 0.
        EXPECT_EQ(a2.layer, 1) << what;
        // "A1 FS +0.0°" becomes one finish-to-start link from A1 to this action, with zero lag.
        EXPECT_EQ(a2.deps, (QList<Dependency>{{u8("A1"), u8("A2"), DepType::fs, 0}})) << what;
    }
}

TEST(CsvImport, ColumnsByNameTimesWithoutAnglesAndNewStations) {
    Project start = base(2000);
    start.stations = {Station{.id = u8("ST1"), .name = u8("上料")}};
    start.viewState.selectedIds = {u8("OLD")};
    // Headers match by name whatever their order, case or surrounding spaces. The note column is
    // ignored, and with no name or lane column the defaults stay.
    const QByteArray table = "predecessors,Duration_s ,note,station,start_s,id\n"
                             "A0 SS -5.0°; Pick up 2 FF +2.5°,0.5,x,ST9,0.25,Pick up 1\n"
                             ",1.0,,ST1,1.5,Pick up 2\n";
    const Project p = importActionTable(table, start);
    ASSERT_EQ(p.actions.size(), 2);
    const Action &a = p.actions[0];
    EXPECT_EQ(a.id, u8("Pick up 1"));
    EXPECT_EQ(a.name, Action().name);
    // Times in seconds on a 2000 ms cycle: 0.25 s is 0.25 / 2.0 × 360 = 45°, 0.5 s is 90° and 1.5
    // s is 270°.
    EXPECT_DOUBLE_EQ(a.startAngle, 45);
    EXPECT_DOUBLE_EQ(a.durationAngle, 90);
    EXPECT_DOUBLE_EQ(p.actions[1].startAngle, 270);
    EXPECT_EQ(a.layer, 0);
    EXPECT_EQ(a.deps, (QList<Dependency>{{u8("A0"), a.id, DepType::ss, -5}, {u8("Pick up 2"), a.id, DepType::ff, 2.5}}));
    // The unit of the time columns becomes the project's time unit.
    EXPECT_EQ(p.units.timeUnit, TimeUnit::s);
    ASSERT_EQ(p.stations.size(), 2);
    EXPECT_EQ(p.stations[0].name, u8("上料"));
    // ST9 is not among the base stations, so it is appended after ST1 with order 1. The selection
    // is cleared and the cycle is kept.
    EXPECT_EQ(p.stations[1].id, u8("ST9"));
    EXPECT_EQ(p.stations[1].order, 1);
    EXPECT_TRUE(p.viewState.selectedIds.isEmpty());
    EXPECT_EQ(p.cycle, start.cycle);
}

TEST(CsvImport, TheFirstUnreadableFieldIsNamed) {
    const QByteArray head = "id,start_deg,duration_deg,lane,predecessors\r\n";
    const std::pair<QByteArray, const char *> cases[] = {
        {head + "A1,0,90,1,\r\nA2,x,90,1,\r\n", "第 3 行「start_deg」：不是数字"},
        {head + "A1,0,NaN,1,\r\n", "第 2 行「duration_deg」：不是数字"},
        {head + "A1,\"0\",90,0,\r\n", "第 2 行「lane」：不是正整数"},
        {head + "A1,0,90,1.5,\r\n", "第 2 行「lane」：不是正整数"},
        {head + "A1,0,90,1,A0 XX +0.0°\r\n", "第 2 行「predecessors」：无法识别，应如 A1 FS +0.0°; A3 SS -5.0°"},
        {head + "A1,0,90,1,FS +0.0°\r\n", "第 2 行「predecessors」：无法识别，应如 A1 FS +0.0°; A3 SS -5.0°"},
        {head + ",0,90,1,\r\n", "第 2 行「id」：不能为空"},
        {head + "A1,\"two\r\nlines\",90,1,\r\nA2,0,-,1,\r\n", "第 2 行「start_deg」：不是数字"},
        {head + "A1,\"0\",90,1,\r\n\r\nA2,0,-,1,\r\n", "第 4 行「duration_deg」：不是数字"},
        {head + "A1,0,90,1,\"A0 FS +0.0°\r\n", "第 2 行「predecessors」：引号未闭合"},
        {head + "A1,0,90,1,,\"x\r\n", "第 2 行「第 6 列」：引号未闭合"},
        {"id,start_deg\r\nA1,0\r\n", "第 1 行「duration_deg」：缺少此列"},
        {"name,start_deg,duration_deg\r\n", "第 1 行「id」：缺少此列"},
        {"", "第 1 行「id」：缺少此列"},
        {head + "A1,0,90,1,\"A0 FS +0.0°\r\n\"\r\nA2,0,-,1,\r\n", "第 4 行「duration_deg」：不是数字"},
    };
    for (const auto &[bytes, want] : cases) EXPECT_EQ(errorOf(bytes), want) << bytes.toStdString();

    // A number that parses but is too large once turned into an angle is out of range, not "not a
    // number". Here minute columns take the place of the degree columns.
    EXPECT_EQ(errorOf("id,start_min,duration_min\nA1,1e306,1\n"), "第 2 行「start_min」：超出范围");
    // Bytes that form no table, such as a NUL with non-text bytes, lone quotes, thousands of
    // quotes or bare CRs, must end in CsvImportError and nothing else.
    const QByteArray hostile[] = {QByteArray("\x00\xff\xfe,\"", 5), "\"\"\"", QByteArray(5000, '"'), "\r\r\r;;;\n"};
    for (const QByteArray &bytes : hostile) EXPECT_THROW(importActionTable(bytes, base()), CsvImportError);
}

// A table without angles gives them back to the decimals its times were written with.
TEST(CsvImport, TimesReadBackToTheirDecimals) {
    Project p = base(2700);
    p.units.timeUnit = TimeUnit::ms;
    p.actions = ActionList(QList<Action>{Action{.id = u8("A1"), .startAngle = 12.5, .durationAngle = 100.1}});
    QString table = QString::fromUtf8(actionTableCsv(p));
    // Renaming every "_deg" header hides the angle columns, so the importer must rebuild the
    // angles from the millisecond columns the export wrote.
    table.replace(QStringLiteral("_deg,"), QStringLiteral("_degrees,"));
    const Project back = importActionTable(table.toUtf8(), base(2700));
    // One millisecond of a 2700 ms cycle is 360 / 2700 ≈ 0.133°. A start of 12.5° is 93.75 ms, and
    // reading it back must land within half a millisecond.
    const double oneMs = 360.0 / 2700;
    EXPECT_NEAR(back.actions[0].startAngle, 12.5, oneMs / 2);
    EXPECT_NEAR(back.actions[0].durationAngle, 100.1, oneMs / 2);
    EXPECT_EQ(back.units.timeUnit, TimeUnit::ms);
}
