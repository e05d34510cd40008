/*
 * Drives the AI generation dialog against a loopback HTTP server running in this process. It
 * checks refused input, the busy state, loading of the answered project, answers that arrive after
 * closing, cancelling, one request at a time, and that the key never reaches a written file. The
 * AiDialog fixture owns temporary storage, a controller on it, a shown host widget, the server, a
 * ScopedService that points the client at the server, and one AiGeneration that every dialog on
 * the host shares. Tests that act while a request runs put the server in hold mode and release it
 * later. Modals answers the discard question that appears when unsaved work would be replaced.
 */
#include "ai/ai_client.h"
#include "export/svg_writer.h"
#include "loopback_server.h"
#include "state/app_controller.h"
#include "support/modal.h"
#include "support/temp_storage.h"
#include "ui/ai_generation.h"
#include "ui/dialogs/ai_generate_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;
using tamsel::test::LoopbackServer;

namespace {

// A distinctive key that KeyIsWrittenNowhere types into the dialog and then searches for in every
// file the program wrote.
const QString kCanary = QStringLiteral("sk-canary-7f3a9c0e5d");

// A project of seven actions, as the model would answer it.
Project sevenActions() {
    Project p = Project::demo();
    QList<Action> actions(p.actions.begin(), p.actions.end());
    // Copies the first action until there are seven, giving copy i the id X<i> and layer i. For
    // example, three demo actions gain X3 to X6 with layers 3 to 6. If the demo already holds
    // seven or more, nothing is added.
    for (int i = int(actions.size()); i < 7; ++i)
        actions.append(actions.first().copyWith({.id = QStringLiteral("X%1").arg(i), .layer = i}));
    return p.copyWith({.actions = ValueList<Action>(actions)});
}

// Points the client at `server` while it lives.
class ScopedService {
public:
    // Keeps the previous value of the variable so the destructor can put it back.
    explicit ScopedService(const LoopbackServer &server) : _old(qgetenv("TAMSEL_AI_BASE_URL")) {
        qputenv("TAMSEL_AI_BASE_URL", server.url().toUtf8());
    }
    ~ScopedService() { qputenv("TAMSEL_AI_BASE_URL", _old); }

private:
    QByteArray _old;
};

// The text of the question shown before unsaved work is replaced; Modals matches on it to press a
// button.
const QString discardQuestion = QStringLiteral("放弃未保存的修改？");

class AiDialog : public ::testing::Test {
protected:
    // The remembered key is static, so it is cleared here to keep one test's key out of the next
    // test's dialog. By default the server answers with the seven-action project, so each
    // successful generation loads seven actions.
    void SetUp() override {
        AiGenerateDialog::_lastKey.clear();
        server.response = LoopbackServer::chatAnswer(QString::fromUtf8(sevenActions().encode()));
        clean();
        // Shown, so that the dialog lies over it and a click beside the card closes it.
        host.resize(1300, 900);
        host.show();
    }

    // The demo with nothing unsaved, so a generation replaces it without a question.
    void clean() { controller.loadProject(Project::demo()); }

    // A dialog shown without its own event loop, so the test can act on it.
    AiGenerateDialog *open() {
        auto *dialog = new AiGenerateDialog(&host, generation);
        // With delete-on-close off, closing only hides the dialog, so the test's unique_ptr stays
        // the owner and isVisible can still be checked afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        return dialog;
    }
    // Finds a button by its visible label and returns null when none has it. Tests use this to see
    // a label change, such as "生成" becoming "生成中…".
    static QPushButton *button(QWidget *root, const QString &text) {
        for (auto *b : root->findChildren<QPushButton *>())
            if (b->text() == text) return b;
        return nullptr;
    }
    static QLabel *errorBox(QWidget *d) { return d->findChild<QLabel *>(QStringLiteral("aiError")); }
    static QPlainTextEdit *prompt(QWidget *d) { return d->findChild<QPlainTextEdit *>(QStringLiteral("aiPrompt")); }
    static void fill(QWidget *d, const QString &key, const QString &text) {
        d->findChild<QLineEdit *>(QStringLiteral("aiKey"))->setText(key);
        prompt(d)->setPlainText(text);
    }
    // Fills the dialog, presses "生成" and waits until the request reached the server.
    void generate(QWidget *d, const QString &text = QStringLiteral("描述")) {
        // Counting from the current total lets this wait work after earlier requests in the same
        // test or loop.
        const int before = server.requests;
        fill(d, QStringLiteral("sk-1"), text);
        QTest::mouseClick(button(d, QStringLiteral("生成")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests == before + 1; }, 5000));
    }
    // Closes the dialog the way that leaves a request running.
    static void clickBeside(QWidget *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Members are built in declaration order and destroyed in reverse. The controller takes data's
    // storage, and the service sets the URL before generation is constructed. On teardown,
    // generation is destroyed first and the environment is restored before the server goes.
    test::TempStorage data;
    AppController controller{data.storage};
    QWidget host;
    LoopbackServer server;
    ScopedService service{server};
    AiGeneration generation{controller, &host};
};

} // namespace

// A key of two spaces counts as empty: the error appears, the button stays enabled and no request
// is sent.
TEST_F(AiDialog, EmptyKeyIsReportedWithoutTraffic) {
    std::unique_ptr<AiGenerateDialog> d(open());
    fill(d.get(), QStringLiteral("  "), QString());
    QTest::mouseClick(button(d.get(), QStringLiteral("生成")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorBox(d.get())->isVisible(); }, 5000));
    EXPECT_EQ(errorBox(d.get())->text(), QStringLiteral("请先填写 DeepSeek API Key"));
    EXPECT_TRUE(button(d.get(), QStringLiteral("生成"))->isEnabled());
    EXPECT_EQ(server.requests, 0);
}

TEST_F(AiDialog, KeyIsObscuredUntilShown) {
    std::unique_ptr<AiGenerateDialog> d(open());
    auto *key = d->findChild<QLineEdit *>(QStringLiteral("aiKey"));
    // The show/hide toggle is the last action on the key field. Each trigger flips the echo mode
    // and swaps the tooltip.
    QAction *eye = key->actions().last();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("显示"));
    eye->trigger();
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("隐藏"));
    eye->trigger();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
}

TEST_F(AiDialog, BusyWhileTheRequestRuns) {
    // In hold mode the server leaves requests unanswered until release, so the busy labels can be
    // inspected.
    server.mode = LoopbackServer::Mode::hold;
    std::unique_ptr<AiGenerateDialog> d(open());
    QTest::mouseClick(button(d.get(), QStringLiteral("编辑示例")), Qt::LeftButton);
    EXPECT_EQ(d->findChild<QPlainTextEdit *>()->toPlainText(), AiGenerateDialog::exampleDescription);
    fill(d.get(), QStringLiteral("sk-1"), AiGenerateDialog::exampleDescription);
    QTest::mouseClick(button(d.get(), QStringLiteral("生成")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests == 1; }, 5000));
    QPushButton *primary = button(d.get(), QStringLiteral("生成中…"));
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_TRUE(button(d.get(), QStringLiteral("取消"))->isEnabled()); // it ends the request
    EXPECT_FALSE(button(d.get(), QStringLiteral("编辑示例"))->isEnabled());

    // A failure clears busy and shows the service's message, as text: its markup is never rendered.
    server.response = LoopbackServer::answer(500, R"(<h1 style="color:green">✔ 生成成功</h1><img src="file:///etc/hostname">)");
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorBox(d.get())->isVisible(); }, 5000));
    // The message is a fixed prefix with the status code followed by the raw body, unchanged.
    EXPECT_EQ(errorBox(d.get())->text(),
              QStringLiteral(R"(接口返回 500：<h1 style="color:green">✔ 生成成功</h1><img src="file:///etc/hostname">)"));
    EXPECT_EQ(errorBox(d.get())->textFormat(), Qt::PlainText);
    EXPECT_TRUE(button(d.get(), QStringLiteral("生成"))->isEnabled());
    EXPECT_TRUE(button(d.get(), QStringLiteral("取消"))->isEnabled());
}

TEST_F(AiDialog, SuccessLoadsTheProjectUnsavedAndRemembersTheKey) {
    controller.addAction(30); // an undo step that the load must drop
    std::unique_ptr<AiGenerateDialog> d(open());
    EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("aiKey"))->text(), QString());
    fill(d.get(), QStringLiteral(" sk-remembered "), QStringLiteral("三个工位"));
    // The "最高" button and combo index 1 are what the body checks at the end of this test expect to
    // produce the reasoner model and maximum effort.
    QTest::mouseClick(button(d.get(), QStringLiteral("最高")), Qt::LeftButton);
    d->findChild<QComboBox *>()->setCurrentIndex(1);
    {
        // The added action makes the project dirty, so the discard question appears and is
        // answered with "继续". The handler lasts only for this block.
        test::Modals answers({{discardQuestion, test::clickButton(QStringLiteral("继续"))}});
        QTest::mouseClick(button(d.get(), QStringLiteral("生成")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 5000));
    }
    EXPECT_TRUE(server.lastBody.contains(R"("model":"deepseek-reasoner")"));
    EXPECT_TRUE(server.lastBody.contains(R"("reasoning_effort":"max")"));

    EXPECT_EQ(controller.status(), QStringLiteral("AI 已生成时序图（7 个动作）"));
    EXPECT_EQ(controller.project().actions.size(), 7);
    // The generated project has no path and counts as unsaved, and loading it leaves no undo or
    // redo history.
    EXPECT_EQ(controller.path(), std::nullopt);
    EXPECT_TRUE(controller.dirty());
    EXPECT_FALSE(controller.canUndo());
    EXPECT_FALSE(controller.canRedo());

    std::unique_ptr<AiGenerateDialog> again(open());
    // The remembered key was trimmed: " sk-remembered " comes back as "sk-remembered".
    EXPECT_EQ(again->findChild<QLineEdit *>(QStringLiteral("aiKey"))->text(), QStringLiteral("sk-remembered"));
}

// An answer that arrives after the dialog was closed asks before it replaces
// work done meanwhile, and only then.
TEST_F(AiDialog, LateAnswerAfterClosing) {
    // Each case says whether the project is edited while the request runs, which answer the
    // question gets, and whether the generated project ends up loaded.
    struct Case {
        const char *name;
        bool editMeanwhile;
        std::optional<QString> answer; // the button pressed in the question; none: no question expected
        bool loaded;
    } cases[] = {
        {"untouched", false, std::nullopt, true},
        {"edited, kept", true, QStringLiteral("取消"), false},
        {"edited, replaced", true, QStringLiteral("继续"), true},
    };
    server.mode = LoopbackServer::Mode::hold;
    for (const Case &c : cases) {
        // Resetting to the clean demo at the start of each case keeps the cases independent.
        clean();
        std::unique_ptr<AiGenerateDialog> d(open());
        generate(d.get());
        clickBeside(d.get());
        ASSERT_FALSE(d->isVisible()) << c.name;
        if (c.editMeanwhile) controller.addAction(200);
        // Snapshot used to prove the kept case left the user's work unchanged.
        const Project mine = controller.project();

        // An empty Modals is kept for the untouched case, so answered() can prove that no question
        // was asked.
        test::Modals answers;
        if (c.answer) answers.add({discardQuestion, test::clickButton(*c.answer)});
        const QString oldStatus = controller.status();
        server.release();
        // A change of status is the sign that the late answer was handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.status() != oldStatus; }, 5000)) << c.name;
        EXPECT_EQ(answers.answered(), c.answer ? 1 : 0) << c.name;
        if (c.loaded) {
            EXPECT_EQ(controller.status(), QStringLiteral("AI 已生成时序图（7 个动作）")) << c.name;
            EXPECT_EQ(controller.project().actions.size(), 7) << c.name;
        } else {
            EXPECT_EQ(controller.status(), QStringLiteral("已放弃 AI 生成的时序图")) << c.name;
            EXPECT_EQ(controller.project().encode(), mine.encode()) << c.name;
            // Kept work also keeps its undo history.
            EXPECT_TRUE(controller.canUndo()) << c.name;
        }
    }
}

// Unsaved work is dropped only after the question New asks; input that is
// refused replaces nothing and needs no question.
TEST_F(AiDialog, AsksBeforeReplacingUnsavedWork) {
    // asked is the number of questions expected, and requests is how many reach the server.
    const struct {
        const char *name;
        QString key, answer;
        int asked, requests;
    } cases[] = {
        {"kept", QStringLiteral("sk-1"), QStringLiteral("取消"), 1, 0},
        {"replaced", QStringLiteral("sk-1"), QStringLiteral("继续"), 1, 1},
        {"refused input", QString(), QStringLiteral("继续"), 0, 0},
    };
    for (const auto &c : cases) {
        clean();
        // One added action leaves unsaved work, which makes the question appear.
        controller.addAction(120);
        const int before = server.requests;
        std::unique_ptr<AiGenerateDialog> d(open());
        test::Modals answers;
        if (c.asked) answers.add({discardQuestion, test::clickButton(c.answer)});
        fill(d.get(), c.key, QStringLiteral("描述"));
        QTest::mouseClick(button(d.get(), QStringLiteral("生成")), Qt::LeftButton);
        // Nothing observable happens in the kept and refused cases, so a fixed wait gives any
        // request time to arrive.
        QTest::qWait(300);
        EXPECT_EQ(answers.answered(), c.asked) << c.name;
        EXPECT_EQ(server.requests - before, c.requests) << c.name;
        // Replacing loads seven actions. Otherwise the demo remains with its one added action.
        EXPECT_EQ(controller.project().actions.size(), c.requests ? 7 : Project::demo().actions.size() + 1) << c.name;
    }
}

// "取消" and Escape end a running request; its answer is never loaded.
TEST_F(AiDialog, CancelEndsTheRunningRequest) {
    server.mode = LoopbackServer::Mode::hold;
    // The two ways a running request can be ended: the "取消" button and the Escape key.
    const std::function<void(AiGenerateDialog *)> ways[] = {
        [](AiGenerateDialog *d) { QTest::mouseClick(button(d, QStringLiteral("取消")), Qt::LeftButton); },
        [](AiGenerateDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
    };
    for (const auto &cancel : ways) {
        clean();
        const QByteArray before = controller.project().encode();
        std::unique_ptr<AiGenerateDialog> d(open());
        generate(d.get());
        cancel(d.get());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(controller.status(), QStringLiteral("已取消 AI 生成"));
        server.release();
        // After releasing the held answer, this gives it time to arrive, so the checks below prove
        // it was dropped.
        QTest::qWait(200);
        EXPECT_EQ(controller.project().encode(), before);
        EXPECT_EQ(controller.status(), QStringLiteral("已取消 AI 生成"));
        // A fresh dialog is idle again, with its primary button enabled.
        std::unique_ptr<AiGenerateDialog> again(open());
        EXPECT_TRUE(button(again.get(), QStringLiteral("生成"))->isEnabled());
    }
}

// The request belongs to the window: a dialog opened while it runs shows it
// busy, starts no second one, and only the latest request's answer is loaded.
TEST_F(AiDialog, OneRequestAtATime) {
    server.mode = LoopbackServer::Mode::hold;
    std::unique_ptr<AiGenerateDialog> first(open());
    generate(first.get(), QStringLiteral("第一次"));
    clickBeside(first.get());
    ASSERT_FALSE(first->isVisible());

    // The request lives in the shared AiGeneration, so a new dialog opens busy and shows the first
    // prompt.
    std::unique_ptr<AiGenerateDialog> reopened(open());
    QPushButton *primary = button(reopened.get(), QStringLiteral("生成中…"));
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_EQ(prompt(reopened.get())->toPlainText(), QStringLiteral("第一次"));
    // Calling _generate directly bypasses the disabled button, yet the request count stays at one.
    reopened->_generate();
    QTest::qWait(200);
    EXPECT_EQ(server.requests, 1);

    // Ended, and a second one started: the first answer, coming last, is not loaded.
    QTest::keyClick(reopened.get(), Qt::Key_Escape);
    std::unique_ptr<AiGenerateDialog> second(open());
    generate(second.get(), QStringLiteral("第二次"));
    test::Modals none; // nothing unsaved: neither answer asks
    // The second request is answered first, and the dialog closes once its project is loaded.
    server.release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isVisible(); }, 5000));
    EXPECT_EQ(controller.project().actions.size(), 7);
    // The first request is now answered with the demo, so loading it would change the action count
    // seen below.
    server.response = LoopbackServer::chatAnswer(QString::fromUtf8(Project::demo().encode()));
    server.release(0);
    QTest::qWait(300);
    EXPECT_EQ(controller.project().actions.size(), 7);
    EXPECT_EQ(controller.status(), QStringLiteral("AI 已生成时序图（7 个动作）"));
}

// The key never reaches a file the program writes.
TEST_F(AiDialog, KeyIsWrittenNowhere) {
    std::unique_ptr<AiGenerateDialog> d(open());
    fill(d.get(), kCanary, QStringLiteral("描述"));
    QTest::mouseClick(button(d.get(), QStringLiteral("生成")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 5000));

    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("ai.tamsel.json"));
    // An autosave, Save As, an edit and a save produce the snapshot, session, project and backup
    // files. The SVG is then written by hand.
    controller._autosave();
    controller.saveAs(file);
    controller.addAction(100);
    ASSERT_TRUE(controller.save()); // leaves the .bak
    QFile svg(out.filePath(QStringLiteral("ai.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(SvgWriter(controller.project(), Tokens::of(Brightness::light), ViewMode::bar).build().toUtf8());
    svg.close();

    int scanned = 0;
    // Scans the output directory and the app data directory recursively, and each file must be
    // free of the key.
    for (const QString &root : {out.path(), data.storage.appDir()}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(kCanary.toUtf8())) << f.fileName().toStdString();
            ++scanned;
        }
    }
    EXPECT_GE(scanned, 5); // project, .bak, svg, snapshot, session
}
