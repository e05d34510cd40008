/*
 * Builds the application's small modal boxes on AlertBox. Each box adds plain-text labels to its
 * content, adds its buttons in order, and runs exec(). It then turns the button that closed it
 * into a result by comparing clicked() with the buttons it kept.
 */
#include "ui/dialogs/message.h"

#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsel {

namespace {

constexpr int alertTextWidth = 460;
constexpr int bodyPixelSize = 12; // the application's body text

// The fixed width is what makes word wrap take effect.
QLabel *textLabel(const QString &text, int pixelSize = bodyPixelSize, int width = alertTextWidth) {
    auto *label = new QLabel(text);
    // Messages carry texts from outside (a file's decode error, a path): never markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(pixelSize));
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A message as wide as it needs, between 320 and the alert text width.
void addMessage(AlertBox &box, const QString &text) {
    // Measures the text wrapped at 460 px, with 100000 as a height no message reaches, to find the
    // width it really needs. For example, a one-line text 150 px wide gets 152, which is clamped
    // up to 320. A text that wraps measures close to 460 and stays at 460.
    const QRect bounds =
        QFontMetrics(appFont(bodyPixelSize)).boundingRect(QRect(0, 0, alertTextWidth, 100000), Qt::TextWordWrap, text);
    box.content()->addWidget(textLabel(text, bodyPixelSize, std::clamp(bounds.width() + 2, 320, alertTextWidth)));
}

} // namespace

// ---- the boxes

void showMessage(QWidget *parent, const QString &title, const QString &text) {
    AlertBox box(parent, title);
    addMessage(box, text);
    box.addButton(QStringLiteral("确定"), ButtonKind::text);
    box.exec();
}

// Any way of closing other than the `ok` button, including the `cancel` button, returns false.
bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &ok) {
    AlertBox box(parent, title);
    addMessage(box, text);
    box.addButton(cancel, ButtonKind::text);
    QPushButton *yes = box.addButton(ok, ButtonKind::filled);
    box.exec();
    return box.clicked() == yes;
}

bool confirmDiscardChanges(QWidget *parent) {
    return confirm(parent, QStringLiteral("放弃未保存的修改？"),
                   QStringLiteral("当前项目有未保存的修改，继续将丢失这些修改。"), QStringLiteral("取消"),
                   QStringLiteral("继续"));
}

int askRecovery(QWidget *parent, const RecoveryInfo &info) {
    AlertBox box(parent, QStringLiteral("检测到未正常退出的会话"), false);
    const auto line = [&](const QString &text, int pixelSize = bodyPixelSize) { box.content()->addWidget(textLabel(text, pixelSize)); };
    line(QStringLiteral("上次运行没有正常退出，已找到自动保存的快照。"));
    line(QStringLiteral("快照时间：") + info.updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A snapshot of a project that was never saved has no path, and the line says so.
    line(QStringLiteral("原始文件：") + info.projectPath.value_or(QStringLiteral("（未保存到文件）")));
    // The .bak line appears only when the info carries a .bak, and in smaller 11-px text.
    if (info.bakJson) line(QStringLiteral(".bak 备份：") + info.bakPath.value_or(QString()), 11);
    line(QStringLiteral("请选择要恢复的内容："));
    box.addButton(QStringLiteral("忽略并删除快照"), ButtonKind::text);
    // Without a .bak this stays null, so the comparison below can never match it.
    QPushButton *bak = info.bakJson ? box.addButton(QStringLiteral("从 .bak 恢复"), ButtonKind::tonal) : nullptr;
    QPushButton *snapshot = box.addButton(QStringLiteral("恢复自动快照"), ButtonKind::filled);
    box.exec();
    if (box.clicked() == snapshot) return 0;
    if (bak && box.clicked() == bak) return 1;
    return 2;
}

} // namespace tamsel
