/*
 * Tests interlock editing. It covers the pair rules of InterlockListEdit, and the interlock dialog
 * opened for action A1, which adds one pair, stores it on confirm and is undone as one step.
 */
#include "ui/dialogs/interlock_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"

#include <QComboBox>

using namespace tamsel;
using namespace dialog_support;

TEST(InterlockListEdit, EachPairOnceWhicheverWayRound) {
    InterlockListEdit edit(QList<Interlock>{{"A1", "A3"}});
    // A pair counts once whichever way round, so the reverse of A1–A3 is refused. Pairing an
    // action with itself is refused too.
    EXPECT_FALSE(edit.add("A3", "A1"));
    EXPECT_FALSE(edit.add("A2", "A2"));
    EXPECT_TRUE(edit.add("A2", "A1"));
    // Partners come back in the order their pairs were added, whichever side of the pair A1 is on.
    EXPECT_EQ(edit.partnersOf("A1"), QStringList({"A3", "A2"}));
    // remove also matches the pair written the other way round; the remaining pair keeps its
    // stored order.
    edit.remove("A3", "A1");
    EXPECT_EQ(edit.interlocks(), (QList<Interlock>{{"A2", "A1"}}));
}

TEST(InterlockDialog, PairsAnActionAndUndoesAsOneStep) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            auto *partner = d->findChild<QComboBox *>("partner");
            ASSERT_EQ(partner->count(), 1); // every action but A1 itself
            partner->setCurrentIndex(0);
            button(d, "添加")->click();
            EXPECT_EQ(partner->count(), 0); // paired already
            EXPECT_FALSE(button(d, "添加")->isEnabled());
            button(d, "确定")->click();
        },
        [&] { openInterlockDialog(&f.window, f.controller, QStringLiteral("A1")); });
    // The new pair is stored with the dialog's action first.
    EXPECT_EQ(f.controller.project().interlocks, (QList<Interlock>{{"A1", "A2"}}));
    EXPECT_EQ(f.controller.status(), "互锁已更新（1 对）");
    f.controller.undo();
    EXPECT_TRUE(f.controller.project().interlocks.isEmpty());
}
