/*
 * Runs the command-line tool as a separate process and checks its exit codes, standard output and
 * written files. The expected results are built from the same library functions the tool uses
 * (encode, cycleStats, SvgWriter, scheduled), so the tests check that the tool wires these up
 * rather than re-deriving their numbers. The shared kFindings plan holds one finding of each kind
 * and feeds both the check and the schedule tests.
 */
#include "export/svg_writer.h"
#include "model/models.h"
#include "persistence/read_project.h"
#include "state/checks.h"
#include "state/critical_chain.h"
#include "state/cycle_stats.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
// Keeps the exit code together with all of standard output and standard error from one run.
struct CliRun {
    int code;
    QByteArray out, err;
};

CliRun cli(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(TAMSEL_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// An open failure goes unreported here. It shows up later, when the tool cannot read the path.
QString write(const QTemporaryDir &dir, const char *name, const QByteArray &text) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(Cli, ValidateAndFormatExitCodes) {
    QTemporaryDir dir;
    const QString good = write(dir, "good.json", "{}");
    // The JSON is well formed, but the cycle duration is a string. The expected message names the
    // field path.
    const QString bad = write(dir, "bad.json", R"({"cycle": {"durationMs": "x"}})");

    const CliRun ok = cli({"validate", good});
    EXPECT_EQ(ok.code, 0);
    EXPECT_TRUE(ok.out.isEmpty());

    const CliRun invalid = cli({"validate", bad});
    EXPECT_EQ(invalid.code, 1);
    EXPECT_TRUE(invalid.err.contains("cycle.durationMs: expected a number, found string"));

    // A missing file, a missing argument and an unknown command all exit with 2.
    EXPECT_EQ(cli({"validate", dir.filePath("missing.json")}).code, 2);
    EXPECT_EQ(cli({"validate"}).code, 2);
    EXPECT_EQ(cli({"frobnicate", good}).code, 2);
    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith("tamsel-cli ")) << version.out.toStdString();
    EXPECT_EQ(cli({"format", bad}).code, 1);
    // "-o" without a path is a usage error, code 2.
    EXPECT_EQ(cli({"format", good, "-o"}).code, 2);
}

TEST(Cli, FormatWritesTheCanonicalText) {
    QTemporaryDir dir;
    // The layer 1.5 comes out as 1, and the missing phase zones come out as the defaults. That is
    // why the expected project sets both.
    const QString file = write(dir, "sparse.json", R"({"name": "X", "actions": [{"id": "A1", "layer": 1.5}]})");
    const CliRun run = cli({"format", file});
    EXPECT_EQ(run.code, 0);
    Project expected;
    expected.name = QStringLiteral("X");
    expected.phaseZones = defaultPhaseZones();
    expected.actions = {Action{.id = QStringLiteral("A1"), .layer = 1}};
    EXPECT_EQ(run.out, expected.encode());

    const QString out = dir.filePath("out.json");
    EXPECT_EQ(cli({"format", file, "-o", out}).code, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Writing to a file must produce the exact bytes that went to standard output.
    EXPECT_EQ(f.readAll(), run.out);
    EXPECT_EQ(cli({"format", file, "-o", dir.filePath("no/such/dir/out.json")}).code, 1);
}

TEST(Cli, StatsPrintsTheSixFigures) {
    const QString path = QStringLiteral(TAMSEL_TEST_DATA "/demo.tamsel.json");
    const CliRun run = cli({"stats", path});
    EXPECT_EQ(run.code, 0);
    const Project demo = readProject(path);
    QString want;
    // Each statistic is one "label TAB value" line, in the order cycleStats returns them.
    for (const StatRow &row : cycleStats(demo, computeCriticalChain(demo.actions).order))
        want += row.label + u'\t' + row.value + u'\n';
    EXPECT_EQ(QString::fromUtf8(run.out), want);
}

TEST(Cli, ExportsPaintTheChart) {
    QTemporaryDir dir;
    const QString demo = QStringLiteral(TAMSEL_TEST_DATA "/demo.tamsel.json");
    const QString svg = dir.filePath("demo.svg");
    EXPECT_EQ(cli({"export-svg", demo, svg, "--view", "circular", "--theme", "dark"}).code, 0);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(R"(<g id="layers">)"));

    const QString png = dir.filePath("demo.png");
    EXPECT_EQ(cli({"export-png", demo, png, "--size", "900x600", "--fit"}).code, 0);
    const QImage image(png);
    // An asked size of 900x600 yields a 1800x1200 image, twice the requested size.
    EXPECT_EQ(image.size(), QSize(1800, 1200));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(0xF5, 0xF8, 0xFC)); // canvasBg of the light palette

    // A zero dimension or an unknown view is a usage error (2). An unwritable path is an I/O
    // failure (1).
    const std::pair<QStringList, int> failures[] = {
        {{"export-png", demo, png, "--size", "0x5"}, 2},
        {{"export-png", demo, png, "--view", "pie"}, 2},
        {{"export-svg", demo}, 2},
        {{"export-svg", demo, dir.filePath("missing/x.svg")}, 1},
    };
    for (const auto &[args, code] : failures) EXPECT_EQ(cli(args).code, code) << args.join(' ').toStdString();
}

// Documents carry the title block unless --no-title, which gives the chart alone.
TEST(Cli, DocumentsCarryTheTitleBlockUnlessTold) {
    QTemporaryDir dir;
    const QString busy = QStringLiteral(TAMSEL_TEST_DATA "/busy.tamsel.json");
    const Project p = readProject(busy);
    // Arguments are rebuilt as command, input, output, then the rest. Every call overwrites the
    // same output file, which is read back right away.
    const auto written = [&](const QStringList &args) {
        const QString out = dir.filePath(QStringLiteral("out"));
        EXPECT_EQ(cli(QStringList{args[0], busy, out} + args.mid(1)).code, 0) << args.join(' ').toStdString();
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const QString view = mode == ViewMode::bar ? QStringLiteral("bar") : QStringLiteral("circular");
        // Without the title, the file must match the library's own SVG for the light theme byte
        // for byte.
        EXPECT_EQ(written({"export-svg", "--view", view, "--no-title"}), SvgWriter(p, Tokens::light(), mode).build().toUtf8());
        const QString titled = QString::fromUtf8(written({"export-svg", "--view", view}));
        EXPECT_TRUE(titled.contains(QStringLiteral(R"(<g id="title-block">)")));
        EXPECT_TRUE(titled.contains(QStringLiteral("busy.tamsel.json")));
    }

    // The picture keeps the size asked for, with or without the block.
    for (const char *title : {"", "--no-title"}) {
        QStringList args{"export-png", "--size", "800x500"};
        // An empty string means no flag, so the loop covers both the titled and the untitled
        // export.
        if (*title) args << title;
        QImage image;
        image.loadFromData(written(args));
        // The picture keeps its size with the title block, so the block shares the requested area
        // instead of adding to it.
        EXPECT_EQ(image.size(), QSize(1600, 1000)) << title;
    }

    const std::pair<QStringList, int> runs[] = {
        {{"export-pdf", busy, dir.filePath("a4.pdf"), "--paper", "A4"}, 0},
        {{"export-pdf", busy, dir.filePath("fit.pdf"), "--paper", "fit", "--no-title"}, 0},
        {{"export-pdf", busy, dir.filePath("x.pdf"), "--paper", "letter"}, 2},
        {{"export-svg", busy, dir.filePath("x.svg"), "--no-title", "extra"}, 2},
    };
    for (const auto &[args, code] : runs) EXPECT_EQ(cli(args).code, code) << args.join(' ').toStdString();
}

namespace {
// A late link, a loop, one driver twice at once and an interlocked pair that overlaps.
const QByteArray kFindings = R"({"actions": [
    {"id": "A1", "driver": "气缸 Y1", "startAngle": 0, "durationAngle": 70.5},
    {"id": "A2", "driver": "Y2", "startAngle": 50, "durationAngle": 60, "deps": [{"fromId": "A1"}]},
    {"id": "A3", "driver": "气缸 Y1", "startAngle": 60, "durationAngle": 20},
    {"id": "A5", "startAngle": 200, "durationAngle": 10, "deps": [{"fromId": "A6", "type": "SS", "offsetAngle": -100}]},
    {"id": "A6", "startAngle": 250, "durationAngle": 10, "deps": [{"fromId": "A5", "type": "SS"}]}],
  "interlocks": [{"firstId": "A3", "secondId": "A2"}]})";
} // namespace

// The expected lines follow from kFindings. A2 starts at 50° while A1 ends at 70.5°, a gap of
// 20.5°. A3 (60–80°) overlaps both A1, which uses the same driver, and its interlocked partner A2
// (50–110°), by 20°. The interlock lists its ids as A2,A3, though the file gives A3 first.
TEST(Cli, CheckListsEveryFindingAndGatesOnThem) {
    QTemporaryDir dir;
    const CliRun found = cli({"check", write(dir, "plan.json", kFindings)});
    EXPECT_EQ(found.code, 1);
    EXPECT_EQ(QString::fromUtf8(found.out), QStringLiteral("link\tA1->A2\tviolated by 20.5°\n"
                                                           "loop\tA5,A6\tA5 → A6 → A5\n"
                                                           "actuator\tA1,A3\tdriver 气缸 Y1\n"
                                                           "interlock\tA2,A3\toverlap 20°\n"));

    // A driver from the file with a tab and a line break still makes one line of three fields.
    ActionList actions = Project::demo().actions;
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions.replace(i, actions[i].copyWith({.driver = QStringLiteral("气缸\tY1\n"), .startAngle = 0.0, .deps = QList<Dependency>{}}));
    const Project odd = Project::demo().copyWith({.actions = actions});
    EXPECT_EQ(QString::fromUtf8(cli({"check", write(dir, "odd.json", odd.encode())}).out),
              QStringLiteral("actuator\tA1,A2\tdriver 气缸 Y1 \n"));

    const CliRun clean = cli({"check", TAMSEL_TEST_DATA "/demo.tamsel.json"});
    EXPECT_EQ(clean.code, 0);
    // A plan without findings exits 0 and prints nothing.
    EXPECT_TRUE(clean.out.isEmpty());

    const std::pair<QStringList, int> failures[] = {
        {{"check", dir.filePath("missing.json")}, 2},
        {{"check", write(dir, "bad.json", R"({"interlocks": {}})")}, 1},
        {{"check"}, 2},
        {{"check", dir.filePath("plan.json"), "extra"}, 2},
    };
    for (const auto &[args, code] : failures) EXPECT_EQ(cli(args).code, code) << args.join(' ').toStdString();
}

TEST(Cli, ScheduleWritesTheMovedProject) {
    QTemporaryDir dir;
    const QString plan = write(dir, "plan.json", kFindings);
    const QString out = dir.filePath("out.json");
    const CliRun run = cli({"schedule", plan, "-o", out});
    EXPECT_EQ(run.code, 0);
    // A2 moves from 50° to 70.5°, where A1 ends. The loop cannot be scheduled, so it is reported
    // on standard error and left alone.
    EXPECT_EQ(run.out, "A2 50 -> 70.5\n");
    EXPECT_EQ(QString::fromUtf8(run.err), QStringLiteral("A5 → A6 → A5: a loop, left as it is\n"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Project file = Project::decode(QByteArrayView(kFindings));
    // The written file must equal the library's scheduled project, and a new check on it finds no
    // broken links.
    EXPECT_EQ(f.readAll(), scheduled(file).project.encode());
    EXPECT_EQ(cli({"check", out}).out.count("link\t"), 0);

    const std::pair<QStringList, int> failures[] = {
        {{"schedule", plan}, 2},
        {{"schedule", plan, "-o"}, 2},
        {{"schedule", dir.filePath("missing.json"), "-o", out}, 2},
        {{"schedule", plan, "-o", dir.filePath("no/such/dir/out.json")}, 1},
    };
    for (const auto &[args, code] : failures) EXPECT_EQ(cli(args).code, code) << args.join(' ').toStdString();
}

TEST(Cli, ImportCsvNamesTheFieldAndWritesNothing) {
    QTemporaryDir dir;
    // In row 3, the start is "1O0", with a letter O, so it is not a number.
    const QString table = write(dir, "plan.csv", "id,start_ms,duration_ms\r\nA1,0,100\r\nA2,1O0,5\r\n");
    const QString out = dir.filePath("plan.tamsel.json");
    const CliRun bad = cli({"import-csv", table, out});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(QString::fromUtf8(bad.err).contains(QString::fromUtf8("第 3 行「start_ms」：不是数字")))
        << bad.err.toStdString();
    // A rejected table writes no output file at all.
    EXPECT_FALSE(QFile::exists(out));

    const QString good = write(dir, "good.csv", "id,start_ms,duration_ms\r\nA1,250,500\r\n");
    ASSERT_EQ(cli({"import-csv", good, out, "--cycle-ms", "1000"}).code, 0);
    const Project p = readProject(out);
    EXPECT_EQ(p.cycle.durationMs, 1000);
    // With a 1000 ms cycle, 250 ms is 90° and 500 ms is 180°.
    EXPECT_EQ(p.actions[0].startAngle, 90);
    EXPECT_EQ(p.actions[0].durationAngle, 180);

    const QStringList usage[] = {
        {"import-csv", dir.filePath("missing.csv"), out},
        {"import-csv", good},
        {"import-csv", good, out, "--cycle-ms", "0"},
        {"import-csv", good, out, "--cycle-ms", "abc"},
    };
    // A missing input, a missing output path and a --cycle-ms that is zero or not a number all
    // count as usage errors.
    for (const QStringList &args : usage) EXPECT_EQ(cli(args).code, 2) << args.join(' ').toStdString();
}
