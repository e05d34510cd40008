/*
 * LeftPanel builds the left panel's column once and wires each button to an AppController call;
 * refresh() then pushes the project's current state into every child. The four display check rows
 * are reused across view modes. Their labels are set in refresh from _displayOptions, and a click
 * looks up the flag for the current mode at that moment. displayFlagValue and setDisplayFlag read
 * and write those flags, some in the view state and one in the unit settings. StationLoads paints
 * one caption and one bar per station and sizes itself to the count.
 */
#include "ui/panels/left_panel.h"

#include "state/app_controller.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/panels/checks_card.h"
#include "ui/panels/lane_list.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/side_panels.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsel {

// Both modes give four options. deps is at index 1 in both, while wrap is at 2 in the bar view and
// 3 in the circular one. The check rows are addressed by index, so reordering an array changes
// which row switches which flag.
std::array<DisplayOption, 4> _displayOptions(ViewMode mode) {
    if (mode == ViewMode::bar)
        return {{{QStringLiteral("时间轴 / 相位双刻度"), DisplayFlag::ruler},
                 {QStringLiteral("依赖箭头 FS / SS"), DisplayFlag::deps},
                 {QStringLiteral("跨循环片段标记"), DisplayFlag::wrap},
                 {QStringLiteral("相位分区标注"), DisplayFlag::phaseBands}}};
    return {{{QStringLiteral("同心圆环背景"), DisplayFlag::ringBg},
             {QStringLiteral("顺序箭头（FS / SS）"), DisplayFlag::deps},
             {QStringLiteral("层半径标注"), DisplayFlag::layerLabels},
             {QStringLiteral("跨循环高亮"), DisplayFlag::wrap}}};
}

bool displayFlagValue(const Project &p, DisplayFlag flag) {
    const ViewState &v = p.viewState;
    switch (flag) {
    case DisplayFlag::ruler: return v.showRuler;
    case DisplayFlag::deps: return v.showDeps;
    // The wrap option is stored in the unit settings, not in the view state like the others.
    case DisplayFlag::wrap: return p.units.autoSplitWrap;
    case DisplayFlag::phaseBands: return v.showPhaseBands;
    case DisplayFlag::ringBg: return v.showRingBg;
    case DisplayFlag::layerLabels: return v.showLayerLabels;
    }
    // Reached only for a value outside the enum.
    return false;
}

void setDisplayFlag(AppController &c, DisplayFlag flag, bool on) {
    switch (flag) {
    // Each view flag is sent as a ViewFlag with just one designated field set.
    case DisplayFlag::ruler: return c.setViewFlag({.showRuler = on});
    case DisplayFlag::deps: return c.setViewFlag({.showDeps = on});
    // The wrap flag is written by replacing the project's units with a copy that has autoSplitWrap
    // changed.
    case DisplayFlag::wrap: return c.setUnits(c.project().units.copyWith({.autoSplitWrap = on}));
    case DisplayFlag::phaseBands: return c.setViewFlag({.showPhaseBands = on});
    case DisplayFlag::ringBg: return c.setViewFlag({.showRingBg = on});
    case DisplayFlag::layerLabels: return c.setViewFlag({.showLayerLabels = on});
    }
}

// ---- StationLoads ------------------------------------------------------------------

namespace {
constexpr int kLoadLine = 18;
constexpr int kLoadBar = 8;
constexpr int kLoadGap = 10;
// One block is the caption line, a 4 px gap and the bar: 30 px.
constexpr int kLoadBlock = kLoadLine + 4 + kLoadBar;
} // namespace

StationLoads::StationLoads(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With no loads the widget takes no vertical space.
    setFixedHeight(0);
}

void StationLoads::setLoads(const QList<StationLoad> &loads) {
    // An equal list changes neither height nor paint.
    if (loads == _loads) return;
    _loads = loads;
    const int n = int(_loads.size());
    // Blocks plus gaps between them: three stations give 3*30 + 2*10 = 110; none gives 0.
    setFixedHeight(n ? n * kLoadBlock + (n - 1) * kLoadGap : 0);
    update();
}

void StationLoads::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = panelFont(11);
    const QFont figureFont = panelFont(11, 600);
    int y = 0;
    for (const StationLoad &load : _loads) {
        const QString figure = load.figure();
        p.setFont(figureFont);
        // The figure is measured first so the label gets what is left, minus 8 px of spacing, and
        // is elided to fit.
        const int fw = p.fontMetrics().horizontalAdvance(figure);
        p.setPen(color(t.accent));
        p.drawText(QRect(0, y, width(), kLoadLine), Qt::AlignRight | Qt::AlignVCenter, figure);
        p.setFont(labelFont);
        p.setPen(color(t.muted));
        const int lw = std::max(0, width() - fw - 8);
        p.drawText(QRect(0, y, lw, kLoadLine), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(load.label, Qt::ElideRight, lw));
        const QRectF track(0, y + kLoadLine + 4, width(), kLoadBar);
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.track));
        p.drawRoundedRect(track, kLoadBar / 2.0, kLoadBar / 2.0);
        // An empty load shows only the track. Any positive fill is at least kLoadBar wide, so a
        // tiny load shows as a round dot.
        if (load.fill() > 0) {
            p.setBrush(color(t.accent));
            p.drawRoundedRect(
                QRectF(track.topLeft(), QSizeF(std::max<double>(kLoadBar, track.width() * load.fill()), kLoadBar)),
                kLoadBar / 2.0, kLoadBar / 2.0);
        }
        y += kLoadBlock + kLoadGap;
    }
}

// ---- LeftPanel ---------------------------------------------------------------------

LeftPanel::LeftPanel(AppController &controller, QWidget *parent) : QScrollArea(parent), _controller(controller) {
    setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, and with the horizontal bar off, resizing the panel
    // re-lays out the lane titles instead of scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Background fill is off here and on the column, so the panel's own surface shows through.
    viewport()->setAutoFillBackground(false);

    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(14, 4, 14, 16);
    v->setSpacing(10);

    _settings = new EditEntry(QStringLiteral("edit_note"), QStringLiteral("编辑时序与节拍参数"));
    connect(_settings, &QAbstractButton::clicked, this, [this] { openSettingsDialog(this, _controller); });
    v->addWidget(_settings);
    v->addWidget(new Divider);

    auto *actionsRow = new QHBoxLayout;
    actionsRow->setSpacing(6);
    actionsRow->addWidget(new SectionLabel(QStringLiteral("动作和执行编辑")), 1);
    _add = new PillButton(QStringLiteral("add"), QStringLiteral("新建"), &Tokens::ok, &Tokens::onCritical);
    // White on the dark theme's light red reads poorly; onColor is white only in the light theme.
    _delete = new PillButton(QStringLiteral("delete"), QStringLiteral("删除"), &Tokens::danger, &Tokens::onColor);
    connect(_add, &QAbstractButton::clicked, this, [this] { _controller.addAction(0); });
    connect(_delete, &QAbstractButton::clicked, this, [this] {
        // With nothing selected the click does nothing; refresh also disables the button when the
        // selection cannot be deleted.
        if (const Action *a = _controller.selected()) _controller.deleteAction(a->id);
    });
    actionsRow->addWidget(_add);
    actionsRow->addWidget(_delete);
    v->addLayout(actionsRow);

    _lanes = new LaneList(_controller);
    v->addWidget(_lanes);
    _checksCard = new ChecksCard(_controller);
    v->addWidget(_checksCard);

    _stations = new EditEntry(QStringLiteral("precision_manufacturing"), QStringLiteral("编辑工位"));
    connect(_stations, &QAbstractButton::clicked, this, [this] { openStationDialog(this, _controller); });
    v->addWidget(_stations);
    _zones = new EditEntry(QStringLiteral("tune"), QStringLiteral("编辑相位分区"));
    connect(_zones, &QAbstractButton::clicked, this, [this] { openPhaseZoneDialog(this, _controller); });
    v->addWidget(_zones);

    v->addWidget(new SectionLabel(QStringLiteral("视图模式")));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    const std::pair<ViewMode, QString> modeLabels[] = {{ViewMode::bar, QStringLiteral("条形节拍（甘特）")},
                                                       {ViewMode::circular, QStringLiteral("圆周节拍（同心）")}};
    for (const auto &[mode, label] : modeLabels) {
        auto *button = new ModeButton(label);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { _controller.setViewMode(mode); });
        // Index 0 is the bar view and 1 the circular view, the same mapping modeButton() and
        // refresh use.
        _modes[mode == ViewMode::bar ? 0 : 1] = button;
        modes->addWidget(button, 1);
    }
    v->addLayout(modes);

    v->addWidget(new SectionLabel(QStringLiteral("显示选项")));
    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        // Created without a label; refresh sets the label for the current mode.
        _checks[i] = new CheckRow({});
        connect(_checks[i], &QAbstractButton::clicked, this, [this, i] {
            const Project &p = _controller.project();
            const DisplayFlag flag = _displayOptions(p.viewState.mode)[i].flag;
            // Toggles the project's current value rather than the row's painted state, so the row
            // cannot drift from the stored flag.
            setDisplayFlag(_controller, flag, !displayFlagValue(p, flag));
        });
        checks->addWidget(_checks[i]);
    }
    v->addLayout(checks);

    v->addWidget(new SectionLabel(QStringLiteral("工位负载 / 相位占用")));
    _loads = new StationLoads;
    v->addWidget(_loads);

    v->addWidget(new InfoCard({&Tokens::tipBg, &Tokens::warn, {}}, QStringLiteral("操作提示"),
                              {QStringLiteral("拖拽动作块平移相位 · 拖端点改持续角"),
                               QStringLiteral("Shift+拖拽改层 · Ctrl+滚轮缩放"),
                               QStringLiteral("双击空白新建动作 · F1 打开帮助")}));
    v->addStretch(1);
    setWidget(column);
    column->setAutoFillBackground(false); // setWidget turns it on; the panel's surface shows through
    // Called last, once every child it touches exists.
    refresh();
}

void LeftPanel::refresh() {
    const Project &p = _controller.project();
    // The delete button follows whether the current selection may be deleted.
    _delete->setEnabled(_canDeleteSelected(p));
    _lanes->refresh();
    _checksCard->refresh();
    _stations->setBadge(int(p.stations.size()));
    _zones->setBadge(int(p.phaseZones.size()));
    _modes[0]->setCurrent(p.viewState.mode == ViewMode::bar);
    _modes[1]->setCurrent(p.viewState.mode == ViewMode::circular);
    const auto options = _displayOptions(p.viewState.mode);
    for (int i = 0; i < 4; ++i) {
        // Labels change only on a mode switch, so the text is set only then; setOn already ignores
        // an unchanged value.
        if (_checks[i]->text() != options[i].label) _checks[i]->setText(options[i].label);
        _checks[i]->setOn(displayFlagValue(p, options[i].flag));
    }
    _loads->setLoads(_stationLoads(p));
}

} // namespace tamsel
