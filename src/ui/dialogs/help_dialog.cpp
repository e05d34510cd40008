/*
 * Builds the help centre: a fixed table of question-and-answer sections, one scrolling tab per
 * section, under an icon-and-title header and above a single close button. helpSections() is the
 * only source of the text. The constructor walks it in order, turns each section into a page
 * through sectionPage(), and styles the tabs with tabStyleSheet() on top of the shared form style
 * sheet. keyPressEvent lets Ctrl+Tab and Ctrl+Shift+Tab cycle through the tabs, and openHelpDialog
 * runs the dialog modally; nothing in the project is read or changed.
 */
#include "ui/dialogs/help_dialog.h"

#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tamsel {

// The list is a function-local static, so it is built once, on the first call, and every caller
// gets a reference to the same object for the rest of the program. The order of the sections here
// is the order of the tabs.
const QList<HelpSection> &helpSections() {
    // Each section is a tab title plus its rows of short question and answer. The About rows
    // splice TAMSEL_VERSION and QT_VERSION_STR in by adjacent string-literal concatenation, so
    // both macros must expand to string literals at compile time.
    static const QList<HelpSection> sections = {
        {QStringLiteral("开始与动作"), {
            {QStringLiteral("我要新建方案"),
             QStringLiteral("顶部「新建」创建含 2 个示例动作的新节拍；「打开」载入 .tamsel.json；Ctrl+Shift+S 另存为。")},
            {QStringLiteral("我要先看看示例"),
             QStringLiteral("首次启动载入 2 个动作的示例节拍，可直接修改。")},
            {QStringLiteral("我要新增动作"),
             QStringLiteral("双击画布空白处在点击相位新增；或左侧「新建」在 0° 新增（默认最外层）。")},
            {QStringLiteral("我要删除动作"),
             QStringLiteral("选中后：左侧「删除」/ 行内删除图标 / Delete 键 / 右键菜单；至少保留一个动作 / 泳道。")},
            {QStringLiteral("我要改动作属性"),
             QStringLiteral("双击画布色块（条形块 / 圆弧）或左侧动作行 → 打开动作编辑对话框；也可选中后点左侧行内编辑图标。")},
            {QStringLiteral("我要复制 / 对齐"),
             QStringLiteral("画布左下角「编辑工具」→「复制」/「对齐」；圆周视图右侧浮动工具条同款。")},
            {QStringLiteral("我要编辑工位"),
             QStringLiteral("左侧「动作和执行编辑」→「编辑工位」：可增删工位、改名称与颜色、上下调整顺序；删除工位后其动作自动改挂到第一个工位。")},
            {QStringLiteral("一条泳道放多个动作"),
             QStringLiteral("泳道/轨道=一个执行器：上下拖拽(条形)或 Shift+径向拖拽(圆周)换道；不重叠即可共存，标题合并显示（／ 分隔，≤2 行）。")},
        }},
        {QStringLiteral("时间与依赖"), {
            {QStringLiteral("我要改时间轴长度"),
             QStringLiteral("左侧「时序创建和编辑」→「编辑时序与节拍参数」，或按 F2 →「循环与相位」→ 循环时长 → 应用。")},
            {QStringLiteral("我要调相位 / 时长"),
             QStringLiteral("拖动动作块平移相位；拖条形右端改持续角；圆周视图拖弧两端改起止角；右侧滑杆可精调。")},
            {QStringLiteral("我要让动作跨循环"),
             QStringLiteral("使「起始角 + 持续角 > 360°」，会自动拆分并以半透明虚线渲染尾段。")},
            {QStringLiteral("我要加前置依赖（输入）"),
             QStringLiteral("右侧「前置依赖 · 输入」→「添加前置依赖」；或右键动作 →「添加依赖」。")},
            {QStringLiteral("一个动作多输入"),
             QStringLiteral("可重复添加多条前置依赖，逐条列出、逐条可删。")},
            {QStringLiteral("一个动作多输出"),
             QStringLiteral("在「输出依赖 · 结果」查看本动作指向的后续动作，并可逐条删除。")},
            {QStringLiteral("四种依赖是什么"),
             QStringLiteral("FS 绿色实线＝完成后启动；SS 琥珀虚线＝起始后启动（并行重叠）；FF＝完成后完成；SF＝起始后完成；均可带偏移角。")},
            {QStringLiteral("我要吸附对齐"),
             QStringLiteral("拖动按「角度吸附」对齐；按住 Ctrl 按「时间吸附」；按住 Alt 不吸附；步长在 F2 中设置。")},
            {QStringLiteral("我要检查时序"),
             QStringLiteral("左侧「检查」列出：依赖未满足（启动过早）、依赖成环、同一执行器同时动作、互锁动作重叠；点击条目选中相关动作。")},
            {QStringLiteral("我要按依赖修正"),
             QStringLiteral("「检查」旁「按依赖修正」：把启动过早的动作后移到依赖允许处，成环的依赖保持原样；可撤销。")},
            {QStringLiteral("我要设互锁"),
             QStringLiteral("右键动作 →「互锁…」：选出不得与它同时执行的动作；重叠时「检查」会列出。")},
        }},
        {QStringLiteral("相位分区与视图"), {
            {QStringLiteral("相位分区是什么"),
             QStringLiteral("把一个循环按角度分成的命名工艺阶段（默认分区 1–4，各占 90°），条形图顶部标注带即它。")},
            {QStringLiteral("我要编辑相位分区"),
             QStringLiteral("左侧「动作和执行编辑」→「编辑相位分区」；或 F2 →「相位分区」→「编辑…」。增删分区、改名称与起止角；可重叠、可留空、>360° 表示跨圈。")},
            {QStringLiteral("我要隐藏相位分区"),
             QStringLiteral("左侧「显示选项」取消勾选「相位分区标注」。")},
            {QStringLiteral("刻度怎么读"),
             QStringLiteral("条形视图：分区带与刻度线之间上排为相位、下排为等价时间；圆周视图：每 30° 的度数外侧标注等价时间。")},
            {QStringLiteral("我要切换视图"),
             QStringLiteral("顶部「条形节拍 / 圆周节拍」分段开关，两种视图共享同一份数据；标题分别为「条形时序视图」「圆周时序视图」。")},
            {QStringLiteral("我要缩放 / 平移"),
             QStringLiteral("Ctrl+滚轮 以光标为锚点缩放；普通滚轮或拖拽空白平移。")},
            {QStringLiteral("我要完整显示"),
             QStringLiteral("顶部「适应视图」：自动按内容（含刻度、箭头、跨圈标注）计算缩放与居中，编辑后也不会被裁切。")},
            {QStringLiteral("我要开关标注"),
             QStringLiteral("左侧「显示选项」逐项开关双刻度、依赖箭头、圆环背景、层标注、跨循环高亮等。")},
        }},
        {QStringLiteral("AI 与导出"), {
            {QStringLiteral("我要 AI 生成"),
             QStringLiteral("顶部「AI 生成」→ 填 DeepSeek API Key → 选模型（Flash / Pro）→ 选强度（高 / 最高）→ 用自然语言描述 → 生成。")},
            {QStringLiteral("生成效果不好"),
             QStringLiteral("描述里写清：循环时长、工位数、各动作时长、哪些顺序（完成后启动）、哪些并行。")},
            {QStringLiteral("我要看节拍统计"),
             QStringLiteral("画布左下角「节拍统计」按钮 → 弹窗查看循环周期、动作数、关键路径、最大并行度、相位覆盖率与瓶颈工位（仅展示可从项目数据推导的指标）。")},
            {QStringLiteral("我要导出 SVG"),
             QStringLiteral("顶部「导出 SVG」：矢量、分层、带语义 id 与 data-*，可直接进工艺卡 / MES。")},
            {QStringLiteral("我要导出 PNG"),
             QStringLiteral("顶部「导出 PNG」：按 2 倍像素比导出当前画布为位图。")},
            {QStringLiteral("我要导出 PDF"),
             QStringLiteral("「导出 PNG」旁小箭头 →「导出 PDF」：当前视图导出为一页矢量 PDF。")},
            {QStringLiteral("我要导出凸轮开关表"),
             QStringLiteral("同一菜单 →「导出凸轮开关表（ST）」或「（CSV）」：每条泳道一条凸轮轨道，供 PLC 使用。")},
            {QStringLiteral("我要导出 / 导入动作表"),
             QStringLiteral("同一菜单 →「导出动作表（CSV）」每个动作一行；「导入 CSV…」由这种表生成新节拍，读不出时指出行与列。")},
            {QStringLiteral("我要打印"),
             QStringLiteral("Ctrl+P 打印当前图表。")},
            {QStringLiteral("我要保存 / 恢复"),
             QStringLiteral("「保存」写入 .tamsel.json 并生成 .bak；每 5 秒自动快照，异常退出后启动可恢复。")},
        }},
        {QStringLiteral("界面与快捷键"), {
            {QStringLiteral("我要隐藏 / 显示侧栏"),
             QStringLiteral("工具栏右侧两个侧栏按钮，分别控制左、右侧栏。")},
            {QStringLiteral("我要钉住侧栏"),
             QStringLiteral("侧栏标题右侧图钉：钉住＝固定占位；取消钉住＝悬浮，鼠标移开自动收起。")},
            {QStringLiteral("边缘把手"),
             QStringLiteral("侧栏收起后画布边缘有细把手：悬停临时展开，点击固定显示。")},
            {QStringLiteral("拖拽 / 缩放"),
             QStringLiteral("左键拖拽平移相位；拖端点改时长；Shift+拖拽改层；Ctrl+滚轮缩放。")},
            {QStringLiteral("双击编辑"),
             QStringLiteral("双击画布色块（条形块 / 圆弧）或左侧动作行 → 打开动作编辑对话框。")},
            {QStringLiteral("右键动作"),
             QStringLiteral("菜单：添加依赖… / 互锁… / 改层 / 复制动作 / 删除动作。")},
            {QStringLiteral("撤销 / 保存"),
             QStringLiteral("Ctrl+Z / Ctrl+Y 撤销重做；Ctrl+S 保存，Ctrl+Shift+S 另存为；Ctrl+O / Ctrl+N 打开 / 新建；Ctrl+P 打印。")},
            {QStringLiteral("复制 / 粘贴"),
             QStringLiteral("Ctrl+C / Ctrl+X / Ctrl+V 复制、剪切、粘贴选中动作；Ctrl+D 直接复制一份；Ctrl+A 全选。")},
            {QStringLiteral("方向键"),
             QStringLiteral("←/→ 按吸附步长移动选中动作，Shift+←/→ 一次 10 步；↑/↓ 换到上下一行（条形）或一环（圆周）。")},
            {QStringLiteral("帮助入口"),
             QStringLiteral("顶部工具栏右侧「?」或 F1 打开帮助中心；Ctrl+Tab / Ctrl+Shift+Tab 切换标签页。")},
            {QStringLiteral("导出入口"),
             QStringLiteral("导出 SVG / PNG 在顶部工具栏右侧；「导出 PNG」旁小箭头展开其余导出与「导入 CSV…」。")},
            {QStringLiteral("其它"),
             QStringLiteral("F2 编辑时序与节拍参数（含单位与相位分区）；F3 切换深/浅主题；Delete 删除选中动作。")},
        }},
        {QStringLiteral("关于"), {
            {QStringLiteral("软件名称"), QStringLiteral("Tamsel · Kadenzo")},
            {QStringLiteral("设计人"), QStringLiteral("Tamsel 开发组")},
            {QStringLiteral("版本"), QStringLiteral("V" TAMSEL_VERSION)},
            {QStringLiteral("版权声明"),
             QStringLiteral("© Tamsel 开发组，保留所有权利。图标取自 Material Design Icons（Apache License 2.0）。")},
            {QStringLiteral("技术栈"),
             QStringLiteral("C++20 · Qt " QT_VERSION_STR "（Widgets / Network / SVG）· nlohmann::json · CMake")},
        }},
    };
    return sections;
}

namespace {

// One tab: the questions in a 150-px accent column, the answers wrapped beside them.
QWidget *sectionPage(const HelpSection &section) {
    // Column 0 holds the questions at a fixed 150 px with word wrap, so a long question breaks
    // onto more lines instead of widening the column. Column 1 takes all the spare width through
    // its stretch.
    const Tokens &t = tok();
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 14, 14, 14);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnMinimumWidth(0, 150);
    grid->setColumnStretch(1, 1);
    // Row i holds question i and answer i. Both are top-aligned, so a short question stays level
    // with the first line of a long answer.
    for (int i = 0; i < section.rows.size(); ++i) {
        QLabel *key = styledLabel(section.rows[i].key, 13, t.accent, 600);
        key->setFixedWidth(150);
        key->setWordWrap(true);
        grid->addWidget(key, i, 0, Qt::AlignTop);
        QLabel *text = styledLabel(section.rows[i].text, 13, t.textSoft);
        text->setWordWrap(true);
        // Answers can be selected and copied with the mouse, for example to take a shortcut or a
        // file extension.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(text, i, 1, Qt::AlignTop);
    }
    // An empty stretch row after the last entry soaks up the leftover height and keeps the rows
    // packed at the top. For a section with no rows it is row 0, and the page stays blank.
    grid->setRowStretch(int(section.rows.size()), 1);
    // The page is returned inside a scroll area, so a section longer than the tab scrolls instead
    // of stretching the dialog.
    return scrollingBody(page);
}

// Tabs read in the muted colour, change to the text colour on hover, and turn accent with a 2-px
// underline when selected. Unselected tabs carry a transparent 2-px bottom border, so selecting
// one does not change its height. %3 appears twice, and both places get the accent.
QString tabStyleSheet() {
    const Tokens &t = tok();
    return QStringLiteral("QTabWidget::pane { border: none; }"
                          "QTabBar { background: transparent; }"
                          "QTabBar::tab { background: transparent; color: %1; padding: 8px 14px; border: none;"
                          " border-bottom: 2px solid transparent; }"
                          "QTabBar::tab:hover { color: %2; }"
                          "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; font-weight: 600; }")
        .arg(hexColor(t.muted), hexColor(t.text), hexColor(t.accent));
}

} // namespace

HelpDialog::HelpDialog(QWidget *parent) : DialogFrame(parent, QStringLiteral("帮助中心")), _tabs(new QTabWidget) {
    auto *content = new QWidget;
    // The tab rules come after the form rules, so where both match the same widget with equal
    // weight, the tab rules win.
    content->setStyleSheet(formStyleSheet() + tabStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *mark = new QLabel;
    mark->setPixmap(iconPixmap(QStringLiteral("help_outline"), color(tok().accent), 24));
    header->addWidget(mark);
    // The heading shows the dialog's own window title, so the two cannot drift apart.
    QLabel *title = styledLabel(windowTitle(), 17, tok().text, 700);
    title->setObjectName(QStringLiteral("dialogTitle"));
    header->addWidget(title);
    header->addStretch();
    layout->addLayout(header);
    layout->addWidget(divider());

    // Document mode and no base line let the tabs sit flat on the dialog. Scroll buttons appear
    // when the six titles do not fit, and non-expanding tabs keep their natural width instead of
    // spreading across the bar.
    _tabs->setDocumentMode(true);
    _tabs->tabBar()->setUsesScrollButtons(true);
    _tabs->tabBar()->setDrawBase(false);
    _tabs->tabBar()->setExpanding(false);
    _tabs->tabBar()->setFont(appFont(13, 500));
    // There is one tab per section, in the order helpSections() returns them, so the About page
    // ends up last.
    for (const HelpSection &section : helpSections()) _tabs->addTab(sectionPage(section), section.title);
    // Stretch 1 gives the tab widget all the height that the header and the button row leave.
    layout->addWidget(_tabs, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *close = dialogButton(QStringLiteral("关闭"), ButtonKind::filled);
    // Closing accepts the dialog, but openHelpDialog never reads the result.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The content is handed to DialogFrame through scaledDialogBox, with 880 and 620 as its size
    // arguments.
    setBody(scaledDialogBox(parent, content, 880, 620));
    // Close is both the default button and the first focus, so Enter closes the dialog straight
    // away.
    setDefaultButton(close);
    setInitialFocus(close);
}

void HelpDialog::keyPressEvent(QKeyEvent *event) {
    // Only Ctrl together with Tab gives a step. Ctrl+Tab is +1, and Ctrl+Shift+Tab, which Qt
    // delivers as Key_Backtab, is -1. Every other key, with or without Ctrl, goes on to
    // DialogFrame unchanged.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int step = !ctrl ? 0 : event->key() == Qt::Key_Tab ? 1 : event->key() == Qt::Key_Backtab ? -1 : 0;
    if (step == 0) return DialogFrame::keyPressEvent(event);
    // Adding count before the modulo keeps the index non-negative, so the tabs wrap both ways.
    // With six tabs, -1 from tab 0 gives (0 - 1 + 6) % 6 = 5, the About page, and +1 from tab 5
    // gives 12 % 6 = 0.
    _tabs->setCurrentIndex((_tabs->currentIndex() + step + _tabs->count()) % _tabs->count());
}

// The dialog lives on the stack, and exec() blocks until it closes; there is nothing to apply
// afterwards.
void openHelpDialog(QWidget *parent) {
    HelpDialog dialog(parent);
    dialog.exec();
}

} // namespace tamsel
