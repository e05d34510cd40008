#include "persistence/storage.h"
#include "persistence/test_files.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tamsel;
using namespace tamsel::test;
using ::testing::AllOf;
using ::testing::HasSubstr;
using namespace Qt::StringLiterals;

namespace {

std::string text(const QString &s) { return s.toStdString(); }

// The reason when the command failed, a null text when it succeeded.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return p.errorString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// A small tmpfs of the test's own, to fill up or to make read-only. The storage
// has no data folder here, so a save writes only the project and its backup.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        disk = tmp.filePath(u"disk"_s);
        ASSERT_TRUE(QDir().mkpath(disk));
        const QString why = run(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, disk});
        if (!why.isNull()) {
            GTEST_SKIP() << "needs a small tmpfs, which only root can mount: " << text(why);
        }
        mounted = true;
        file = disk + u"/plan.tamsel.json"_s;
        storage.saveProject(file, older);
        storage.saveProject(file, current);
    }
    void TearDown() override {
        if (mounted) {
            EXPECT_EQ(text(run(u"umount"_s, {disk})), "");
        }
    }
    // The file and its backup are as they were before the failed save, and no temporary file is left.
    void expectUntouched(const QStringList &others = {}) const {
        EXPECT_TRUE(holds(file, current.encode()));
        EXPECT_TRUE(holds(file + u".bak"_s, older.encode()));
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), others + QStringList({u"plan.tamsel.json"_s, u"plan.tamsel.json.bak"_s}));
    }

    QTemporaryDir tmp;
    QString disk, file;
    bool mounted = false;
    Storage storage;
    // Long enough that neither the backup nor the new file fits in what is left of the full disk.
    const Project older = sampleProject(u"older"_s), current = sampleProject(u"current"_s, 120),
                  next = sampleProject(u"next"_s, 160);
};

} // namespace

TEST(SafeWrite, ReplacesTheWholeFile) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"out.svg"_s);
    writeFileAtomic(path, "a longer first version");
    writeFileAtomic(path, "short");
    EXPECT_EQ(readBytes(path), "short");
    writeFileAtomic(path, {});
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({u"out.svg"_s}));
}

TEST(SafeWrite, FailureNamesThePathAndTheReason) {
    QTemporaryDir tmp;
    const std::pair<QString, const char *> cases[] = {
        {tmp.filePath(u"missing/out.png"_s), "No such file or directory"},
        {tmp.path(), "directory"},
    };
    for (const auto &[path, reason] : cases)
        EXPECT_THAT(text(storageFailure([&] { writeFileAtomic(path, "bytes"); })),
                    AllOf(HasSubstr(text(path + u": "_s)), HasSubstr(reason)));
}

// A save killed at any moment leaves the file as it was or as it should become,
// and a complete earlier version in its backup and in the snapshot.
TEST(SaveSafety, KilledSaveLeavesWholeVersions) {
    QTemporaryDir tmp;
    const Project projects[] = {sampleProject(u"small"_s), sampleProject(u"large"_s, 3000)};
    const QByteArray versions[] = {projects[0].encode(), projects[1].encode()};
    const QStringList sources = {tmp.filePath(u"small.json"_s), tmp.filePath(u"large.json"_s)};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(writeBytes(sources[i], versions[i]));
    const QString file = tmp.filePath(u"plan.tamsel.json"_s);
    Storage seed;
    seed.saveProject(file, projects[0]);
    seed.saveProject(file, projects[1]);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"APPDATA"_s, tmp.filePath(u"appdata"_s));
    const QString snapshot = tmp.filePath(u"appdata/Tamsel/autosave/current.tamsel.json"_s),
                  session = tmp.filePath(u"appdata/Tamsel/autosave/session.json"_s);
    const auto isAVersion = [&](const QString &path) {
        const QByteArray bytes = readBytes(path);
        return bytes == versions[0] || bytes == versions[1];
    };
    for (int round = 0; round < 30; ++round) {
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(TAMSEL_SAVE_LOOP), QStringList{file} + sources);
        ASSERT_TRUE(saver.waitForReadyRead(60000)) << text(saver.errorString());
        const int delayMs = QRandomGenerator::global()->bounded(60);
        QThread::msleep(delayMs);
        ASSERT_EQ(saver.state(), QProcess::Running) << text(QString::fromLocal8Bit(saver.readAllStandardError()));
        saver.kill();
        saver.waitForFinished();
        EXPECT_TRUE(isAVersion(file)) << "killed after " << delayMs << " ms";
        EXPECT_TRUE(isAVersion(file + u".bak"_s)) << "killed after " << delayMs << " ms";
        EXPECT_TRUE(isAVersion(snapshot)) << "killed after " << delayMs << " ms";
        EXPECT_TRUE(nlohmann::json::parse(readBytes(session), nullptr, false).is_object()) << "killed after " << delayMs << " ms";
    }
}

TEST_F(SmallDisk, FullDiskKeepsTheFileAndItsBackup) {
    // Leave a few pages: the writes then stop short before they fail outright.
    const qint64 left = QStorageInfo(disk).bytesAvailable() - 8192;
    ASSERT_GT(left, 0);
    ASSERT_TRUE(writeBytes(disk + u"/filler"_s, QByteArray(left, 'f')));
    ASSERT_GT(current.encode().size(), 3 * 8192);

    // One new text longer than a file's write buffer (16 KiB) and one that fits in it.
    for (const Project &project : {next, sampleProject(u"short"_s, 45)}) {
        ASSERT_GT(project.encode().size(), 3 * 4096);
        EXPECT_THAT(text(storageFailure([&] { storage.saveProject(file, project); })),
                    AllOf(HasSubstr(text(file + u": "_s)), HasSubstr("No space left on device")))
            << project.encode().size() << " bytes";
    }
    expectUntouched({u"filler"_s});
}

TEST_F(SmallDisk, ReadOnlyFolderKeepsTheFileAndItsBackup) {
    ASSERT_EQ(text(run(u"mount"_s, {u"-o"_s, u"remount,ro"_s, disk})), "");
    const std::tuple<QString, QString, const char *> cases[] = {
        {file, file, "is not writable"},
        {disk + u"/other.tamsel.json"_s, disk + u"/other.tamsel.json"_s, "Read-only file system"},
        {disk + u"/new/plan.tamsel.json"_s, disk + u"/new"_s, "Read-only file system"},
    };
    for (const auto &[path, named, reason] : cases)
        EXPECT_THAT(text(storageFailure([&] { storage.saveProject(path, next); })),
                    AllOf(HasSubstr(text(named + u": "_s)), HasSubstr(reason)));
    expectUntouched();
}
