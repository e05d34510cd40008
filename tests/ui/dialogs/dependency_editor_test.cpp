/*
 * Drives the dependency editor that openDependencyEditor opens for an action of a Fixture project,
 * and checks which link it stores or why it refuses one. The dialog's named predecessor, type and
 * offset widgets are set directly, and the add button acts only once a predecessor is chosen and
 * the offset is in range.
 */
#include "ui/dialogs/dependency_editor_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"

#include <QComboBox>
#include <QLabel>

using namespace tamsel;
using namespace dialog_support;

TEST(DependencyEditorDialog, AddsOnceAPredecessorIsChosenWithTheTypedOffset) {
    const struct {
        const char *offset;
        double want;
    } cases[] = {{"abc", 0}, {"-10", -10}, {" 7.5 ", 7.5}};
    for (const auto &c : cases) {
        Fixture f;
        withModal(
            [&](QDialog *d) {
                EXPECT_EQ(d->windowTitle(), "为 A2 添加前置依赖");
                auto *from = d->findChild<QComboBox *>("predecessor");
                ASSERT_EQ(from->count(), 1); // every action but A2 itself
                EXPECT_EQ(from->itemText(0), "A1 动作 1");
                // Nothing is chosen on opening, so the add click and Return below both leave the
                // dialog open.
                EXPECT_EQ(from->currentIndex(), -1);
                // Nothing chosen yet: "添加" does nothing and the box stays.
                QPushButton *add = button(d, "添加");
                QTest::mouseClick(add, Qt::LeftButton);
                QTest::keyClick(d, Qt::Key_Return);
                EXPECT_TRUE(d->isVisible());

                from->setCurrentIndex(0);
                auto *type = d->findChild<QComboBox *>("type");
                EXPECT_EQ(type->itemText(0), "FS 完成-启动（严格顺序）");
                // Index 1 of the type box is stored as DepType::ss.
                type->setCurrentIndex(1);
                retype(field(d, "offset"), QString::fromUtf8(c.offset));
                QTest::mouseClick(add, Qt::LeftButton);
            },
            [&] { openDependencyEditor(&f.window, f.controller, QStringLiteral("A2")); });

        // The demonstration's FS link from A1 is replaced, not doubled.
        const QList<Dependency> deps = f.controller.project().actionById(QStringLiteral("A2"))->deps;
        ASSERT_EQ(deps.size(), 1) << c.offset;
        EXPECT_EQ(deps[0].fromId, "A1");
        EXPECT_EQ(deps[0].type, DepType::ss);
        EXPECT_EQ(deps[0].offsetAngle, c.want) << c.offset;
    }
}

TEST(DependencyEditorDialog, SaysWhyItCannotAdd) {
    Fixture f;
    withModal(
        [&](QDialog *d) {
            auto *check = d->findChild<QLabel *>("offsetCheck");
            d->findChild<QComboBox *>("predecessor")->setCurrentIndex(0);
            // Offsets from -360 to 360 enable the add button and hide the check label, while
            // values beyond that range disable the button and show the label. Unreadable text
            // counts as 0 and is accepted.
            const std::pair<const char *, bool> offsets[] = {{"360", true}, {"-360", true}, {"360.5", false},
                                                             {"-720", false}, {"abc", true}};
            for (const auto &[text, accepted] : offsets) {
                retype(field(d, "offset"), QString::fromUtf8(text));
                EXPECT_EQ(button(d, "添加")->isEnabled(), accepted) << text;
                EXPECT_EQ(check->isVisible(), !accepted) << text;
            }
            EXPECT_EQ(check->text(), "偏移角需在 -360° 到 360° 之间");
            button(d, "取消")->click();
        },
        [&] { openDependencyEditor(&f.window, f.controller, QStringLiteral("A2")); });
    // Nor does any other way store such a link.
    f.controller.addDependency("A1", "A2", DepType::fs, 400);
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A2"))->deps[0].offsetAngle, 0);
    EXPECT_EQ(f.controller.status(), "偏移角需在 -360° 到 360° 之间");

    // With a single action there is nothing to choose, and the dialog says so.
    f.controller.loadProject(Project::demo().copyWith({.actions = ActionList({Project::demo().actions[0]})}), false, std::nullopt);
    withModal(
        [&](QDialog *d) {
            QStringList labels;
            for (auto *l : d->findChildren<QLabel *>())
                if (l->isVisible()) labels << l->text();
            EXPECT_TRUE(labels.contains("没有可作为前置的其他动作"));
            button(d, "取消")->click();
        },
        [&] { openDependencyEditor(&f.window, f.controller, QStringLiteral("A1")); });
}
