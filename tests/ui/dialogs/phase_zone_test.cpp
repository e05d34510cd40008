/*
 * Tests phase zone editing at three levels: the angle formatter _fmt, the list model ZoneListEdit,
 * and the dialog that openPhaseZoneDialog shows over a fixture. A field that cannot be read keeps
 * the value its entry started with. The dialog outlines such a field in the theme's danger colour
 * instead of storing it. Deleting a row must leave each remaining row showing its own zone. The
 * dialog refuses to confirm an empty list, and the controller refuses to store one.
 */
#include "ui/dialogs/phase_zone_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

using namespace tamsel;
using namespace dialog_support;

namespace {

// Each row's three fields, in row order.
QList<QStringList> rowTexts(QDialog *d) {
    // Takes the line edits three at a time in the order findChildren gives them. This assumes each
    // row has exactly three edits and the dialog has no other line edit; a trailing partial group
    // is dropped.
    QList<QStringList> rows;
    QStringList current;
    for (auto *f : d->findChildren<QLineEdit *>()) {
        current << f->text();
        if (current.size() == 3) rows << std::exchange(current, {});
    }
    return rows;
}

// A zone as one readable text, for comparing.
std::string shown(const PhaseZone &z) {
    // Writes a zone as "name start–end", for example "name 80–180", so failures print readably.
    return QStringLiteral("%1 %2–%3").arg(z.name).arg(z.startAngle).arg(z.endAngle).toStdString();
}

std::vector<std::string> shown(const QList<PhaseZone> &zones) {
    std::vector<std::string> out;
    for (const PhaseZone &z : zones) out.push_back(shown(z));
    return out;
}

QList<QToolButton *> deleteButtons(QDialog *d) {
    QList<QToolButton *> out;
    for (auto *b : d->findChildren<QToolButton *>())
        if (b->toolTip() == "删除分区") out << b;
    return out;
}

} // namespace

TEST(ZoneFormat, WholeAnglesHaveNoDecimals) {
    // Whole values print without a decimal point. Others print with as many digits as they need:
    // 22.5 stays 22.5, and 1/3 prints sixteen significant digits.
    const std::pair<double, const char *> cases[] = {{90, "90"}, {0, "0"}, {22.5, "22.5"}, {0.1, "0.1"},
                                                     {370, "370"}, {-15, "-15"}, {1.0 / 3, "0.3333333333333333"}};
    for (auto [angle, want] : cases) EXPECT_EQ(_fmt(angle), want) << angle;
}

TEST(ZoneListEdit, UnreadableFieldsGiveTheEntrysFirstValues) {
    ZoneListEdit edit({PhaseZone{QStringLiteral("上料"), 10, 80}, PhaseZone{QStringLiteral("夹紧"), 80, 180}});
    // These readable values replace the entry's values. The next line's blank name, non-numeric
    // start and empty end then fall back to 80–180 and the old name, which are the entry's first
    // values, not the values typed just before.
    edit.update(1, QStringLiteral("夹"), QStringLiteral("8"), QStringLiteral("1"));
    edit.update(1, QStringLiteral("  "), QStringLiteral("abc"), QStringLiteral(""));
    EXPECT_EQ(shown(edit.zones()[1]), shown(PhaseZone{QStringLiteral("夹紧"), 80, 180}));
    // Names and numbers are trimmed, and a start below 0 or an end above 360 is accepted.
    edit.update(1, QStringLiteral(" 检测 "), QStringLiteral("-5"), QStringLiteral(" 370 "));
    EXPECT_EQ(shown(edit.zones()[1]), shown(PhaseZone{QStringLiteral("检测"), -5, 370})); // wraps past 0°

    // First values travel with their entries.
    edit.remove(0);
    // After the removal, the old second entry is at index 0 and still carries its own first
    // values. The empty name gives back its name, and "1,5", unreadable because of the comma,
    // gives back 80.
    edit.update(0, QString(), QStringLiteral("1,5"), QStringLiteral("370"));
    EXPECT_EQ(shown(edit.zones()[0]), shown(PhaseZone{QStringLiteral("夹紧"), 80, 370}));
    // A new entry's first values are the new-zone name, 0 and 30, so the unreadable end gives 30.
    edit.add();
    edit.update(1, QString(), QString(), QStringLiteral("x"));
    EXPECT_EQ(shown(edit.zones()[1]), shown(PhaseZone{QStringLiteral("新分区"), 0, 30}));
    // restoreDefaults makes the default zones the first values, so empty fields at index 3 give
    // the fourth default zone.
    edit.restoreDefaults();
    edit.update(3, QString(), QString(), QString());
    EXPECT_EQ(shown(edit.zones()[3]), shown(defaultPhaseZones()[3]));
}

TEST(PhaseZoneDialog, AFieldThatCannotBeReadIsMarkedAndKeepsItsFirstValue) {
    const auto clear = [](QLineEdit *f) { backspaceAll(f); };
    const auto typing = [](const char *keys) {
        return [keys](QLineEdit *f) {
            f->setFocus();
            f->selectAll();
            QTest::keyClicks(f, keys);
        };
    };
    const struct {
        const char *what;
        int field; // of the second row: name, start, end
        std::function<void(QLineEdit *)> edit;
        bool marked;
        // The second zone as the project holds it after confirming.
        PhaseZone stored;
    } cases[] = {
        {"end cleared", 2, clear, true, {QStringLiteral("夹紧"), 90, 180}},
        {"end 1,5", 2, typing("1,5"), true, {QStringLiteral("夹紧"), 90, 180}},
        {"start abc", 1, typing("abc"), true, {QStringLiteral("夹紧"), 90, 180}},
        {"name cleared", 0, clear, true, {QStringLiteral("夹紧"), 90, 180}},
        {"end 370", 2, typing("370"), false, {QStringLiteral("夹紧"), 90, 370}},
        {"start 22.5", 1, typing("22.5"), false, {QStringLiteral("夹紧"), 22.5, 180}},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh fixture, so one case's confirmed edit cannot leak into the next.
        Fixture f;
        f.controller.setPhaseZones({{QStringLiteral("上料"), 0, 90}, {QStringLiteral("夹紧"), 90, 180}},
                                   QStringLiteral("x"));
        withModal(
            [&c](QDialog *d) {
                // The second row's edits are at indices 3, 4 and 5, after the first row's three.
                QLineEdit *field = d->findChildren<QLineEdit *>()[3 + c.field];
                c.edit(field);
                // An unreadable field is outlined in the danger colour and a readable one is not.
                // Confirming stores the first value in place of the unreadable text.
                EXPECT_EQ(outlinedIn(field, tok().danger), c.marked) << c.what;
                button(d, "确定")->click();
            },
            [&] { openPhaseZoneDialog(&f.window, f.controller); });
        EXPECT_EQ(shown(f.controller.project().phaseZones[1]), shown(c.stored)) << c.what;
    }
}

TEST(PhaseZoneDialog, RowsShowTheirOwnZonesAfterARemoval) {
    Fixture f;
    f.controller.setPhaseZones({{QStringLiteral("上料"), 0, 90}, {QStringLiteral("夹紧"), 90, 202.5},
                                {QStringLiteral("检测"), 202.5, 370}},
                               QStringLiteral("x"));
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "相位分区");
            // This rename, made before the deletion, must survive it in the first row.
            retype(d->findChildren<QLineEdit *>()[0], "上料区");
            deleteButtons(d)[1]->click();
            QTest::qWait(0); // the removal runs once the click has ended
            // The third zone moves up to the second row with its own 202.5 and 370, not the
            // deleted row's values.
            const QList<QStringList> want = {{"上料区", "0", "90"}, {"检测", "202.5", "370"}};
            EXPECT_EQ(rowTexts(d), want);
            button(d, "确定")->click();
        },
        [&] { openPhaseZoneDialog(&f.window, f.controller); });

    const QList<PhaseZone> zones = f.controller.project().phaseZones;
    ASSERT_EQ(zones.size(), 2);
    EXPECT_EQ(zones[0].name, "上料区");
    EXPECT_EQ(zones[1].name, "检测");
    EXPECT_EQ(zones[1].startAngle, 202.5);
    EXPECT_EQ(f.controller.status(), "相位分区已更新");
}

// An empty list would read back from the file as the default zones.
TEST(PhaseZoneDialog, AnEmptyListCannotBeConfirmed) {
    const QString note = QStringLiteral("至少保留一个分区；不需要时可在「显示选项」中关闭「相位分区标注」");
    const auto noteShown = [&](QDialog *d) {
        for (auto *l : d->findChildren<QLabel *>())
            if (l->text() == note) return l->isVisible();
        return false;
    };
    Fixture f;
    withModal(
        [&](QDialog *d) {
            EXPECT_TRUE(button(d, "确定")->isEnabled());
            EXPECT_FALSE(noteShown(d));
            // The buttons are fetched again on every turn, since a removed row's button is gone
            // once the deferred removal has run.
            while (!deleteButtons(d).isEmpty()) {
                deleteButtons(d)[0]->click();
                QTest::qWait(0);
            }
            EXPECT_FALSE(button(d, "确定")->isEnabled());
            EXPECT_TRUE(noteShown(d));
            QStringList labels;
            for (auto *l : d->findChildren<QLabel *>()) labels << l->text();
            EXPECT_TRUE(labels.contains("暂无分区，点击下方「添加分区」"));
            // Enter does not confirm while the list is empty; the dialog stays open.
            QTest::keyClick(d, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            button(d, "添加分区")->click();
            // The single added row is the new zone 0–30, which makes the list confirmable again.
            EXPECT_EQ(rowTexts(d), QList<QStringList>({{"新分区", "0", "30"}}));
            EXPECT_TRUE(button(d, "确定")->isEnabled());
            EXPECT_FALSE(noteShown(d));
            button(d, "恢复默认")->click();
            // Restore defaults gives four zones, the last of them ending at 360.
            EXPECT_EQ(rowTexts(d).size(), 4);
            EXPECT_EQ(rowTexts(d)[3], QStringList({"分区 4", "270", "360"}));
            button(d, "取消")->click();
        },
        [&] { openPhaseZoneDialog(&f.window, f.controller); });
    // Cancel leaves the project's zones as they were, which here are the defaults.
    EXPECT_EQ(shown(f.controller.project().phaseZones), shown(defaultPhaseZones()));

    // No other way leaves the project without zones either (the canvas menu deletes through this).
    f.controller.setPhaseZones({}, QStringLiteral("x"));
    // The empty list is turned away: the zones stay as they were, and the status shows the same
    // note as the dialog.
    EXPECT_EQ(shown(f.controller.project().phaseZones), shown(defaultPhaseZones()));
    EXPECT_EQ(f.controller.status(), note);
}
