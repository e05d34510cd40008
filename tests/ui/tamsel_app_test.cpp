#include "persistence/storage.h"
#include "support/temp_storage.h"
#include "ui/tamsel_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

class RecordingChannel : public WindowChannel {
public:
    Reply invokeMethod(const QString &method, const QVariant &argument) override {
        calls.append({method, argument});
        return Reply::success;
    }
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
        QTest::qWait(50);
        return app;
    }

    // Writes an unclean session whose snapshot holds a project named `name`.
    void leaveUncleanSession(const QString &name, const std::optional<QString> &projectPath = std::nullopt) {
        _storage.writeAutosave(Project::demo().copyWith({.name = name}), false, projectPath);
    }

    // Runs `act` on the next modal dialog, once it is open.
    static void whenDialogOpens(std::function<void(QWidget *)> act) {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                poll->stop();
                poll->deleteLater();
                act(dialog);
            }
        });
        poll->start(10);
    }

    // Presses the button labelled `text` in the modal dialog that opens next.
    static void answerNextDialog(const QString &text) {
        whenDialogOpens([text](QWidget *dialog) {
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text() == text) return b->click();
            ADD_FAILURE() << "no button " << text.toStdString();
            dialog->close();
        });
    }

    test::TempStorage _data;
    Storage &_storage = _data.storage;
    RecordingChannel _channel;
};

} // namespace

TEST_F(App, TitleFollowsTheFileAndItsState) {
    auto app = start();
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
    app->controller()._autosave();
    ASSERT_TRUE(_storage.checkRecovery().has_value());
    // Keys go where the user's would: to the button that has the focus.
    const auto press = [](Qt::Key key, QString &title) {
        whenDialogOpens([key, &title](QWidget *dialog) {
            title = dialog->windowTitle();
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, key);
        });
    };
    QString asked;
    press(Qt::Key_Escape, asked);
    EXPECT_FALSE(app->close());
    EXPECT_EQ(asked, "放弃未保存的修改？");
    EXPECT_TRUE(app->isVisible());
    EXPECT_TRUE(_storage.checkRecovery().has_value()) << "still unsaved, still recoverable";

    answerNextDialog(QStringLiteral("取消"));
    EXPECT_FALSE(app->close());

    asked.clear();
    press(Qt::Key_Return, asked);
    EXPECT_TRUE(app->close());
    EXPECT_EQ(asked, "放弃未保存的修改？");
    EXPECT_FALSE(_storage.checkRecovery().has_value());
}

TEST_F(App, ACleanProjectClosesWithoutAsking) {
    auto app = start();
    app->controller().loadProject(Project::demo());
    // Any dialog would be noted and dismissed, so a wrong question fails instead of hanging.
    QString asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&asked] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            asked = dialog->windowTitle();
            dialog->close();
        }
    });
    poll.start(10);
    EXPECT_TRUE(app->close());
    EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
}

TEST_F(App, RecoveryPromptRestoresTheChosenVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("line.tamsel.json");
    _storage.saveProject(path, Project::demo().copyWith({.name = QStringLiteral("older")}));
    _storage.saveProject(path, Project::demo().copyWith({.name = QStringLiteral("saved")}));
    leaveUncleanSession(QStringLiteral("snapshot"), path);

    answerNextDialog(QStringLiteral("恢复自动快照"));
    auto app = start();
    EXPECT_EQ(app->controller().project().name, "snapshot");
    EXPECT_EQ(app->controller().path(), path);
    EXPECT_TRUE(app->controller().dirty());
    EXPECT_EQ(app->controller().status(), "已恢复未保存的会话");
    EXPECT_EQ(_channel.lastTitle(), "Tamsel - line.tamsel.json *");
    app.reset();

    leaveUncleanSession(QStringLiteral("snapshot"), path);
    answerNextDialog(QStringLiteral("从 .bak 恢复"));
    app = start();
    EXPECT_EQ(app->controller().project().name, "older");
    app.reset();

    leaveUncleanSession(QStringLiteral("snapshot"), path);
    answerNextDialog(QStringLiteral("忽略并删除快照"));
    app = start();
    EXPECT_EQ(app->controller().project().name, "未命名节拍");
    EXPECT_FALSE(QFile::exists(_storage.currentFile()));
    EXPECT_FALSE(_storage.checkRecovery().has_value());
}

TEST_F(App, AutosaveWaitsWhileThePromptIsOpen) {
    leaveUncleanSession(QStringLiteral("snapshot"));
    auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
    TamselApp *root = app.get();
    QByteArray offered;
    whenDialogOpens([&](QWidget *dialog) {
        root->controller()._autosave(); // a timer tick while the user decides
        QFile f(_storage.currentFile());
        if (f.open(QIODevice::ReadOnly)) offered = f.readAll();
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("恢复自动快照")) b->click();
    });
    app->resize(1600, 900);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    QTest::qWait(50);
    EXPECT_TRUE(offered.contains("\"name\": \"snapshot\""));
    EXPECT_EQ(app->controller().project().name, "snapshot");
    app->controller()._autosave(); // ticks resume afterwards
    QFile f(_storage.currentFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), app->controller().project().encode());
}

TEST_F(App, OpensTheFileGivenAtStart) {
    QTemporaryDir dir;
    const QString good = dir.filePath("节拍方案.tamsel.json");
    _storage.saveProject(good, Project::demo().copyWith({.name = QStringLiteral("given")}));
    const QString bad = dir.filePath("broken.tamsel.json");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    QString shownOver;
    whenDialogOpens([&](QWidget *box) {
        shownOver = box->windowTitle();
        qobject_cast<QDialog *>(box)->reject();
    });
    app = startWith(bad);
    EXPECT_EQ(shownOver, "打开失败");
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
        leaveUncleanSession(QStringLiteral("snapshot"));
        answerNextDialog(QString::fromUtf8(answer));
        auto app = std::make_unique<TamselApp>(&_channel, _storage, std::nullopt);
        app->openAtStart(given);
        app->resize(1600, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        QTest::qWait(50);
        EXPECT_EQ(app->controller().project().name, shown) << answer;
    }
}
