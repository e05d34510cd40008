// tamsel-cli: headless use of the editor's own code, for charts kept in
// version control and documents generated in batch.

#include "model/models.h"
#include "state/critical_chain.h"
#include "state/cycle_stats.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

using namespace tamsel;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char *const kUsageText =
    "usage:\n"
    "  tamsel-cli validate FILE\n"
    "  tamsel-cli format FILE [-o OUT]\n"
    "  tamsel-cli stats FILE\n";

void err(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

int usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// Reads and decodes FILE; on failure prints why and gives the exit code.
std::optional<Project> load(const QString &path, int &exitCode) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: %2").arg(path, f.errorString()));
        exitCode = kUsage;
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    try {
        return Project::decode(QByteArrayView(bytes));
    } catch (const DecodeError &e) {
        err(QStringLiteral("%1: %2").arg(path, e.message()));
        exitCode = kFailed;
        return std::nullopt;
    }
}

// Replaces OUT whole (temporary file + rename), or writes to stdout when OUT is empty.
bool writeOut(const QString &out, const QByteArray &bytes) {
    if (out.isEmpty()) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return std::fflush(stdout) == 0;
    }
    QSaveFile f(out);
    if (!f.open(QIODevice::WriteOnly)) {
        err(QStringLiteral("%1: %2").arg(out, f.errorString()));
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        err(QStringLiteral("%1: %2").arg(out, f.errorString()));
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        err(QStringLiteral("%1: %2").arg(out, f.errorString()));
        return false;
    }
    return true;
}

int validate(const QStringList &args) {
    if (args.size() != 1) return usage();
    int code = kOk;
    load(args[0], code);
    return code;
}

int format(const QStringList &args) {
    QString file, out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size()) out = args[++i];
        else if (file.isEmpty() && !args[i].startsWith(u'-')) file = args[i];
        else return usage();
    }
    if (file.isEmpty()) return usage();
    int code = kOk;
    const auto project = load(file, code);
    if (!project) return code;
    return writeOut(out, project->encode()) ? kOk : kFailed;
}

int stats(const QStringList &args) {
    if (args.size() != 1) return usage();
    int code = kOk;
    const auto project = load(args[0], code);
    if (!project) return code;
    QByteArray out;
    for (const StatRow &row : cycleStats(*project, computeCriticalChain(project->actions).ids))
        out += row.label.toUtf8() + '\t' + row.value.toUtf8() + '\n';
    return writeOut({}, out) ? kOk : kFailed;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    const std::pair<const char *, std::function<int(const QStringList &)>> commands[] = {
        {"validate", validate},
        {"format", format},
        {"stats", stats},
    };
    for (const auto &[name, run] : commands)
        if (command == QLatin1String(name)) return run(args);
    return usage();
}
