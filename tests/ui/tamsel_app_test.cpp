/*
 * Drives a whole `TamselApp` through its window title, closing, startup recovery and opening a
 * file given at start. A recording channel captures every method the app invokes, and the last
 * argument stands for the current title. All apps in one test share the fixture's temporary
 * storage, so a snapshot written between two starts is what the next start finds. Dialogs raised
 * during start or close are answered by `test::Modals` objects alive at that moment.
 */
#include "persistence/storage.h"
#include "support/modal.h"
#include "support/temp_storage.h"
#include "ui/tamsel_app.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


#include <gtest/gtest.h>

using namespace tamsel;

namespace {

class RecordingChannel : public WindowChannel {
public:
    // Every call is recorded in order and always reports success.
    Reply invokeMethod(const QString &method, const QVariant &argument) override {
        calls.append({method, argument});
        return Reply::success;
    }
    // Takes the argument of the most recent call, or an empty string when nothing was called. This
    // assumes that call was `setTitle`, which the first test checks.
    QString lastTitle() const { return calls.isEmpty() ? QString() : calls.last().second.toString(); }
    QList<std::pair<QString, QVariant>> calls;
};

class App : public ::testing::Test {
protected:
    // Starts the root in a window and lets its first frame happen.
    std::unique_ptr<TamselApp> start() {
        auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
        app->resize(1600, 900);
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        // The short wait lets the first frame, and any startup prompt, run before the test reads
        // state.
        QTest::qWait(50);
        return app;
    }
    // The same while `answer` takes the dialog the start shows.
    std::unique_ptr<TamselApp> start(test::Modals::Answer answer) {
        // `modals` lives only during this call, so `answer` covers just the dialogs the start
        // itself shows.
        test::Modals modals({std::move(answer)});
        return start();
    }

    // Writes an unclean session whose snapshot holds a project named `name`.
    void leaveUncleanSession(const QString &name, const std::optional<QString> &projectPath = std::nullopt) {
        _storage.writeAutosave(Project::demo().copyWith({.name = name}), false, projectPath);
    }

    test::TempStorage _data;
    // This reference is declared after `_data`, so it binds to storage that already exists.
    Storage &_storage = _data.storage;
    RecordingChannel _channel;
};

} // namespace

TEST_F(App, TitleFollowsTheFileAndItsState) {
    auto app = start();
    // A fresh untitled project already shows the unsaved mark.
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - 未命名文件 *");
    ASSERT_FALSE(_channel.calls.isEmpty());
    EXPECT_EQ(_channel.calls.last().first, "setTitle");

    QTemporaryDir dir;
    app->controller().saveAs(dir.filePath("节拍方案.tamsel.json"));
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - 节拍方案.tamsel.json");
    app->controller().setActionStart("A1", 20);
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - 节拍方案.tamsel.json *");
}

TEST_F(App, ClosingAsksAboutUnsavedChangesThenMarksTheSnapshotClean) {
    auto app = start();
    // Calls the autosave directly instead of waiting for its timer, so a snapshot exists before
    // closing.
    app->controller()._autosave();
    ASSERT_TRUE(_storage.checkRecovery().has_value());
    // Keys go where the user's would: to the button that has the focus.
    const QString ask = QStringLiteral("放弃未保存的修改？");
    {
        // Escape cancels the question, so the close is refused and the snapshot stays.
        test::Modals modals({{ask, test::pressKey(Qt::Key_Escape)}});
        EXPECT_FALSE(app->close());
    }
    EXPECT_TRUE(app->isVisible());
    EXPECT_TRUE(_storage.checkRecovery().has_value()) << "still unsaved, still recoverable";
    {
        test::Modals modals({{ask, test::clickButton(QStringLiteral("取消"))}});
        EXPECT_FALSE(app->close());
    }
    {
        // Return presses the focused button, which discards the changes and lets the close go
        // through, after which no snapshot remains.
        test::Modals modals({{ask, test::pressKey(Qt::Key_Return)}});
        EXPECT_TRUE(app->close());
    }
    EXPECT_FALSE(_storage.checkRecovery().has_value());
}

TEST_F(App, ACleanProjectClosesWithoutAsking) {
    auto app = start();
    app->controller().loadProject(Project::demo());
    // No answers are registered, so any dialog shown here goes unanswered.
    test::Modals none;
    EXPECT_TRUE(app->close());
}

TEST_F(App, RecoveryPromptRestoresTheChosenVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("line.tamsel.json");
    _storage.saveProject(path, Project::demo().copyWith({.name = QStringLiteral("older")}));
    // The second save leaves "older" as the `.bak` copy that the second answer restores.
    _storage.saveProject(path, Project::demo().copyWith({.name = QStringLiteral("saved")}));
    leaveUncleanSession(QStringLiteral("snapshot"), path);

    auto app = start(test::clickButton(QStringLiteral("恢复自动快照")));
    EXPECT_EQ(app->controller().project().name, "snapshot");
    EXPECT_EQ(app->controller().path(), path);
    EXPECT_TRUE(app->controller().dirty());
    EXPECT_EQ(app->controller().status(), "已恢复未保存的会话");
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - line.tamsel.json *");
    // The app is destroyed before the next start, which reuses the same storage and a freshly
    // written snapshot.
    app.reset();

    leaveUncleanSession(QStringLiteral("snapshot"), path);
    app = start(test::clickButton(QStringLiteral("从 .bak 恢复")));
    EXPECT_EQ(app->controller().project().name, "older");
    app.reset();

    leaveUncleanSession(QStringLiteral("snapshot"), path);
    app = start(test::clickButton(QStringLiteral("忽略并删除快照")));
    EXPECT_EQ(app->controller().project().name, "未命名节拍");
    EXPECT_FALSE(QFile::exists(_storage.currentFile()));
    EXPECT_FALSE(_storage.checkRecovery().has_value());
}

// The app is built by hand so that `modals` is in scope before `show`. An autosave tick during the
// prompt must leave the offered snapshot untouched.
TEST_F(App, AutosaveWaitsWhileThePromptIsOpen) {
    leaveUncleanSession(QStringLiteral("snapshot"));
    auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
    TamselApp *root = app.get();
    QByteArray offered;
    test::Modals modals({[&](QWidget *dialog) {
        root->controller()._autosave(); // a timer tick while the user decides
        QFile f(_storage.currentFile());
        if (f.open(QIODevice::ReadOnly)) offered = f.readAll();
        test::clickButton(QStringLiteral("恢复自动快照"))(dialog);
    }});
    app->resize(1600, 900);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    QTest::qWait(50);
    // The file read during the prompt still held the snapshot.
    EXPECT_TRUE(offered.contains("\"name\": \"snapshot\""));
    EXPECT_EQ(app->controller().project().name, "snapshot");
    app->controller()._autosave(); // ticks resume afterwards
    QFile f(_storage.currentFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Once the prompt is answered, autosave writes the current project's encoding again.
    EXPECT_EQ(f.readAll(), app->controller().project().encode());
}

TEST_F(App, OpensTheFileGivenAtStart) {
    QTemporaryDir dir;
    const QString good = dir.filePath("节拍方案.tamsel.json");
    _storage.saveProject(good, Project::demo().copyWith({.name = QStringLiteral("given")}));
    const QString bad = dir.filePath("broken.tamsel.json");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is valid JSON, but `actions` has the wrong type, so opening it fails.
    f.write("{\"actions\": 3}");
    f.close();

    const auto startWith = [&](const QString &path) {
        auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
        app->openAtStart(path);
        app->resize(1600, 900);
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        QTest::qWait(50);
        return app;
    };
    auto app = startWith(good);
    EXPECT_EQ(app->controller().project().name, "given");
    EXPECT_EQ(app->controller().path(), good);
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - 节拍方案.tamsel.json");
    app.reset();

    // Over the demo project, which stays.
    {
        // Rejecting the error box leaves the demo project loaded, with no path.
        test::Modals modals({{QStringLiteral("打开失败"), [](QWidget *box) { qobject_cast<QDialog *>(box)->reject(); }}});
        app = startWith(bad);
    }
    EXPECT_EQ(app->controller().project().name, "未命名节拍");
    EXPECT_FALSE(app->controller().path().has_value());
}

TEST_F(App, RecoveryComesBeforeTheFileGivenAtStart) {
    QTemporaryDir dir;
    const QString given = dir.filePath("given.tamsel.json");
    _storage.saveProject(given, Project::demo().copyWith({.name = QStringLiteral("given")}));
    const std::pair<const char *, const char *> cases[] = {
        {"恢复自动快照", "snapshot"}, // the restored work is not replaced
        {"忽略并删除快照", "given"},
    };
    for (const auto &[answer, shown] : cases) {
        // The snapshot is rewritten each round, because either answer consumes it.
        leaveUncleanSession(QStringLiteral("snapshot"));
        test::Modals modals({test::clickButton(QString::fromUtf8(answer))});
        auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
        app->openAtStart(given);
        app->resize(1600, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        QTest::qWait(50);
        // The answer is streamed so a failure names which choice went wrong.
        EXPECT_EQ(app->controller().project().name, shown) << answer;
    }
}
