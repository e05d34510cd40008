/*
 * Tests Storage: where init places the data folder from environment variables, how saveProject
 * writes a file with its .bak and a clean snapshot, what the session file holds, and when
 * checkRecovery offers a snapshot. StorageTest points APPDATA at a fresh temporary folder before
 * init, and EnvGuard puts the variables back afterwards, so each test has a data folder of its
 * own. sessionText swaps a fresh updatedAt value for T so whole session files can be compared as
 * exact text. Calls follow the application's order: init first, then saves and autosaves, then
 * checkRecovery reading what they left behind.
 */
#include "persistence/storage.h"
#include "persistence/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tamsel;
using namespace tamsel::test;
using ::testing::AllOf;
using ::testing::HasSubstr;
using namespace Qt::StringLiterals;

namespace {

// Puts the variables that choose the data folder back as they were.
class EnvGuard {
public:
    // Unset variables are saved as nullopt so the destructor unsets them again instead of setting
    // them empty; in the init cases an empty APPDATA behaves differently from a missing one.
    EnvGuard() {
        for (const char *name : {"APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR"})
            _saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    ~EnvGuard() {
        for (const auto &[name, value] : _saved) set(name, value);
    }
    // nullopt unsets the variable; any value, including an empty one, sets it.
    static void set(const char *name, const std::optional<QByteArray> &value) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> _saved;
};

// Three fraction digits for whole milliseconds, six when there are microseconds, the two forms
// sessionTime produces.
const QString kTime = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?)");

std::string text(const QString &s) { return s.toStdString(); }

// The session file with a fresh "updatedAt" value replaced by T; an old or malformed value stays.
std::string sessionText(const Storage &storage) {
    // Built once; only a quoted value matching kTime is replaced, so an old or malformed value
    // such as "then" or 5 stays visible in the compared text.
    static const QRegularExpression time(QStringLiteral("\"updatedAt\":\"%1\"").arg(kTime));
    return text(QString::fromUtf8(readBytes(storage.sessionFile())).replace(time, QStringLiteral("\"updatedAt\":T")));
}

// A storage whose data folder lies in a fresh temporary folder.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Set before init because init reads the environment; env is already constructed here, so
        // it has saved the outer value and restores it after the test.
        qputenv("APPDATA", tmp.filePath("appdata").toLocal8Bit());
        ASSERT_EQ(storage.init(), std::nullopt);
    }
    QString path(const QString &name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
    // Declared after tmp, so it is destroyed first and restores the variables while the temporary
    // folder still exists.
    EnvGuard env;
    Storage storage;
};

} // namespace

TEST(StorageInit, DataFolderComesFromTheEnvironment) {
    QTemporaryDir tmp;
    EnvGuard env;
    // %T is the temporary folder; null means unset.
    struct Case {
        // The cases show the order: a non-empty APPDATA, then LOCALAPPDATA, then an absolute
        // XDG_DATA_HOME, then HOME/.local/share, then TMPDIR. An empty APPDATA and a relative
        // XDG_DATA_HOME are passed over, and a trailing slash is dropped.
        const char *appData, *localAppData, *xdgDataHome, *home, *root;
    } const cases[] = {
        {"%T/roaming", "%T/local", "%T/xdg", "%T/home", "%T/roaming"},
        {nullptr, "%T/local", "%T/xdg", "%T/home", "%T/local"},
        {"", "%T/local", "%T/xdg", "%T/home", "%T/local"},
        {nullptr, nullptr, "%T/xdg", "%T/home", "%T/xdg"},
        {nullptr, nullptr, "relative/xdg", "%T/home", "%T/home/.local/share"},
        {nullptr, nullptr, nullptr, nullptr, "%T/temp"},
        {"%T/trailing/", nullptr, nullptr, nullptr, "%T/trailing"},
    };
    const auto value = [&](const char *v) {
        return v ? std::optional(QString::fromUtf8(v).replace(u"%T"_s, tmp.path()).toLocal8Bit()) : std::nullopt;
    };
    // TMPDIR points into the test folder, which is created here, so the case with every other
    // variable unset also stays inside it.
    EnvGuard::set("TMPDIR", value("%T/temp"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(u"temp"_s)));
    for (const Case &c : cases) {
        EnvGuard::set("APPDATA", value(c.appData));
        EnvGuard::set("LOCALAPPDATA", value(c.localAppData));
        EnvGuard::set("XDG_DATA_HOME", value(c.xdgDataHome));
        EnvGuard::set("HOME", value(c.home));
        Storage storage;
        EXPECT_EQ(storage.init(), std::nullopt);
        const QString appDir = QString::fromLocal8Bit(*value(c.root)) + u"/Tamsel"_s;
        EXPECT_EQ(text(QStringList({storage.appDir(), storage.autosaveDir(), storage.currentFile(), storage.sessionFile()}).join(u' ')),
                  text(QStringList({appDir, appDir + u"/autosave"_s, appDir + u"/autosave/current.tamsel.json"_s,
                                    appDir + u"/autosave/session.json"_s}).join(u' ')));
        // init creates the autosave folder as well as choosing it.
        EXPECT_TRUE(QFileInfo(storage.autosaveDir()).isDir()) << c.root;
    }

    // The folders stay fixed for the run.
    Storage storage;
    ASSERT_EQ(storage.init(), std::nullopt);
    const QString first = storage.appDir();
    // A second init after the environment changes keeps the first folder and creates nothing at
    // the new place.
    EnvGuard::set("APPDATA", value("%T/elsewhere"));
    EXPECT_EQ(storage.init(), std::nullopt);
    EXPECT_EQ(storage.appDir(), first);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("elsewhere")));
}

TEST(StorageInit, FolderThatCannotBeCreatedTurnsAutosaveAndRecoveryOff) {
    QTemporaryDir tmp;
    EnvGuard env;
    const QString blocker = tmp.filePath("blocker");
    ASSERT_TRUE(writeBytes(blocker, "a file where a folder should be"));
    // APPDATA names a plain file, so creating Tamsel/autosave under it fails with "Not a
    // directory".
    qputenv("APPDATA", blocker.toLocal8Bit());

    Storage storage;
    // init reports the failure as a returned message rather than throwing, and leaves the storage
    // not ready.
    const auto error = storage.init();
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(text(*error), AllOf(HasSubstr(text(blocker + u"/Tamsel/autosave: "_s)), HasSubstr("Not a directory")));
    EXPECT_FALSE(storage.isReady());

    const Project project = sampleProject(u"离线"_s);
    // With no data folder, the autosave calls do nothing instead of throwing, and checkRecovery
    // finds nothing.
    EXPECT_NO_THROW(storage.writeAutosave(project, false, std::nullopt));
    EXPECT_NO_THROW(storage.markClean());
    EXPECT_NO_THROW(storage.clearRecovery());
    EXPECT_FALSE(storage.checkRecovery().has_value());
    // Saving projects still works; only the snapshot is left out.
    const QString file = tmp.filePath("plan.tamsel.json");
    EXPECT_FALSE(storage.saveProject(file, project));
    EXPECT_TRUE(holds(file, project.encode()));
    // The listing shows that no folder was made beside the project, and that the save wrote no
    // .bak because there was no earlier file.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"blocker", "plan.tamsel.json"}));
}

TEST_F(StorageTest, SaveCreatesTheFolderAndKeepsThePreviousVersionAsBak) {
    const QString folder = path(u"new/节拍"_s);
    const QString file = folder + u"/方案.tamsel.json"_s;
    const Project first = sampleProject(u"一"_s), second = sampleProject(u"二"_s), third = sampleProject(u"三"_s, 3);

    // saveProject returns whether it kept a previous version as .bak; the missing folder path is
    // created first.
    EXPECT_FALSE(storage.saveProject(file, first)); // nothing to back up yet
    EXPECT_TRUE(holds(file, first.encode()));
    EXPECT_FALSE(QFileInfo::exists(file + u".bak"_s));

    EXPECT_TRUE(storage.saveProject(file, second));
    EXPECT_TRUE(storage.saveProject(file, third)); // an older .bak is replaced
    EXPECT_TRUE(holds(file, third.encode()));
    EXPECT_TRUE(holds(file + u".bak"_s, second.encode()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({u"方案.tamsel.json"_s, u"方案.tamsel.json.bak"_s}));

    // Saving what the file already says keeps the .bak of the real previous version.
    storage.writeAutosave(second, false, std::nullopt);
    EXPECT_FALSE(storage.saveProject(file, third));
    EXPECT_TRUE(holds(file, third.encode()));
    EXPECT_TRUE(holds(file + u".bak"_s, second.encode()));

    // The save also leaves a clean snapshot of what it wrote.
    EXPECT_TRUE(holds(storage.currentFile(), third.encode()));
    // After a save the session records the file's path as a JSON string, marked clean.
    EXPECT_EQ(sessionText(storage),
              text(QStringLiteral(R"({"projectPath":"%1","clean":true,"updatedAt":T})").arg(file)));
    EXPECT_FALSE(storage.checkRecovery().has_value());
}

TEST_F(StorageTest, SessionFileText) {
    storage.writeAutosave(sampleProject(u"x"_s), false, std::nullopt);
    // A missing path is written as JSON null; the quotes inside a path are escaped.
    EXPECT_EQ(sessionText(storage), R"({"projectPath":null,"clean":false,"updatedAt":T})");
    storage.writeAutosave(sampleProject(u"x"_s), true, u"/数据/\"引号\".tamsel.json"_s);
    EXPECT_EQ(sessionText(storage),
              R"({"projectPath":"/数据/\"引号\".tamsel.json","clean":true,"updatedAt":T})");

    using namespace std::chrono;
    // The fraction is cut to three digits when the microseconds are zero: 123 ms gives .123, 123
    // ms plus 456 µs gives .123456, and 0 ms plus 7 µs gives .000007.
    const qint64 base = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)).toMSecsSinceEpoch();
    const std::tuple<int, int, const char *> times[] = {
        {123, 0, "2026-03-01T14:05:09.123"},
        {123, 456, "2026-03-01T14:05:09.123456"},
        {0, 7, "2026-03-01T14:05:09.000007"},
        {999, 0, "2026-03-01T14:05:09.999"},
    };
    for (auto [ms, us, want] : times)
        EXPECT_EQ(sessionTime(system_clock::time_point(milliseconds(base + ms) + microseconds(us))), want);
}

TEST_F(StorageTest, MarkCleanKeepsTheOtherMembers) {
    const std::pair<const char *, const char *> cases[] = {
        {nullptr, R"({"projectPath":null,"clean":true,"updatedAt":T})"},
        {"not json", R"({"projectPath":null,"clean":true,"updatedAt":T})"},
        {"[1, 2]", R"({"projectPath":null,"clean":true,"updatedAt":T})"},
        {R"({"clean":false,"extra":[1],"projectPath":"/p.tamsel.json"})",
         R"({"clean":true,"extra":[1],"projectPath":"/p.tamsel.json","updatedAt":T})"},
        {R"({"projectPath":5,"clean":"no","updatedAt":"then"})", R"({"projectPath":5,"clean":true,"updatedAt":T})"},
    };
    // A missing, unparsable or non-object session file is replaced by a fresh object with a null
    // projectPath. An existing object keeps its members, their order and their values, even of the
    // wrong type; clean becomes true and updatedAt is renewed in place or added at the end.
    for (auto [before, after] : cases) {
        QFile::remove(storage.sessionFile());
        ASSERT_TRUE(!before || writeBytes(storage.sessionFile(), before));
        storage.markClean();
        EXPECT_EQ(sessionText(storage), after) << (before ? before : "no session");
    }
}

TEST_F(StorageTest, RecoveryFollowsTheLastWrite) {
    const Project project = sampleProject(u"快照"_s);
    EXPECT_FALSE(storage.checkRecovery().has_value()); // nothing written yet

    // An unclean autosave with no project path gives an offer carrying only the snapshot.
    storage.writeAutosave(project, false, std::nullopt);
    auto info = storage.checkRecovery();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->snapshotJson, QString::fromUtf8(project.encode()));
    EXPECT_FALSE(info->projectPath || info->bakPath || info->bakJson);

    // The flag marks the session clean, so the same snapshot is no longer offered.
    storage.writeAutosave(project, true, std::nullopt); // closed normally
    EXPECT_FALSE(storage.checkRecovery().has_value());

    const QString file = path(u"plan.tamsel.json"_s);
    // Two saves, so the .bak holds the first project; the second save also leaves a clean session.
    storage.saveProject(file, sampleProject(u"旧"_s));
    storage.saveProject(file, sampleProject(u"已保存"_s));
    EXPECT_FALSE(storage.checkRecovery().has_value()); // saved and left unchanged
    storage.writeAutosave(project, false, file);
    info = storage.checkRecovery();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->projectPath, file);
    EXPECT_EQ(info->bakPath, file + u".bak"_s);
    EXPECT_EQ(info->bakJson, QString::fromUtf8(sampleProject(u"旧"_s).encode()));

    // clearRecovery deletes the snapshot and marks the session clean but keeps its projectPath,
    // and calling it again without a snapshot does not throw.
    storage.clearRecovery();
    EXPECT_FALSE(QFileInfo::exists(storage.currentFile()));
    EXPECT_FALSE(storage.checkRecovery().has_value());
    EXPECT_EQ(sessionText(storage),
              text(QStringLiteral(R"({"projectPath":"%1","clean":true,"updatedAt":T})").arg(file)));
    EXPECT_NO_THROW(storage.clearRecovery()); // no snapshot left to delete
}

TEST_F(StorageTest, RecoveryNeedsAnUncleanSessionAndASnapshotThatDecodes) {
    const QByteArray good = sampleProject(u"快照"_s).encode();
    struct Case {
        const char *session;
        QByteArray snapshot; // null: no file
        bool offered;
    } const cases[] = {
        {R"({"clean":false})", good, true},
        {R"({"clean":true})", good, false},
        {R"({"clean":"true"})", good, true},
        {R"({"clean":1})", good, true},
        {R"({})", good, true},
        {R"([{"clean":false}])", good, false},
        {R"({"clean":false)", good, false},
        {nullptr, good, false},
        {R"({"clean":false})", QByteArray(), false},
        {R"({"clean":false})", good.left(good.size() / 2), false},
        {R"({"clean":false})", R"({"cycle":{"durationMs":"long"}})", false},
    };
    for (const Case &c : cases) {
        QFile::remove(storage.sessionFile());
        QFile::remove(storage.currentFile());
        ASSERT_TRUE(!c.session || writeBytes(storage.sessionFile(), c.session));
        ASSERT_TRUE(c.snapshot.isNull() || writeBytes(storage.currentFile(), c.snapshot));
        EXPECT_EQ(storage.checkRecovery().has_value(), c.offered)
            << (c.session ? c.session : "no session") << " / " << c.snapshot.left(40).toStdString();
    }
}

TEST_F(StorageTest, RecoveryInfoCarriesTheSessionAndTheUsableBackup) {
    const QString file = path(u"plan.tamsel.json"_s), bak = file + u".bak"_s;
    const QByteArray snapshot = sampleProject(u"快照"_s).encode(), backup = sampleProject(u"备份"_s).encode();
    ASSERT_TRUE(writeBytes(storage.currentFile(), snapshot));
    const auto session = [&](const QString &members) {
        ASSERT_TRUE(writeBytes(storage.sessionFile(), QStringLiteral(R"({"clean":false,%1})").arg(members).toUtf8()));
    };
    const QString atFile = QStringLiteral(R"("projectPath":"%1")").arg(file);

    session(atFile + uR"(,"updatedAt":"2026-03-01T14:05:09.123456")"_s);
    ASSERT_TRUE(writeBytes(bak, backup));
    // projectPath comes from the session, bakPath is that path plus ".bak", and bakJson is the
    // backup's text only when it decodes.
    auto info = storage.checkRecovery();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->snapshotJson, QString::fromUtf8(snapshot));
    // The expected value has millisecond precision, so the microseconds in the stored time do not
    // prevent equality.
    EXPECT_EQ(info->updatedAt, QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 123)));
    EXPECT_EQ(info->projectPath, file);
    EXPECT_EQ(info->bakPath, bak);
    EXPECT_EQ(info->bakJson, QString::fromUtf8(backup));

    // One byte short, the backup no longer decodes: bakPath is still given, but bakJson is empty;
    // the same holds once the file is removed.
    ASSERT_TRUE(writeBytes(bak, backup.left(backup.size() - 1)));
    info = storage.checkRecovery().value();
    EXPECT_EQ(info->bakPath, bak);
    EXPECT_EQ(info->bakJson, std::nullopt);

    QFile::remove(bak);
    EXPECT_EQ(storage.checkRecovery().value().bakJson, std::nullopt);

    session(uR"("projectPath":null)"_s);
    info = storage.checkRecovery().value();
    // With a null projectPath there is no backup to look for, so all three optional members stay
    // empty.
    EXPECT_FALSE(info->projectPath || info->bakPath || info->bakJson);

    // A missing or unreadable time becomes the time of the check.
    for (const char *updatedAt : {R"("projectPath":null)", R"("updatedAt":"yesterday")", R"("updatedAt":5)"}) {
        session(QString::fromUtf8(updatedAt));
        // The check's own time must fall between the two readings of the clock taken around it.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime at = storage.checkRecovery().value().updatedAt;
        EXPECT_TRUE(before <= at && at <= QDateTime::currentDateTime()) << updatedAt;
    }
}

TEST_F(StorageTest, ProjectPathOfAnotherTypeFailsTheCheck) {
    ASSERT_TRUE(writeBytes(storage.currentFile(), sampleProject(u"快照"_s).encode()));
    // Unlike a bad clean value, a projectPath that is neither a string nor null makes
    // checkRecovery throw a StorageError naming the session file.
    for (const char *session : {R"({"projectPath":5,"clean":false})", R"({"projectPath":["/a"]})"}) {
        ASSERT_TRUE(writeBytes(storage.sessionFile(), session));
        EXPECT_THAT(text(storageFailure([&] { storage.checkRecovery(); })), HasSubstr(text(storage.sessionFile()))) << session;
    }
    // A clean session ends the check before the path is looked at.
    ASSERT_TRUE(writeBytes(storage.sessionFile(), R"({"projectPath":5,"clean":true})"));
    // clean is checked before projectPath, so a clean session returns no offer without throwing.
    EXPECT_FALSE(storage.checkRecovery().has_value());
}
