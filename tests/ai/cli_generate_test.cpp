/*
 * Runs the command-line program's generate subcommand as a child process against a loopback server
 * in this test process. It checks the written project, exit codes 0, 1 and 2, the error messages,
 * and that the key appears in no output. cli() passes the server URL and the key through the
 * environment, then waits for the process to exit while this process keeps answering. read() gives
 * an empty array when the file cannot be opened.
 */
#include "loopback_server.h"
#include "model/models.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsel;
using tamsel::test::LoopbackServer;

namespace {

const QByteArray kCanary = "sk-canary-cli-41d8e2";

struct CliRun {
    // Stays -1 unless the process result replaces it.
    int exitCode = -1;
    QByteArray out, err;
};

// Runs tamsel-cli against `server` while this process keeps serving it.
CliRun cli(const QStringList &args, const LoopbackServer &server, const QByteArray &key = kCanary) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMSEL_AI_BASE_URL"), server.url());
    // A null key removes the variable, so the "no key" case cannot inherit one from the test's own
    // environment.
    if (key.isNull()) env.remove(QStringLiteral("DEEPSEEK_API_KEY"));
    else env.insert(QStringLiteral("DEEPSEEK_API_KEY"), QString::fromUtf8(key));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAMSEL_CLI), QStringList{QStringLiteral("generate")} + args);
    EXPECT_TRUE(p.waitForStarted(10000));
    // Waiting with qWaitFor keeps this thread's event loop running, so the in-process server can
    // answer. The wait allows up to 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CliGenerate, WritesTheCanonicalProject) {
    LoopbackServer server;
    const QByteArray answer = Project::demo().encode();
    // The answer is wrapped in a fenced json block, and the written file must equal the decoded
    // and re-encoded answer.
    server.response = LoopbackServer::chatAnswer(QStringLiteral("```json\n") + QString::fromUtf8(answer) + "\n```");
    QTemporaryDir dir;
    const QString promptFile = dir.filePath(QStringLiteral("prompt.txt"));
    QFile f(promptFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("三个工位的装配线\n");
    f.close();
    const QString out = dir.filePath(QStringLiteral("gen.tamsel.json"));

    const CliRun r = cli({out, QStringLiteral("--prompt-file"), promptFile, QStringLiteral("--model"),
                       QStringLiteral("deepseek-reasoner"), QStringLiteral("--effort"), QStringLiteral("max")},
                      server);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(out), Project::decode(QByteArrayView(answer)).encode());
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(server.lastBody.contains(R"("model":"deepseek-reasoner")"));
    EXPECT_TRUE(server.lastBody.contains(R"("reasoning_effort":"max")"));
    // The prompt file ends in a newline, but the body holds the text followed directly by a quote,
    // so the trailing newline was removed.
    EXPECT_TRUE(server.lastBody.contains("三个工位的装配线\""));
    // The key must be absent from stdout, stderr and the written file.
    for (const QByteArray &text : {r.out, r.err, read(out)}) EXPECT_FALSE(text.contains(kCanary));
}

TEST(CliGenerate, FailsCleanly) {
    // Every case must exit with 1, print exactly its message to stderr, print nothing to stdout,
    // leak no key and leave no output file.
    struct Case {
        const char *name;
        QByteArray response;
        QByteArray key;
        QByteArray message;
    } cases[] = {
        {"rejected key", LoopbackServer::answer(401, R"({"error":"invalid key"})"), kCanary,
         R"(接口返回 401：{"error":"invalid key"})"},
        {"empty answer", LoopbackServer::answer(200, R"({"choices":[]})"), kCanary, "接口未返回内容"},
        {"no key", LoopbackServer::chatAnswer(QString::fromUtf8(Project::demo().encode())), QByteArray(),
         "请先填写 DeepSeek API Key"},
        {"not a project", LoopbackServer::chatAnswer(QStringLiteral(R"({"hello": "world"})")), kCanary,
         "模型输出无法解析为时序图：project: expected an object, found null"},
    };
    LoopbackServer server;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("gen.tamsel.json"));
    for (const Case &c : cases) {
        server.response = c.response;
        const CliRun r = cli({out, QStringLiteral("--prompt"), QStringLiteral("描述")}, server, c.key);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err.trimmed(), c.message) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_FALSE(r.err.contains(kCanary)) << c.name;
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}

TEST(CliGenerate, RejectsWrongArguments) {
    LoopbackServer server;
    // Argument lists with no OUT, no prompt, both prompt sources, a --key option, another model
    // value, or an unreadable prompt file. Each must exit with 2 before any request is sent.
    const QStringList cases[] = {
        {},
        {QStringLiteral("out.json")},
        {QStringLiteral("out.json"), QStringLiteral("--prompt"), QStringLiteral("a"), QStringLiteral("--prompt-file"),
         QStringLiteral("p.txt")},
        {QStringLiteral("out.json"), QStringLiteral("--prompt"), QStringLiteral("a"), QStringLiteral("--key"),
         QStringLiteral("sk")},
        {QStringLiteral("out.json"), QStringLiteral("--prompt"), QStringLiteral("a"), QStringLiteral("--model"),
         QStringLiteral("gpt")},
        {QStringLiteral("out.json"), QStringLiteral("--prompt-file"), QStringLiteral("/nonexistent/prompt.txt")},
    };
    for (const QStringList &args : cases) {
        const CliRun r = cli(args, server);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
    }
    EXPECT_EQ(server.requests, 0);
}

// OUT is checked before the request, which the service charges for.
TEST(CliGenerate, SendsNothingWhenOutCannotBeWritten) {
    LoopbackServer server;
    server.response = LoopbackServer::chatAnswer(QString::fromUtf8(Project::demo().encode()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Two paths that cannot be written: one under a missing directory and one under a regular
    // file. stderr must begin with the path and a colon.
    for (const QString &out : {dir.filePath(QStringLiteral("missing/gen.tamsel.json")), file + QStringLiteral("/gen.tamsel.json")}) {
        const CliRun r = cli({out, QStringLiteral("--prompt"), QStringLiteral("描述")}, server);
        EXPECT_EQ(r.exitCode, 1) << out.toStdString();
        EXPECT_TRUE(r.err.startsWith(out.toUtf8() + ": ")) << r.err.constData();
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(server.requests, 0);
}
