#include "ui/dialogs/phase_zone_dialog.h"

#include "dialog_support.h"
#include "ui/dialogs/open_dialog.h"

#include <QLabel>
#include <QToolButton>

using namespace tamsel;
using namespace dialog_support;

namespace {

// Each row's three fields, in row order.
QList<QStringList> rowTexts(QDialog *d) {
    QList<QStringList> rows;
    QStringList current;
    for (auto *f : d->findChildren<QLineEdit *>()) {
        current << f->text();
        if (current.size() == 3) rows << std::exchange(current, {});
    }
    return rows;
}

QList<QToolButton *> deleteButtons(QDialog *d) {
    QList<QToolButton *> out;
    for (auto *b : d->findChildren<QToolButton *>())
        if (b->toolTip() == "删除分区") out << b;
    return out;
}

} // namespace

TEST(ZoneFormat, WholeAnglesHaveNoDecimals) {
    const std::pair<double, const char *> cases[] = {{90, "90"}, {0, "0"}, {22.5, "22.5"}, {0.1, "0.1"},
                                                     {370, "370"}, {-15, "-15"}, {1.0 / 3, "0.3333333333333333"}};
    for (auto [angle, want] : cases) EXPECT_EQ(_fmt(angle), want) << angle;
}

TEST(ZoneListEdit, RowEditsKeepWhatIsNotANumber) {
    ZoneListEdit edit({PhaseZone{QStringLiteral("上料"), 10, 80}});
    edit.update(0, QStringLiteral("  "), QStringLiteral("abc"), QStringLiteral(" 370 "));
    EXPECT_EQ(edit.zones()[0].name, "相位分区");
    EXPECT_EQ(edit.zones()[0].startAngle, 10);
    EXPECT_EQ(edit.zones()[0].endAngle, 370); // wraps past 0°
    edit.update(0, QStringLiteral(" 夹紧 "), QStringLiteral("-5"), QStringLiteral(""));
    EXPECT_EQ(edit.zones()[0].name, "夹紧");
    EXPECT_EQ(edit.zones()[0].startAngle, -5);
    EXPECT_EQ(edit.zones()[0].endAngle, 370);
}

TEST(PhaseZoneDialog, RowsShowTheirOwnZonesAfterARemoval) {
    Fixture f;
    f.controller.setPhaseZones({{QStringLiteral("上料"), 0, 90}, {QStringLiteral("夹紧"), 90, 202.5},
                                {QStringLiteral("检测"), 202.5, 370}},
                               QStringLiteral("x"));
    withModal(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "相位分区");
            retype(d->findChildren<QLineEdit *>()[0], "上料区");
            deleteButtons(d)[1]->click();
            QTest::qWait(0); // the removal runs once the click has ended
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

TEST(PhaseZoneDialog, EmptyListAddDefaultsAndCancel) {
    Fixture f;
    f.controller.setPhaseZones({}, QStringLiteral("x"));
    withModal(
        [](QDialog *d) {
            QStringList labels;
            for (auto *l : d->findChildren<QLabel *>()) labels << l->text();
            EXPECT_TRUE(labels.contains("暂无分区，点击下方「添加分区」"));
            button(d, "添加分区")->click();
            EXPECT_EQ(rowTexts(d), QList<QStringList>({{"新分区", "0", "30"}}));
            button(d, "恢复默认")->click();
            EXPECT_EQ(rowTexts(d).size(), 4);
            EXPECT_EQ(rowTexts(d)[3], QStringList({"分区 4", "270", "360"}));
            button(d, "取消")->click();
        },
        [&] { openPhaseZoneDialog(&f.window, f.controller); });
    EXPECT_TRUE(f.controller.project().phaseZones.isEmpty());
}
