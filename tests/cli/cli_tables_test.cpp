/*
 * Runs the command-line tool on real files to check its table exports and imports. CSV output is
 * read back by Python's csv module, so quoting, embedded line breaks and the byte-order mark are
 * judged by an independent reader. Three tests cover the cam and action tables, the exit codes,
 * and an export and import of the action table for every sample project.
 */
#include "model/models.h"
#include "persistence/read_project.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

// Only the exit code is kept. The 60 s limit keeps a hung tool from stalling the test.
int cli(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(TAMSEL_CLI), args);
    p.waitForFinished(60000);
    return p.exitCode();
}

// The file's records as Python's csv module reads them.
QList<QStringList> readWithPython(const QString &path) {
    // Without python3 the test fails and gets no rows, so the comparisons that follow fail too.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is missing: scripts/install-deps installs it";
        return {};
    }
    QProcess p;
    // The "utf-8-sig" encoding strips a leading byte-order mark, and newline='' keeps line breaks
    // inside quoted fields. The rows come back as a JSON list of lists.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, json, sys\n"
                                    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                    "    print(json.dumps(list(csv.reader(f))))\n"),
                     path});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray()) fields << field.toString();
        rows << fields;
    }
    return rows;
}

QString u8(const char *s) { return QString::fromUtf8(s); }

} // namespace

TEST(CliTables, CsvExportsReadBackAsTables) {
    // The name carries a quote, a comma, CRLF and structured-text comment markers, so every
    // escaping rule of the CSV writer is exercised.
    const QString hostile = u8("say \"hi\", then\r\nleave (* x *)");
    Project p;
    p.cycle.durationMs = 1000;
    p.units.timeUnit = TimeUnit::ms;
    // Neither action sets a station, yet both rows below show ST1. A1 runs from 270° for 180°, so
    // it passes 360° and ends at 90°.
    p.actions = ActionList(QList<Action>{
        Action{.id = u8("A,1"), .name = hostile, .driver = u8("气缸\n"), .startAngle = 270, .durationAngle = 180},
        Action{.id = u8("A2"), .name = u8("推出"), .startAngle = 10, .durationAngle = 20, .layer = 9,
               .deps = {Dependency{u8("A,1"), u8("A2"), DepType::ff, 2.5}}},
    });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.tamsel.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(p.encode());
    f.close();

    const QString cam = dir.filePath(QStringLiteral("cam.csv"));
    ASSERT_EQ(cli({QStringLiteral("export-cam"), file, cam, QStringLiteral("--format"), QStringLiteral("csv")}), 0);
    const QString title = u8("A,1 ") + hostile;
    // With a 1000 ms cycle, A1's wrap splits into 0–90° (0–250 ms) and 270–360° (750–1000 ms),
    // with the tail listed first. A2's 10–30° gives 27.778 and 83.333 ms. Layer 9 still becomes
    // track 2.
    const QList<QStringList> camRows = {
        {"track", "lane_title", "action_id", "action_name", "station", "driver", "on_deg", "off_deg", "on_ms",
         "off_ms"},
        {"1", title, "A,1", hostile, "ST1", u8("气缸\n"), "0.0", "90.0", "0.000", "250.000"},
        {"1", title, "A,1", hostile, "ST1", u8("气缸\n"), "270.0", "360.0", "750.000", "1000.000"},
        {"2", u8("A2 推出"), "A2", u8("推出"), "ST1", "", "10.0", "30.0", "27.778", "83.333"},
    };
    EXPECT_EQ(readWithPython(cam), camRows);

    const QString actions = dir.filePath(QStringLiteral("actions.csv"));
    ASSERT_EQ(cli({QStringLiteral("export-csv"), file, actions}), 0);
    const QList<QStringList> actionRows = readWithPython(actions);
    ASSERT_EQ(actionRows.size(), 3);
    EXPECT_EQ(actionRows[0].last(), QStringLiteral("predecessors"));
    EXPECT_EQ(actionRows[1].mid(0, 5), (QStringList{"A,1", hostile, "ST1", u8("气缸\n"), "1"}));
    // From column 8 on, the values 28, 56 and 83 match 10°, 20° and 30° of the 1000 ms cycle
    // rounded to whole ms (27.8, 55.6, 83.3). The predecessor is written as id, type and offset.
    EXPECT_EQ(actionRows[2].mid(8), (QStringList{"28", "56", "83", "1", u8("A,1 FF +2.5°")}));
}

TEST(CliTables, ExitCodes) {
    QTemporaryDir dir;
    const QString demo = QStringLiteral(TAMSEL_TEST_DATA "/demo.tamsel.json");
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"actions\": 3}");
    f.close();
    const QString out = dir.filePath(QStringLiteral("out"));
    // In these cases, 0 is success, 2 covers a bad option, a missing argument or a missing input
    // file, and 1 covers unusable content or an unwritable output.
    const std::pair<QStringList, int> cases[] = {
        {{"export-cam", demo, out}, 0},
        {{"export-cam", demo, out, "--format", "xml"}, 2},
        {{"export-cam", demo}, 2},
        {{"export-csv", dir.filePath(QStringLiteral("missing.json")), out}, 2},
        {{"export-csv", bad, out}, 1},
        {{"export-pdf", demo, out, "--view", "circular"}, 0},
        {{"export-pdf", demo, out, "--theme", "sepia"}, 2},
        {{"export-pdf", demo, dir.filePath(QStringLiteral("missing/x.pdf"))}, 1},
    };
    for (const auto &[args, code] : cases) EXPECT_EQ(cli(args), code) << args.join(' ').toStdString();
}

// Colours and rows are not in the table; everything else about an action is.
TEST(CliTables, ActionTableImportGivesBackTheExportedActions) {
    const QDir data(QStringLiteral(TAMSEL_TEST_DATA));
    const QStringList files = data.entryList({QStringLiteral("*.tamsel.json")});
    ASSERT_FALSE(files.isEmpty());
    // Both sides zero colour and row before comparing, because the table does not carry them.
    const auto tabled = [](const ActionList &actions) {
        QList<Action> out;
        for (const Action &a : actions) out << a.copyWith({.color = 0, .row = 0});
        return out;
    };
    for (const QString &name : files) {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("actions.csv")), back = dir.filePath(QStringLiteral("back.json"));
        const Project original = readProject(data.filePath(name));
        ASSERT_EQ(cli({QStringLiteral("export-csv"), data.filePath(name), csv}), 0) << name.toStdString();
        ASSERT_EQ(cli({QStringLiteral("import-csv"), csv, back}), 0) << name.toStdString();
        const Project imported = readProject(back);
        EXPECT_EQ(tabled(imported.actions), tabled(original.actions)) << name.toStdString();
        // Every station named by an imported action must exist in the imported project.
        for (const Action &a : imported.actions) EXPECT_TRUE(imported.stationById(a.stationId)) << name.toStdString();
    }
}
