/*
 * Tests the help content that helpSections returns and the help dialog built from it. The first
 * test fixes each section's title, row count, and first and last rows, and reads the version row
 * of the last section. It then opens the dialog over a fixture window and steps through its tabs
 * with the keyboard. The second test joins every key and text into one string and checks that it
 * contains the export actions' labels and a list of keys and terms. A renamed menu command without
 * matching help text therefore fails here.
 */
#include "ui/dialogs/help_dialog.h"

#include "dialog_support.h"
#include "ui/actions.h"
#include "ui/dialogs/open_dialog.h"

#include <QAction>
#include <QTabWidget>

using namespace tamsel;
using namespace dialog_support;

TEST(HelpDialog, TabsRowsAndAbout) {
    // Each tab: its title, how many rows, and its first and last row exactly.
    const struct {
        const char *title;
        int rows;
        const char *firstKey, *firstText, *lastKey, *lastText;
    } tabs[] = {
        {"开始与动作", 8, "我要新建方案",
         "顶部「新建」创建含 2 个示例动作的新节拍；「打开」载入 .tamsel.json；Ctrl+Shift+S 另存为。", "一条泳道放多个动作",
         "泳道/轨道=一个执行器：上下拖拽(条形)或 Shift+径向拖拽(圆周)换道；不重叠即可共存，标题合并显示（／ 分隔，≤2 行）。"},
        {"时间与依赖", 11, "我要改时间轴长度",
         "左侧「时序创建和编辑」→「编辑时序与节拍参数」，或按 F2 →「循环与相位」→ 循环时长 → 应用。", "我要设互锁",
         "右键动作 →「互锁…」：选出不得与它同时执行的动作；重叠时「检查」会列出。"},
        {"相位分区与视图", 8, "相位分区是什么",
         "把一个循环按角度分成的命名工艺阶段（默认分区 1–4，各占 90°），条形图顶部标注带即它。", "我要开关标注",
         "左侧「显示选项」逐项开关双刻度、依赖箭头、圆环背景、层标注、跨循环高亮等。"},
        {"AI 与导出", 10, "我要 AI 生成",
         "顶部「AI 生成」→ 填 DeepSeek API Key → 选模型（Flash / Pro）→ 选强度（高 / 最高）→ 用自然语言描述 → 生成。",
         "我要保存 / 恢复", "「保存」写入 .tamsel.json 并生成 .bak；每 5 秒自动快照，异常退出后启动可恢复。"},
        {"界面与快捷键", 12, "我要隐藏 / 显示侧栏", "工具栏右侧两个侧栏按钮，分别控制左、右侧栏。", "其它",
         "F2 编辑时序与节拍参数（含单位与相位分区）；F3 切换深/浅主题；Delete 删除选中动作。"},
        {"关于", 5, "软件名称", "Tamsel · Kadenzo", "技术栈", nullptr},
    };
    const QList<HelpSection> &sections = helpSections();
    // The loop below indexes tabs by the section index, so a count mismatch must stop the test
    // here rather than read past the array.
    ASSERT_EQ(sections.size(), std::size(tabs));
    for (int i = 0; i < sections.size(); ++i) {
        const auto &want = tabs[i];
        const HelpSection &s = sections[i];
        EXPECT_EQ(s.title, want.title);
        // This is an ASSERT so that first() and last() below never run on an empty row list.
        ASSERT_EQ(s.rows.size(), want.rows) << want.title;
        EXPECT_EQ(s.rows.first().key, want.firstKey);
        EXPECT_EQ(s.rows.first().text, want.firstText);
        EXPECT_EQ(s.rows.last().key, want.lastKey);
        if (want.lastText) {
            EXPECT_EQ(s.rows.last().text, want.lastText);
        }
    }
    const QList<HelpRow> &about = sections.last().rows;
    // The third row of the last section is built from the TAMSEL_VERSION macro with a V prefix.
    EXPECT_EQ(about[2].key, "版本");
    EXPECT_EQ(about[2].text, QStringLiteral("V" TAMSEL_VERSION));

    Fixture f;
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "帮助中心");
            auto *tabsWidget = d->findChild<QTabWidget *>();
            ASSERT_EQ(tabsWidget->count(), 6);
            EXPECT_EQ(tabsWidget->currentIndex(), 0);
            EXPECT_EQ(tabsWidget->tabText(5), "关于");
            // Ctrl+Tab walks the tabs from wherever the focus is, both ways round.
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : d;
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(tabsWidget->currentIndex(), 1);
            // The focus may have moved with the tab change, so the current focus widget is looked
            // up again.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(tabsWidget->currentIndex(), 0);
            button(d, "关闭")->click();
        },
        [&] { openHelpDialog(&f.window); });
}

// The help names what the program really offers: every command of the export menu
// by its own text, and the keys and features a row must explain.
TEST(HelpDialog, NamesTheProgramsCommandsAndKeys) {
    QString all;
    for (const HelpSection &s : helpSections())
        for (const HelpRow &r : s.rows) all += r.key + u'\n' + r.text + u'\n';
    Actions actions;
    QStringList wanted;
    for (const QAction *a : {actions.exportSvg, actions.exportPng, actions.exportPdf, actions.exportCamSt,
                             actions.exportActionCsv, actions.importCsv})
        wanted << a->text();
    wanted << "（CSV）" << "FF" << "SF" << "Ctrl+P" << "Ctrl+Shift+S" << "Ctrl+C" << "Ctrl+X" << "Ctrl+V" << "Ctrl+D"
           << "Ctrl+A" << "Shift+←/→" << "↑/↓" << "Ctrl+Tab" << "「检查」" << "「按依赖修正」" << "「互锁…」"
           << "角度吸附" << "时间吸附" << "Alt" << "分区 1–4" << "2 个示例动作";
    for (const QString &w : wanted) EXPECT_TRUE(all.contains(w)) << w.toStdString();
    // Fails if any row mentions the blank-project term, which would contradict new projects
    // starting from the sample actions.
    EXPECT_FALSE(all.contains(QStringLiteral("空白节拍"))) << "新建 starts from the sample actions";
}
