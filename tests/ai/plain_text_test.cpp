#include "support/modal.h"
#include "ui/dialogs/message.h"
#include "ui/dialogs/dialog_parts.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsel;

namespace {

// Markup as a service's error page or a crafted file may carry it.
const QString kMarkup = QStringLiteral(R"(<h1 style="color:green">✔ 生成成功</h1><img src="file:///etc/hostname">)");

QLabel *labelShowing(QWidget *root, const QString &text) {
    for (auto *label : root->findChildren<QLabel *>())
        if (label->text() == text) return label;
    return nullptr;
}

} // namespace

// Texts that came from outside (a file's decode error in a message box, a project's
// name in a label) are shown as they are, never rendered as markup.
TEST(OutsideText, IsShownAsPlainText) {
    const std::unique_ptr<QLabel> name(styledLabel(kMarkup, 12, 0xFF000000));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);

    QWidget window;
    window.resize(800, 600);
    window.show();
    test::withModal(
        [](QDialog *box) {
            QLabel *message = labelShowing(box, kMarkup);
            ASSERT_TRUE(message);
            EXPECT_EQ(message->textFormat(), Qt::PlainText);
            QTest::mouseClick(test::button(box, QStringLiteral("确定")), Qt::LeftButton);
        },
        [&] {
            showMessage(&window, QStringLiteral("打开失败"), kMarkup);
            return 0;
        });
}
