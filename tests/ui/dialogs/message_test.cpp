/*
 * Tests the three modal prompts: showMessage, confirm and askRecovery. Each test opens a prompt
 * over a visible Window and drives it from inside through withModal. The test checks the title,
 * labels and buttons before answering, then compares the prompt's return value with what that
 * answer should give. The recovery tests move the time zone away from UTC so that the shown
 * snapshot time proves a conversion to local time. They also cover the prompt with and without a
 * .bak backup.
 */
#include "support/modal.h"
#include "ui/dialogs/message.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {

using test::button;
using test::withModal;

QList<QPushButton *> buttons(QWidget *root) { return root->findChildren<QPushButton *>(); }

// Keeps the texts in list order, so the expectations below also fix the order in which the buttons
// are found.
QStringList texts(const QList<QPushButton *> &list) {
    QStringList out;
    for (auto *b : list) out << b->text();
    return out;
}

QStringList labels(QWidget *root) {
    QStringList out;
    for (auto *l : root->findChildren<QLabel *>()) out << l->text();
    return out;
}

// A visible main window for the dialogs to lie over.
struct Window {
    QWidget widget;
    Window() {
        widget.resize(900, 640);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
};

} // namespace

TEST(MessageBox, ShowsTitleTextAndClosesWithOk) {
    Window window;
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("打开失败"));
            EXPECT_TRUE(labels(d).contains(QStringLiteral("文件不是有效的项目")));
            EXPECT_EQ(texts(buttons(d)), QStringList{QStringLiteral("确定")});
            QTest::mouseClick(button(d, QStringLiteral("确定")), Qt::LeftButton);
        },
        [&] {
            showMessage(&window.widget, QStringLiteral("打开失败"), QStringLiteral("文件不是有效的项目"));
            return 0;
        });
}

TEST(Confirm, OnlyTheOkButtonOrEnterConfirms) {
    Window window;
    // Each way of leaving the confirm prompt, with the value it should return. Only the confirm
    // button and Enter give true; cancel, Escape, a click at the dialog's (4,4) and closing the
    // window give false.
    const struct {
        const char *how;
        std::function<void(QDialog *)> act;
        bool result;
    } cases[] = {
        {"ok", [](QDialog *d) { QTest::mouseClick(button(d, QStringLiteral("继续")), Qt::LeftButton); }, true},
        {"Enter", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); }, true},
        {"cancel", [](QDialog *d) { QTest::mouseClick(button(d, QStringLiteral("取消")), Qt::LeftButton); }, false},
        {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"outside", [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4)); }, false},
        {"window close", [](QDialog *d) { d->close(); }, false},
    };
    for (const auto &c : cases) {
        const bool result = withModal(
            [&](QDialog *d) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("放弃未保存的修改？"));
                // The cancel button comes before the confirming one.
                EXPECT_EQ(texts(buttons(d)), (QStringList{QStringLiteral("取消"), QStringLiteral("继续")}));
                c.act(d);
            },
            [&] {
                return confirm(&window.widget, QStringLiteral("放弃未保存的修改？"),
                               QStringLiteral("当前项目有未保存的修改，继续将丢失这些修改。"), QStringLiteral("取消"),
                               QStringLiteral("继续"));
            });
        EXPECT_EQ(result, c.result) << c.how;
    }
}

namespace {

// A zone other than UTC for the length of a test, so local time differs from UTC.
struct EastOfUtc {
    // Holds the TZ value from before the test, which the destructor restores. An empty value is
    // unset rather than set back to empty.
    const QByteArray saved = qgetenv("TZ");
    // CST-8 is POSIX notation for eight hours east of UTC, so local time and UTC differ by eight
    // hours.
    EastOfUtc() { qputenv("TZ", "CST-8"); }
    ~EastOfUtc() { saved.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", saved); }
};

// Builds the prompt's input. withBak adds the project path, the .bak path and the .bak JSON;
// without them the prompt offers no .bak choice.
RecoveryInfo recoveryInfo(bool withBak) {
    RecoveryInfo info;
    info.snapshotJson = QStringLiteral("{}");
    // Stored in UTC; the prompt shows local time.
    info.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 123)).toUTC();
    if (withBak) {
        info.projectPath = QStringLiteral("/work/plans/line3.tamsel.json");
        info.bakPath = QStringLiteral("/work/plans/line3.tamsel.json.bak");
        info.bakJson = QStringLiteral("{}");
    }
    return info;
}

} // namespace

TEST(RecoveryPrompt, ShowsTheSessionAndAnswersByButton) {
    EastOfUtc zone;
    Window window;
    const RecoveryInfo info = recoveryInfo(true);
    // The three buttons in shown order, each with the value askRecovery returns for it: 2, 1 and
    // 0.
    const std::pair<const char *, int> cases[] = {{"忽略并删除快照", 2}, {"从 .bak 恢复", 1}, {"恢复自动快照", 0}};
    for (const auto &[text, answer] : cases) {
        const int got = withModal(
            [&](QDialog *d) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("检测到未正常退出的会话"));
                EXPECT_EQ(texts(buttons(d)), (QStringList{QStringLiteral("忽略并删除快照"), QStringLiteral("从 .bak 恢复"),
                                                          QStringLiteral("恢复自动快照")}));
                const QStringList lines = labels(d).mid(1); // after the title
                // The shown time is the locally built time, not its UTC form, which differs by
                // eight hours in this zone.
                EXPECT_EQ(lines, (QStringList{QStringLiteral("上次运行没有正常退出，已找到自动保存的快照。"),
                                              QStringLiteral("快照时间：2026-03-01 14:05:09"),
                                              QStringLiteral("原始文件：/work/plans/line3.tamsel.json"),
                                              QStringLiteral(".bak 备份：/work/plans/line3.tamsel.json.bak"),
                                              QStringLiteral("请选择要恢复的内容：")}));
                // Every label after the title is 460 wide, and only the .bak line uses the
                // 11-pixel font.
                for (auto *label : d->findChildren<QLabel *>().mid(1)) {
                    EXPECT_EQ(label->width(), 460) << label->text().toStdString();
                    EXPECT_EQ(label->font().pixelSize() == 11, label->text().startsWith(QStringLiteral(".bak")));
                }
                QTest::mouseClick(button(d, QString::fromUtf8(text)), Qt::LeftButton);
            },
            [&] { return askRecovery(&window.widget, info); });
        EXPECT_EQ(got, answer) << text;
    }
}

TEST(RecoveryPrompt, IgnoresEscapeAndOutsideClicksButEnterRestoresTheSnapshot) {
    Window window;
    const int got = withModal(
        [](QDialog *d) {
            // Neither Escape nor the corner click closes the prompt, so an answer must come from a
            // button, Enter or closing the window.
            QTest::keyClick(d, Qt::Key_Escape);
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4));
            EXPECT_TRUE(d->isVisible());
            QTest::keyClick(d, Qt::Key_Return);
        },
        [&] { return askRecovery(&window.widget, recoveryInfo(true)); });
    // Enter chooses the snapshot, which is 0.
    EXPECT_EQ(got, 0);
    // Closing the window answers 2, the same as the ignore-and-delete button.
    EXPECT_EQ(withModal([](QDialog *d) { d->close(); }, [&] { return askRecovery(&window.widget, recoveryInfo(true)); }),
              2);
}

TEST(RecoveryPrompt, WithoutBackupOffersNoBakChoice) {
    Window window;
    const RecoveryInfo info = recoveryInfo(false);
    // Without a backup only two answers remain, and their values stay 2 and 0 rather than
    // shifting.
    const std::pair<const char *, int> cases[] = {{"忽略并删除快照", 2}, {"恢复自动快照", 0}};
    for (const auto &[text, answer] : cases) {
        const int got = withModal(
            [&](QDialog *d) {
                EXPECT_EQ(texts(buttons(d)), (QStringList{QStringLiteral("忽略并删除快照"), QStringLiteral("恢复自动快照")}));
                const QStringList lines = labels(d);
                // The missing project path is shown as unsaved, and no label mentions .bak.
                EXPECT_TRUE(lines.contains(QStringLiteral("原始文件：（未保存到文件）")));
                EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral(".bak")));
                QTest::mouseClick(button(d, QString::fromUtf8(text)), Qt::LeftButton);
            },
            [&] { return askRecovery(&window.widget, info); });
        EXPECT_EQ(got, answer) << text;
    }
}
