// tamsel-cli: headless use of the editor's own code, for charts kept in
// version control and documents generated in batch. It never touches the
// data folder or the autosave files.

#include "ai/ai_client.h"
#include "export/cam_table.h"
#include "export/csv.h"
#include "export/csv_in.h"
#include "export/pdf.h"
#include "export/svg_writer.h"
#include "export/title_block.h"
#include "model/models.h"
#include "model/numbers.h"
#include "persistence/read_project.h"
#include "persistence/safe_write.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "state/checks.h"
#include "state/critical_chain.h"
#include "state/cycle_stats.h"

#include <QBuffer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

using namespace tamsel;

namespace {

// A command that ran and failed (a decode error, a write that could not be done, findings from
// check) exits with kFailed. Wrong arguments, and an input file that could not be read, exit with
// kUsage.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// main prints this to stderr when there is no command, when the command is unknown, or when a
// command throws UsageError.
const char *const kUsageText =
    "usage:\n"
    "  tamsel-cli --version\n"
    "  tamsel-cli validate FILE\n"
    "  tamsel-cli format FILE [-o OUT]\n"
    "  tamsel-cli stats FILE\n"
    "  tamsel-cli export-svg FILE OUT [--view bar|circular] [--theme light|dark] [--no-title]\n"
    "  tamsel-cli export-png FILE OUT [--view bar|circular] [--theme light|dark] [--size WxH] [--fit] [--no-title]\n"
    "  tamsel-cli generate OUT (--prompt TEXT | --prompt-file FILE) [--model deepseek-chat|deepseek-reasoner]\n"
    "                      [--effort high|max]   (API key from DEEPSEEK_API_KEY)\n"
    "  tamsel-cli export-cam FILE OUT [--format st|csv]\n"
    "  tamsel-cli export-csv FILE OUT\n"
    "  tamsel-cli import-csv IN.csv OUT [--cycle-ms N]\n"
    "  tamsel-cli export-pdf FILE OUT [--view bar|circular] [--theme light|dark] [--paper A4|A3|fit] [--no-title]\n"
    "  tamsel-cli check FILE\n"
    "  tamsel-cli schedule FILE -o OUT\n";

// Messages go to stderr, so stdout carries only the command's own data, such as format's project
// or the lines of stats and check.
void err(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// Thrown for wrong arguments; main prints the usage.
struct UsageError {};

// The arguments of one command: positional ones in order, and --options.
struct Args {
    QStringList positional;
    QHash<QString, QString> options;

    // Splits args; `valued` options take the next argument, `flags` none.
    Args(const QStringList &args, const QStringList &valued, const QStringList &flags = {}) {
        // If a valued option is the last argument, it has no value to take and falls through.
        // Unless it is also a flag, its leading '-' then throws UsageError. If a valued option is
        // repeated, the later insert replaces the earlier, so the last value wins.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            if (valued.contains(a) && i + 1 < args.size()) options.insert(a, args[++i]);
            else if (flags.contains(a)) options.insert(a, {});
            else if (a.startsWith(u'-')) throw UsageError{};
            else positional.append(a);
        }
    }
    void expect(qsizetype min, qsizetype max) const {
        // Both bounds are inclusive: expect(2, 2) accepts exactly FILE and OUT.
        if (positional.size() < min || positional.size() > max) throw UsageError{};
    }
    // The option's value among `choices`, or none when the option is absent.
    std::optional<QString> choice(const QString &name, const QStringList &choices) const {
        if (!options.contains(name)) return std::nullopt;
        // Flags are stored with an empty value. A value outside `choices` throws UsageError; the
        // match is case-sensitive, so "--view Bar" is rejected.
        if (!choices.contains(options[name])) throw UsageError{};
        return options[name];
    }
};

// Reads and decodes FILE; on failure prints why and gives the exit code.
std::optional<Project> load(const QString &path, int &exitCode) {
    // A file that cannot be read is a usage problem (kUsage). A file that reads but does not
    // decode is a failure (kFailed), reported with its path.
    try {
        return readProject(path);
    } catch (const StorageError &e) {
        err(e.message());
        exitCode = kUsage;
        return std::nullopt;
    } catch (const DecodeError &e) {
        err(QStringLiteral("%1: %2").arg(path, e.message()));
        exitCode = kFailed;
        return std::nullopt;
    }
}

// Replaces OUT whole, or writes to stdout when OUT is empty.
int writeOut(const QString &out, const QByteArray &bytes) {
    // With no OUT the bytes go to stdout, and a failed flush is reported as kFailed.
    if (out.isEmpty()) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return std::fflush(stdout) == 0 ? kOk : kFailed;
    }
    try {
        writeFileAtomic(out, bytes);
        return kOk;
    } catch (const StorageError &e) {
        err(e.message());
        return kFailed;
    }
}

// Loads FILE and hands the project to `run`, which gives the exit code.
int withProject(const QString &file, const std::function<int(const Project &)> &run) {
    // code changes only when load fails. When load succeeds, the exit code is whatever `run`
    // returns.
    int code = kOk;
    const auto project = load(file, code);
    return project ? run(*project) : code;
}

ViewMode viewOf(const Args &args, const Project &p) {
    const auto view = args.choice(QStringLiteral("--view"), {QStringLiteral("bar"), QStringLiteral("circular")});
    // Without --view the mode stored in the file is used.
    if (!view) return p.viewState.mode;
    return *view == QLatin1String("circular") ? ViewMode::circular : ViewMode::bar;
}

const Tokens &tokensOf(const Args &args) {
    const auto theme = args.choice(QStringLiteral("--theme"), {QStringLiteral("light"), QStringLiteral("dark")});
    // An absent --theme gives an empty optional, which never equals "dark", so the light tokens
    // are the default.
    return Tokens::of(theme == QStringLiteral("dark") ? Brightness::dark : Brightness::light);
}

const QString kNoTitle = QStringLiteral("--no-title");

// The block a document of the project in FILE carries, unless --no-title.
std::optional<TitleBlock> blockOf(const Args &args, const Project &p) {
    if (args.options.contains(kNoTitle)) return std::nullopt;
    // The block is built from FILE's path as given on the command line (positional[0]) and from
    // exportDate().
    return titleBlock(p, args.positional[0], exportDate());
}

int validate(const QStringList &argv) {
    const Args args(argv, {});
    args.expect(1, 1);
    // Success means only that the file was read and decoded; the project itself is not checked.
    return withProject(args.positional[0], [](const Project &) { return kOk; });
}

int format(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("-o")});
    args.expect(1, 1);
    // Without -o, value() gives an empty string, and writeOut then prints the re-encoded project
    // to stdout.
    return withProject(args.positional[0],
                       [&](const Project &p) { return writeOut(args.options.value(QStringLiteral("-o")), p.encode()); });
}

int stats(const QStringList &argv) {
    const Args args(argv, {});
    args.expect(1, 1);
    // cycleStats takes the critical chain's order. Each row becomes one "label TAB value" line,
    // always on stdout.
    return withProject(args.positional[0], [](const Project &p) {
        QByteArray out;
        for (const StatRow &row : cycleStats(p, computeCriticalChain(p.actions).order))
            out += row.label.toUtf8() + '\t' + row.value.toUtf8() + '\n';
        return writeOut({}, out);
    });
}

int exportSvg(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("--view"), QStringLiteral("--theme")}, {kNoTitle});
    args.expect(2, 2);
    const Tokens &tokens = tokensOf(args);
    return withProject(args.positional[0], [&](const Project &p) {
        SvgWriter writer(p, tokens, viewOf(args, p));
        if (const auto block = blockOf(args, p)) writer.setTitleBlock(*block);
        return writeOut(args.positional[1], writer.build().toUtf8());
    });
}

QSizeF sizeOf(const Args &args) {
    const QString text = args.options.value(QStringLiteral("--size"), QStringLiteral("1600x900"));
    // Each side has 1 to 5 digits and no leading zero, so it runs from 1 to 99999. "800x600"
    // matches; "0x600" and "1600X900" throw UsageError.
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) throw UsageError{};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

int exportPng(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("--view"), QStringLiteral("--theme"), QStringLiteral("--size")},
                    {QStringLiteral("--fit"), kNoTitle});
    args.expect(2, 2);
    const Tokens &tokens = tokensOf(args);
    const QSizeF size = sizeOf(args);
    return withProject(args.positional[0], [&](const Project &file) {
        // The controller computes the chain and, with --fit, the fitted view,
        // exactly as the editor would. A storage that was never prepared
        // keeps it away from the data folder.
        Storage offline;
        AppController controller(offline);
        controller.loadProject(file.copyWith({.viewState = file.viewState.copyWith({.mode = viewOf(args, file)})}));
        const auto block = blockOf(args, file);
        // With a title block, the controller's view is sized by chartSizeAbove of the whole
        // picture rather than by the whole size.
        controller.setViewSize(block ? chartSizeAbove(size) : size);
        if (args.options.contains(QStringLiteral("--fit"))) controller.fitView();
        const PaintInput input = chartInput(controller, tokens);
        QByteArray png;
        QBuffer buffer(&png);
        // The PNG is encoded into memory first. A failed encode then returns before writeOut, and
        // OUT is left untouched.
        buffer.open(QIODevice::WriteOnly);
        if (!documentImage(size, input, block, 2).save(&buffer, "PNG")) {
            err(QStringLiteral("%1: the picture could not be encoded").arg(args.positional[1]));
            return kFailed;
        }
        return writeOut(args.positional[1], png);
    });
}

// The key comes only from the environment: arguments are visible to every user in the process list.
int generate(const QStringList &argv) {
    const QString promptText = QStringLiteral("--prompt"), promptFile = QStringLiteral("--prompt-file");
    const Args args(argv, {promptText, promptFile, QStringLiteral("--model"), QStringLiteral("--effort")});
    args.expect(1, 1);
    // Exactly one of --prompt and --prompt-file is required: giving both, or neither, throws
    // UsageError.
    if (args.options.contains(promptText) == args.options.contains(promptFile)) throw UsageError{};
    // An unset DEEPSEEK_API_KEY gives an empty key, which is passed on as it is. The model
    // defaults to deepseek-chat and the effort to high.
    const AiSettings settings{
        .apiKey = qEnvironmentVariable("DEEPSEEK_API_KEY"),
        .model = args.choice(QStringLiteral("--model"), {QStringLiteral("deepseek-chat"), QStringLiteral("deepseek-reasoner")})
                     .value_or(QStringLiteral("deepseek-chat")),
        .reasoningEffort = args.choice(QStringLiteral("--effort"), {QStringLiteral("high"), QStringLiteral("max")})
                               .value_or(QStringLiteral("high")),
    };
    QString description = args.options.value(promptText);
    if (args.options.contains(promptFile)) {
        const QString path = args.options[promptFile];
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("%1: %2").arg(path, f.errorString()));
            return kUsage;
        }
        description = QString::fromUtf8(f.readAll());
    }

    // A paid request is not spent on an answer that could not be written.
    const QFileInfo folder(QFileInfo(args.positional[0]).absolutePath());
    // OUT's folder is checked before the request is made, not after the answer has arrived.
    if (!folder.isDir() || !folder.isWritable()) {
        err(QStringLiteral("%1: the folder %2 does not exist or cannot be written")
                .arg(args.positional[0], QDir::toNativeSeparators(folder.filePath())));
        return kFailed;
    }

    AiResult result;
    // generate answers through the callback. The callback stores the result and quits the local
    // loop, and exec() blocks until that happens.
    QEventLoop loop;
    AiClient().generate(description, settings, [&](const AiResult &r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    // An empty project in the result means the request failed, and failureText() says why.
    if (!result.project) {
        err(result.failureText());
        return kFailed;
    }
    return writeOut(args.positional[0], result.project->encode());
}

int exportCam(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("--format")});
    args.expect(2, 2);
    // An absent --format compares unequal to "csv", so the ST table is the default.
    const bool csv = args.choice(QStringLiteral("--format"), {QStringLiteral("st"), QStringLiteral("csv")}) ==
                     QStringLiteral("csv");
    return withProject(args.positional[0], [&](const Project &p) {
        return writeOut(args.positional[1], csv ? camTableCsv(p) : camTableSt(p));
    });
}

int exportCsv(const QStringList &argv) {
    const Args args(argv, {});
    args.expect(2, 2);
    return withProject(args.positional[0],
                       [&](const Project &p) { return writeOut(args.positional[1], actionTableCsv(p)); });
}

// The cycle is the new project's, and converts the times of a table without angles.
int importCsv(const QStringList &argv) {
    const QString cycleOption = QStringLiteral("--cycle-ms");
    const Args args(argv, {cycleOption});
    args.expect(2, 2);
    // The imported table is laid over a default project that has the default phase zones and, if
    // given, the cycle length from --cycle-ms.
    Project base;
    base.phaseZones = defaultPhaseZones();
    if (args.options.contains(cycleOption)) {
        bool ok = false;
        base.cycle.durationMs = args.options[cycleOption].toDouble(&ok);
        if (!ok || !std::isfinite(base.cycle.durationMs) || base.cycle.durationMs <= 0) throw UsageError{};
    }
    QByteArray table;
    try {
        // An unreadable table exits with kUsage, the same as an unreadable project in load.
        table = readWholeFile(args.positional[0]);
    } catch (const StorageError &e) {
        err(e.message());
        return kUsage;
    }
    try {
        return writeOut(args.positional[1], importActionTable(table, base).encode());
    } catch (const CsvImportError &e) {
        err(QStringLiteral("%1: %2").arg(args.positional[0], e.message()));
        return kFailed;
    }
}

int exportPdf(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("--view"), QStringLiteral("--theme"), QStringLiteral("--paper")}, {kNoTitle});
    args.expect(2, 2);
    const Tokens &tokens = tokensOf(args);
    const auto paper = args.choice(QStringLiteral("--paper"), {QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("fit")});
    // With --paper absent, the optional equals neither "A4" nor "A3", so the sheet is Paper::fit.
    const Paper sheet = paper == QStringLiteral("A4") ? Paper::a4 : paper == QStringLiteral("A3") ? Paper::a3 : Paper::fit;
    return withProject(args.positional[0], [&](const Project &file) {
        Storage offline; // never prepared: the data folder stays untouched
        AppController controller(offline);
        controller.loadProject(file.copyWith({.viewState = file.viewState.copyWith({.mode = viewOf(args, file)})}));
        PaintInput input = chartInput(controller, tokens);
        input.selectedIds.clear(); // a document shows the chart, not what was selected in it
        // The title block is taken from the controller's loaded project, the copy that carries the
        // chosen view mode.
        return writeOut(args.positional[1], chartPdf(input, blockOf(args, controller.project()), sheet));
    });
}

// Joins the ids along a loop's path with arrows, for check's detail field and schedule's warnings.
QString loopText(const LinkLoop &loop) { return loop.path.join(QStringLiteral(" → ")); }

// One line per finding, tab-separated: the kind, the ids, what is wrong. Exit
// 1 when there are any, so a build can use it as a gate.
int check(const QStringList &argv) {
    const Args args(argv, {});
    args.expect(1, 1);
    return withProject(args.positional[0], [](const Project &p) {
        const Findings f = checkProject(p);
        QString out;
        // Ids and drivers come from the file: a tab or line break in one must not split its line.
        const auto field = [](QString text) {
            // Other_Control covers tab, line feed and carriage return. Turning them into spaces
            // keeps each finding on one line of three tab-separated fields.
            for (QChar &c : text)
                if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                    c = u' ';
            return text;
        };
        const auto line = [&](const char *kind, const QString &ids, const QString &detail) {
            out += QLatin1String(kind) + u'\t' + field(ids) + u'\t' + field(detail) + u'\n';
        };
        // Findings are written in kind order: link violations, then loops, then actuator clashes,
        // then interlock conflicts.
        for (const LinkViolation &v : f.links)
            line("link", v.fromId + QStringLiteral("->") + v.toId, QStringLiteral("violated by ") + shortDegrees(v.shortfall));
        for (const LinkLoop &l : f.loops) line("loop", l.ids.join(u','), loopText(l));
        for (const ActuatorClash &c : f.actuators)
            line("actuator", c.firstId + u',' + c.secondId, QStringLiteral("driver ") + c.driver);
        for (const InterlockConflict &c : f.interlocks)
            line("interlock", c.firstId + u',' + c.secondId, QStringLiteral("overlap ") + shortDegrees(c.overlap));
        const int written = writeOut({}, out.toUtf8());
        // A failed write keeps its own code. Otherwise the exit code is 0 with no findings, and
        // kFailed with one or more, even though all of them were printed.
        return written != kOk || f.isEmpty() ? written : kFailed;
    });
}

int schedule(const QStringList &argv) {
    const Args args(argv, {QStringLiteral("-o")});
    args.expect(1, 1);
    // -o is declared valued like format's, but schedule rejects a call without it.
    if (!args.options.contains(QStringLiteral("-o"))) throw UsageError{};
    return withProject(args.positional[0], [&](const Project &p) {
        const Schedule s = scheduled(p);
        // The scheduled project is written first. If that write fails, its code is returned and
        // neither loops nor moves are reported.
        if (const int written = writeOut(args.options[QStringLiteral("-o")], s.project.encode()); written != kOk)
            return written;
        // Loops left unscheduled are warnings on stderr. Each move becomes one "id from -> to"
        // line on stdout.
        for (const LinkLoop &l : s.loops) err(loopText(l) + QStringLiteral(": a loop, left as it is"));
        // FloatingPointShortest prints the fewest digits that read back exactly: 10.5 rather than
        // 10.500000.
        const auto angle = [](double a) { return QString::number(a, 'g', QLocale::FloatingPointShortest); };
        QString out;
        for (const Move &m : s.moved) out += m.id + u' ' + angle(m.from) + QStringLiteral(" -> ") + angle(m.to) + u'\n';
        return writeOut({}, out.toUtf8());
    });
}

} // namespace

int main(int argc, char *argv[]) {
    // Without a display the tool still runs under the offscreen platform, but a platform the user
    // chose explicitly is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notices (a missing runtime folder, say) are not the tool's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --version counts only as the sole argument. "--version x" falls through to the command
    // table, matches nothing, and prints the usage.
    if (args == QStringList{QStringLiteral("--version")}) {
        std::fputs("tamsel-cli " TAMSEL_VERSION "\n", stdout);
        return kOk;
    }
    const std::pair<const char *, std::function<int(const QStringList &)>> commands[] = {
        {"validate", validate}, {"format", format}, {"stats", stats}, {"export-svg", exportSvg}, {"export-png", exportPng},
        {"generate", generate}, {"export-cam", exportCam}, {"export-csv", exportCsv}, {"export-pdf", exportPdf},
        {"import-csv", importCsv}, {"check", check}, {"schedule", schedule},
    };
    // A UsageError leaves the loop through break, so wrong arguments also end in the usage text
    // and kUsage.
    if (!args.isEmpty()) {
        const QString command = args.takeFirst();
        for (const auto &[name, run] : commands) {
            // Command names must match exactly; there are no prefixes or aliases.
            if (command != QLatin1String(name)) continue;
            try {
                return run(args);
            } catch (const UsageError &) {
                break;
            }
        }
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
}
