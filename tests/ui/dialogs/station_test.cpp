/*
 * Checks station editing at two levels: StationListEdit on its own, driven by add, remove, rename
 * and move and read back through stations() and saved(); and the station dialog opened on a
 * Fixture's controller, driven by clicks and keys inside withModal and read back from the
 * controller's project and status. Dialog tests find rows by the id badge text and tools by
 * tooltip, so those strings are part of what is checked. The Fixture project is taken to hold ST1
 * and ST2, with actions A1 and A2 on them.
 */
#include "ui/dialogs/station_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QMenu>

using namespace tamsel;
using namespace dialog_support;

namespace {

// Builds the n-th station of a numbered list: station(3) is id ST3, name 工位 3, order 2 and colour
// actionPalette[2]. n counts from 1, and the tests go up to 8.
Station station(int n) {
    return {QStringLiteral("ST%1").arg(n), QStringLiteral("工位 %1").arg(n), n - 1, actionPalette[n - 1]};
}

// The row of a station: the widget holding its id badge and its name field.
QWidget *rowOf(QDialog *d, const QString &id) {
    // Any label under a name field's parent counts, so a row is whatever widget directly holds the
    // QLineEdit, and the first field whose parent has a label with that id wins.
    for (auto *f : d->findChildren<QLineEdit *>())
        for (auto *l : f->parentWidget()->findChildren<QLabel *>())
            if (l->text() == id) return f->parentWidget();
    // A missing row records a non-fatal failure and yields nullptr.
    ADD_FAILURE() << "no row " << id.toStdString();
    return nullptr;
}

// Tools are told apart only by tooltip, so a tool whose tooltip changes with its state, such as
// delete on the last row, must be looked up by its current text.
QAbstractButton *tool(QWidget *row, const QString &tooltip) {
    for (auto *b : row->findChildren<QAbstractButton *>())
        if (b->toolTip() == tooltip) return b;
    ADD_FAILURE() << "no " << tooltip.toStdString();
    return nullptr;
}

// Position of the row among its siblings in the list layout, counting from 0 at the top.
int place(QWidget *row) { return row->parentWidget()->layout()->indexOf(row); }

} // namespace

// Each case builds an edit, removes one row when asked, adds one station and checks all four
// fields of the new last row. In the first, ST1 and ST3 remain after ST2 goes, yet the new one is
// ST4, named 工位 4, with order 2 and colour actionPalette[3].
TEST(StationListEdit, ANewStationTakesNoIdNameOrColourInUse) {
    const QList<Station> three = {station(1), station(2), station(3)};
    QList<Station> renamed = {station(1)};
    renamed[0].name = QStringLiteral("工位 2");
    QList<Station> full;
    for (int n = 1; n <= 8; ++n) full << station(n);
    const struct {
        const char *what;
        QList<Station> stations;
        int removed; // the row removed before adding, or -1
        Station added;
    } cases[] = {
        {"after a removal", three, 1, {"ST4", "工位 4", 2, actionPalette[3]}},
        // The removed ST2 had actions: a new ST2 would silently take them over.
        {"a removed id", {station(1), station(2)}, 1, {"ST3", "工位 2", 1, actionPalette[1]}},
        {"a name in use", renamed, -1, {"ST2", "工位 3", 1, actionPalette[1]}},
        {"every colour in use", full, -1, {"ST9", "工位 9", 8, actionPalette[0]}},
    };
    for (const auto &c : cases) {
        StationListEdit edit(c.stations);
        if (c.removed >= 0) edit.remove(c.removed);
        edit.add();
        const Station &s = edit.stations().last();
        EXPECT_EQ(s.id, c.added.id) << c.what;
        EXPECT_EQ(s.name, c.added.name) << c.what;
        EXPECT_EQ(s.order, c.added.order) << c.what;
        EXPECT_EQ(s.color, c.added.color) << c.what;
    }

    // An id added and removed again in the same edit is not handed out twice either.
    StationListEdit edit({station(1)});
    // ST2 is added and then removed at index 1; the next add must still skip ST2 and hand out ST3.
    edit.add();
    edit.remove(1);
    edit.add();
    EXPECT_EQ(edit.stations().last().id, "ST3");
}

// After setup the list is ST1, ST3, ST4, ST5: the removed ST2 is not reused, so the two adds get
// ST4 and ST5, each named when it was added.
TEST(StationListEdit, NamesFallBackAndOrdersFollowTheList) {
    StationListEdit edit({station(1), station(2), station(3)});
    edit.remove(1);
    edit.add();
    edit.add();
    ASSERT_EQ(edit.stations().size(), 4);

    // Clearing key by key: the last fragment must not stay.
    for (const char *typed : {"工位", "工", ""}) edit.rename(0, QString::fromUtf8(typed));
    // A cleared name reverts to the name the station had when it entered the edit, 工位 1 here, not
    // to the last fragment typed.
    EXPECT_EQ(edit.stations()[0].name, "工位 1");
    edit.rename(3, QStringLiteral("  "));
    EXPECT_EQ(edit.stations()[3].name, "工位 5"); // its name when it was added
    // Names are trimmed, so " 检测 " is stored as 检测.
    edit.rename(1, QStringLiteral(" 检测 "));
    EXPECT_EQ(edit.stations()[1].name, "检测");

    // Moving the last row up swaps ST4 and ST5, giving ST1, ST3, ST5, ST4; the two moves after it
    // point outside the list and change nothing.
    edit.move(3, -1);
    edit.move(0, -1); // no place above the first
    edit.move(3, +1); // nor below the last
    QStringList ids;
    QList<int> orders;
    // saved() numbers order by list position, so ST3, first at order 2, comes out as 1 and the
    // orders read 0 to 3.
    for (const Station &s : edit.saved()) {
        ids << s.id;
        orders << s.order;
    }
    EXPECT_EQ(ids, QStringList({"ST1", "ST3", "ST5", "ST4"}));
    EXPECT_EQ(orders, QList<int>({0, 1, 2, 3}));

    // Removing the only station is refused, so the list never becomes empty.
    StationListEdit one({station(1)});
    one.remove(0);
    EXPECT_EQ(one.stations().size(), 1);
}

// An empty name field is outlined in the danger colour and loses the outline as soon as it holds
// text; confirming while it is empty keeps the station's first name instead of saving an empty
// one.
TEST(StationDialog, AClearedNameIsMarkedAndKeepsItsFirstValue) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            QLineEdit *name = rowOf(d, "ST1")->findChild<QLineEdit *>();
            backspaceAll(name);
            EXPECT_TRUE(outlinedIn(name, tok().danger));
            QTest::keyClicks(name, "A");
            EXPECT_FALSE(outlinedIn(name, tok().danger));
            backspaceAll(name);
            button(d, "确定")->click();
        },
        [&] { openStationDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().stations[0].name, "工位 1");
}

TEST(StationDialog, AStationAddedAfterARemovalDoesNotTakeOverItsActions) {
    Fixture f; // ST1 and ST2, A2 on ST2
    withModal(
        [](QDialog *d) {
            QTest::mouseClick(tool(rowOf(d, "ST2"), "删除工位"), Qt::LeftButton);
            // Runs pending events so the dialog shows the removal before the add button is
            // clicked.
            QTest::qWait(0);
            button(d, "添加工位")->click();
            button(d, "添加工位")->click();
            button(d, "确定")->click();
        },
        [&] { openStationDialog(&f.window, f.controller); });
    // ST2's id is not reused, all three names and colours differ, and A2, left without its
    // station, moves to ST1, the first one remaining.
    const QList<Station> s = f.controller.project().stations;
    ASSERT_EQ(s.size(), 3);
    QSet<QString> names;
    QSet<QRgb> colours;
    for (const Station &station : s) {
        EXPECT_NE(station.id, "ST2");
        names.insert(station.name);
        colours.insert(station.color);
    }
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(colours.size(), 3);
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A2"))->stationId, "ST1");
}

// ST1's row is renamed with surrounding spaces and moved below ST2; the row widget itself moves,
// so its field keeps the untrimmed text, and each end row disables the move that would leave the
// list.
TEST(StationDialog, RowsFollowTheirStationsAndConfirmAppliesTheList) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "工位管理");
            QWidget *first = rowOf(d, "ST1");
            retype(first->findChild<QLineEdit *>(), " 上料 ");
            QTest::mouseClick(tool(first, "下移"), Qt::LeftButton);
            QTest::qWait(0);
            EXPECT_EQ(place(rowOf(d, "ST1")), 1);
            EXPECT_EQ(rowOf(d, "ST1"), first);
            EXPECT_EQ(first->findChild<QLineEdit *>()->text(), " 上料 ");
            EXPECT_FALSE(tool(first, "下移")->isEnabled());
            EXPECT_FALSE(tool(rowOf(d, "ST2"), "上移")->isEnabled());

            {
                // A handler set up before the click receives the colour menu once it opens, checks
                // its eight labels and picks the fifth, #F472B6, with Return.
                test::Modals menus({[](QWidget *w) {
                    auto *menu = qobject_cast<QMenu *>(w);
                    ASSERT_NE(menu, nullptr);
                    QStringList labels;
                    for (auto *a : menu->actions()) labels << a->text();
                    EXPECT_EQ(labels, QStringList({"#4CC9F0", "#7BD88F", "#FFD166", "#FF8A5C", "#F472B6", "#A78BFA",
                                                   "#38BDF8", "#34D399"}));
                    menu->setActiveAction(menu->actions()[4]);
                    QTest::keyClick(menu, Qt::Key_Return);
                }});
                QTest::mouseClick(tool(rowOf(d, "ST2"), "选择颜色"), Qt::LeftButton);
            }

            button(d, "添加工位")->click();
            QStringList labels;
            for (auto *l : d->findChildren<QLabel *>()) labels << l->text();
            // The count label follows the edited list, not the project: two stations plus the one
            // just added.
            EXPECT_TRUE(labels.contains("共 3 个工位"));
            button(d, "确定")->click();
        },
        [&] { openStationDialog(&f.window, f.controller); });

    // On confirm the project takes the edited order ST2, ST1, ST3 with renumbered orders, the
    // trimmed name and the chosen colour as opaque ARGB.
    const QList<Station> s = f.controller.project().stations;
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].id, "ST2");
    EXPECT_EQ(s[0].color, 0xFFF472B6u);
    EXPECT_EQ(s[1].id, "ST1");
    EXPECT_EQ(s[1].name, "上料");
    EXPECT_EQ(s[2].id, "ST3");
    EXPECT_EQ(QList<int>({s[0].order, s[1].order, s[2].order}), QList<int>({0, 1, 2}));
    EXPECT_EQ(f.controller.status(), "工位已更新（3 个）");
}

// Deleting ST1 moves its action A1 to ST2, the first station left, and the remaining row's delete
// tool is disabled with a tooltip saying why.
TEST(StationDialog, DeletingAUsedStationMovesItsActionsToTheFirst) {
    Fixture f;
    withModal(
        [](QDialog *d) {
            QTest::mouseClick(tool(rowOf(d, "ST1"), "删除工位"), Qt::LeftButton);
            QTest::qWait(0);
            // The last station cannot go.
            QAbstractButton *last = tool(rowOf(d, "ST2"), "至少保留一个工位");
            EXPECT_FALSE(last->isEnabled());
            button(d, "确定")->click();
        },
        [&] { openStationDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().stations.size(), 1);
    EXPECT_EQ(f.controller.project().actionById(QStringLiteral("A1"))->stationId, "ST2");
    EXPECT_EQ(f.controller.status(), "工位已更新（1 个）");

    // Cancelling discards the added station: the encoded project is byte for byte what it was
    // before the dialog opened.
    const QByteArray before = f.controller.project().encode();
    withModal(
        [](QDialog *d) {
            button(d, "添加工位")->click();
            button(d, "取消")->click();
        },
        [&] { openStationDialog(&f.window, f.controller); });
    EXPECT_EQ(f.controller.project().encode(), before);
}
