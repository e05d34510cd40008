// What the window shows for the canvas is always a whole paint of the current
// project, whatever else painted the canvas meanwhile (cards over it, dialogs
// taking the window as their backdrop, nested event loops).

#include "ai/loopback_server.h"
#include "support/modal.h"
#include "support/screen_canvas.h"
#include "support/temp_storage.h"
#include "ui/ai_generation.h"
#include "ui/app_shell.h"
#include "ui/dialogs/message.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/file_commands.h"
#include "ui/tamsel_app.h"
#include "ui/toolbar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tamsel;
using tamsel::test::button;
using tamsel::test::withModal;

namespace {

// Fixture for tests that check the pixels the window shows. Members are destroyed in reverse
// order, so the app goes before `exposes` and before `data`, whose storage it was built on.
class Screen : public ::testing::Test {
protected:
    // The whole window, its first frame and any recovery offer done.
    void start() {
        // Unlike the app tests, no window channel is passed here, because these tests only look at
        // pixels.
        app = std::make_unique<TamselApp>(nullptr, data.storage, std::nullopt);
        // A fixed window size gives the canvas the same geometry on every run, so the random zoom
        // points and a reported stale pixel mean the same place each time.
        app->resize(1600, 900);
        app->show();
        // An ASSERT inside a helper only leaves `start`, not the calling test, so a test goes on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        // Waits for the canvas to finish painting, so the first check never catches the window's
        // first frame still arriving.
        test::settle(canvas());
    }
    AppController &controller() { return app->controller(); }
    CanvasView &canvas() { return *app->shell().canvas(); }

    // Once the window has painted all it will, it shows the current chart.
    void expectCurrent(const std::string &after) {
        test::settle(canvas());
        // The streamed message dereferences `stale`. gtest evaluates it only when the expectation
        // fails, which is when a stale pixel was found.
        const auto stale = test::staleShownPixel(canvas());
        EXPECT_FALSE(stale) << "after " << after << ": the window shows an old canvas at (" << stale->x() << ", "
                            << stale->y() << ")";
    }

    test::TempStorage data;
    test::ExposeUnderClosingDialogs exposes;
    std::unique_ptr<TamselApp> app;
};

// Presses the button showing `text` in the dialog.
std::function<void(QDialog *)> press(const char *text) {
    // The lambda keeps the raw `text` pointer, so callers pass literals that outlive it. If no
    // button shows `text`, nothing is clicked and the dialog stays open.
    return [text](QDialog *d) {
        if (QPushButton *b = button(d, QString::fromUtf8(text))) b->click();
    };
}

} // namespace

// A loopback server stands in for the AI service. It answers with the demo project minus its last
// action, so a changed action count proves the generated chart replaced the loaded demo.
TEST_F(Screen, ShowsTheGeneratedChartWhileTheAiDialogCloses) {
    test::LoopbackServer server;
    const QByteArray oldUrl = qgetenv("TAMSEL_AI_BASE_URL");
    qputenv("TAMSEL_AI_BASE_URL", server.url().toUtf8());
    // The scope guard restores the old base URL however the test ends, including when an ASSERT
    // returns early.
    const auto restore = qScopeGuard([&] { qputenv("TAMSEL_AI_BASE_URL", oldUrl); });
    Project generated = Project::demo().copyWith({.name = QStringLiteral("生成的方案")});
    QList<Action> actions(generated.actions.begin(), generated.actions.end());
    // With one action fewer, the check below can tell the generated project from the demo (for
    // example, 5 actions become 4).
    actions.removeLast();
    generated = generated.copyWith({.actions = ValueList<Action>(actions)});
    server.response = test::LoopbackServer::chatAnswer(QString::fromUtf8(generated.encode()));

    start();
    // Both views are exercised, because each paints the canvas differently when the dialog closes
    // over it.
    for (ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        controller().loadProject(Project::demo(), false, std::nullopt); // nothing unsaved to ask about
        controller().setViewMode(mode);
        test::settle(canvas());
        withModal(
            [&](QDialog *d) {
                d->findChild<QLineEdit *>(QStringLiteral("aiKey"))->setText(QStringLiteral("sk-1"));
                d->findChild<QPlainTextEdit *>(QStringLiteral("aiPrompt"))->setPlainText(QStringLiteral("三个工位"));
                QTest::mouseClick(button(d, QStringLiteral("生成")), Qt::LeftButton);
                // Waits up to 5000 ms for the dialog to hide itself once the server's answer is
                // applied.
                EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isVisible(); }, 5000));
            },
            [&] { openAiGenerateDialog(&app->shell(), *app->shell().findChild<AiGeneration *>()); });
        ASSERT_EQ(controller().project().actions.size(), actions.size());
        expectCurrent(mode == ViewMode::bar ? "AI generation in the bar view" : "AI generation in the circular view");
    }
}

// Runs commands and dialogs one after another on the same window. A shorter project is saved
// first, so opening it visibly changes the chart.
TEST_F(Screen, ShowsTheChartThatCommandsAndDialogsLeave) {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.tamsel.json"));
    const Project demo = Project::demo();
    QList<Action> fewer(demo.actions.begin(), demo.actions.end());
    // Keeps only the first two demo actions.
    fewer.resize(2);
    data.storage.saveProject(other, demo.copyWith({.actions = ValueList<Action>(fewer)}));
    start();

    // The cases run in order and share one app. "open" relies on the earlier save, "view switch
    // back" relies on the dark theme set just before it, and each case starts from what the
    // previous one left.
    const struct {
        const char *name;
        std::function<void()> run;
    } cases[] = {
        {"settings applied",
         [&] {
             withModal(
                 [](QDialog *d) {
                     auto *cycle = d->findChild<QLineEdit *>(QStringLiteral("cycle"));
                     cycle->setText(QStringLiteral("7.5"));
                     press("应用")(d);
                 },
                 [&] { openSettingsDialog(&app->shell(), controller()); });
         }},
        {"open",
         [&] {
             // Saving first also means the open dialog below has nothing unsaved to ask about.
             controller().saveAs(dir.filePath(QStringLiteral("first.tamsel.json"))); // nothing unsaved to ask about
             withModal(
                 [](QDialog *browser) {
                     auto *name = browser->findChild<QLineEdit *>();
                     name->setText(QStringLiteral("other"));
                     // Return accepts the typed name, which the open command resolves to
                     // `other.tamsel.json`, as checked next.
                     QTest::keyClick(name, Qt::Key_Return);
                 },
                 [&] { app->shell().fileCommands().open(); });
             EXPECT_EQ(controller().path(), other);
         }},
        {"new after the question",
         [&] {
             // Adding an action makes the project dirty, so `newProject` asks first and "继续"
             // answers it.
             controller().addAction(200);
             withModal(press("继续"), [&] { app->shell().fileCommands().newProject(); });
         }},
        {"view switch",
         [&] {
             SegmentSwitch *view = app->shell().toolbar()->viewSwitch();
             // Segment 1 is the circular view, as the next check confirms.
             QTest::mouseClick(view, Qt::LeftButton, {}, view->segmentRect(1).center());
             EXPECT_EQ(controller().project().viewState.mode, ViewMode::circular);
         }},
        {"theme switch",
         [&] {
             ThemeSwitch *theme = app->shell().toolbar()->themeSwitch();
             // `halfRect(true)` is the dark half, as the brightness check confirms.
             QTest::mouseClick(theme, Qt::LeftButton, {}, theme->halfRect(true).center());
             EXPECT_EQ(controller().brightness(), Brightness::dark);
         }},
        {"view switch back in the dark theme",
         [&] {
             SegmentSwitch *view = app->shell().toolbar()->viewSwitch();
             QTest::mouseClick(view, Qt::LeftButton, {}, view->segmentRect(0).center());
         }},
    };
    // Checking after every case lets a stale frame be named by the case that left it.
    for (const auto &c : cases) {
        c.run();
        expectCurrent(c.name);
    }
}

TEST_F(Screen, ShowsTheRecoveredChart) {
    Project snapshot = Project::demo().copyWith({.name = QStringLiteral("snapshot")});
    // The snapshot is saved in the circular view, so the recovered chart needs a repaint in
    // another view before it can pass.
    snapshot = snapshot.copyWith({.viewState = snapshot.viewState.copyWith({.mode = ViewMode::circular})});
    data.storage.writeAutosave(snapshot, false, std::nullopt);
    // The offer comes up once the first frame is on screen.
    test::Modals modals({[](QWidget *d) { press("恢复自动快照")(qobject_cast<QDialog *>(d)); }});
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().project().name == "snapshot"; }, 5000));
    // Exactly one dialog is expected, and it was answered.
    EXPECT_EQ(modals.answered(), 1);
    expectCurrent("recovery");
}

// Seeded random edits, each made alone, followed by a modal dialog opening
// over the window and closing, or made from inside such a dialog.
class RandomEdits : public Screen, public ::testing::WithParamInterface<quint32> {};

TEST_P(RandomEdits, EveryNotificationLeavesTheCurrentChartShown) {
    start();
    const quint32 seed = GetParam();
    // A fixed seed makes every step reproducible, and the failure message carries the seed and
    // step to replay it.
    QRandomGenerator random(seed);
    const auto anyAction = [&] {
        const auto &all = controller().project().actions;
        return all[random.bounded(int(all.size()))].id;
    };
    const struct {
        const char *name;
        std::function<void()> run;
    } ops[] = {
        {"move", [&] { controller().setActionStart(anyAction(), random.bounded(360)); }},
        {"resize", [&] { controller().setActionDuration(anyAction(), 5 + random.bounded(120)); }},
        {"add", [&] { controller().addAction(random.bounded(360)); }},
        {"delete", [&] { controller().deleteAction(anyAction()); }},
        {"select", [&] { controller().select(anyAction()); }},
        {"undo", [&] { controller().undo(); }},
        {"redo", [&] { controller().redo(); }},
        {"zoom",
         [&] {
             // The zoom point is drawn inside the canvas bounds, and the factor is 1.08 or 0.92 at
             // random.
             const QPointF at(random.bounded(canvas().width()), random.bounded(canvas().height()));
             controller().zoomAt(at, random.bounded(2) ? 1.08 : 0.92);
         }},
        {"pan", [&] { controller().panBy(random.bounded(81) - 40, random.bounded(81) - 40); }},
        {"view switch",
         [&] {
             const bool bar = controller().project().viewState.mode == ViewMode::bar;
             controller().setViewMode(bar ? ViewMode::circular : ViewMode::bar);
         }},
        {"theme switch", [&] { controller().toggleTheme(); }},
    };
    // Each of these takes the window as its backdrop when it opens.
    const auto dialog = [&](const std::function<void(QDialog *)> &drive) {
        if (random.bounded(2))
            withModal(drive, [&] { showMessage(&app->shell(), QStringLiteral("提示"), QStringLiteral("…")); });
        else
            withModal(drive, [&] { openCycleStatsDialog(&app->shell(), controller()); });
    };
    const char *const ways[] = {"alone", "then a dialog", "inside a dialog"};
    // Stops after 40 steps, or at the first failure, so one stale frame does not flood the log
    // with later reports.
    for (int step = 0; step < 40 && !HasFailure(); ++step) {
        const auto &op = ops[random.bounded(int(std::size(ops)))];
        const int way = random.bounded(3);
        switch (way) {
        case 0: op.run(); break;
        case 1:
            op.run();
            dialog([](QDialog *d) { d->reject(); });
            break;
        case 2:
            dialog([&](QDialog *d) {
                op.run();
                // Half the time the window is let to paint while the dialog is still up, before
                // the dialog closes.
                if (random.bounded(2)) test::settle(canvas()); // the window paints while the dialog is up
                d->reject();
            });
            break;
        }
        expectCurrent("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", " + op.name + " " +
                      ways[way]);
    }
}

// Each seed gives its own 40-step sequence.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Values(1u, 2u, 3u));
