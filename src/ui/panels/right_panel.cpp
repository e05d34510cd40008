/*
 * Builds the inspector once and brings it in line with the controller on each refresh(). A stacked
 * layout holds the empty note as page 0 and a scrolling column as page 1. refresh() picks the page
 * by whether an action is selected, then pushes the header, property fields, slider positions and
 * both dependency lists. Sliders, remove buttons and the add button never change the widgets
 * themselves; they call the controller, and the panel shows the result on its next refresh().
 */
#include "ui/panels/right_panel.h"

#include "model/units.h"
#include "state/checks.h"
#include "state/app_controller.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/panels/inspector_parts.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/side_panels.h"
#include "ui/theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// The centred note of the panel without a selection.
class EmptyNote : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(panelFont(12));
        p.setPen(color(tok().faint));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("未选中动作\n点击画布或左侧列表选择"));
    }
};

} // namespace

RightPanel::RightPanel(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    _pages = new QStackedLayout(this);
    // The note must stay page 0 and the scroll area page 1: refresh() and showsSelection() depend
    // on those indexes.
    _pages->addWidget(new EmptyNote);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent viewport lets the panel's own background show behind the column.
    _scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(14, 4, 14, 16);
    v->setSpacing(10);

    _header = new SelectedHeader;
    v->addWidget(_header);
    _fields = new PropertyList;
    v->addWidget(_fields);

    // Every slider move goes to the controller at once, which limits and snaps it.
    _sliders = new QWidget;
    auto *sv = new QVBoxLayout(_sliders);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(6);
    sv->addWidget(new SectionLabel(QStringLiteral("角度编辑")));
    // The slider's 0…1 covers 0…360°. The selection is looked up at each move, so a move with
    // nothing selected does nothing.
    _start = new PhaseSlider(QStringLiteral("起始角"), [this](double v) {
        if (const Action *a = _controller.selected()) _controller.setActionStart(a->id, v * 360);
    });
    // This slider's 0…1 covers only 0…180°, so it cannot set a duration above 180°.
    _duration = new PhaseSlider(QStringLiteral("持续角"), [this](double v) {
        if (const Action *a = _controller.selected()) _controller.setActionDuration(a->id, v * 180);
    });
    sv->addWidget(_start);
    sv->addWidget(_duration);
    v->addWidget(_sliders);

    // One callback serves both lists, since a link is named by its predecessor and successor ids
    // whichever list shows it.
    const auto remove = [this](const QString &from, const QString &to) { _controller.removeDependency(from, to); };
    _incomingCaption = new SectionLabel({});
    v->addWidget(_incomingCaption);
    _incoming = new DepList(QStringLiteral("暂无前置依赖"), remove);
    v->addWidget(_incoming);
    _addPredecessor = new WideButton(QStringLiteral("link"), QStringLiteral("添加前置依赖"));
    connect(_addPredecessor, &QAbstractButton::clicked, this, [this] {
        if (const Action *a = _controller.selected()) openDependencyEditor(this, _controller, a->id);
    });
    v->addWidget(_addPredecessor);
    _outgoingCaption = new SectionLabel({});
    v->addWidget(_outgoingCaption);
    _outgoing = new DepList(QStringLiteral("暂无后续动作引用本动作"), remove);
    v->addWidget(_outgoing);

    v->addWidget(new InfoCard({&Tokens::surfaceAlt, &Tokens::accent, QStringLiteral("help_outline")},
                              QStringLiteral("帮助 · 快捷键"),
                              {QStringLiteral("拖拽 = 平移相位 · 拖端点 = 改持续角"),
                               QStringLiteral("Shift+拖 = 改层 · F1 = 帮助中心"),
                               QStringLiteral("Ctrl+Z / Ctrl+Y = 撤销 / 重做")}));
    v->addStretch(1);
    _scroll->setWidget(column);
    column->setAutoFillBackground(false); // setWidget turns it on; the panel's surface shows through
    _pages->addWidget(_scroll);
    // Shows the right page and content before the panel is first displayed.
    refresh();
}

bool RightPanel::showsSelection() const { return _pages->currentIndex() == 1; }

void RightPanel::refresh() {
    const Project &p = _controller.project();
    const Action *a = _controller.selected();
    _pages->setCurrentIndex(a ? 1 : 0);
    if (!a) return;
    _header->setAction(p, *a);
    _fields->setFields(_propertyFields(p, *a));

    const bool circular = p.viewState.mode == ViewMode::circular;
    // Visibility changes only when it differs from what the view needs: the sliders appear only in
    // the circular view.
    if (_sliders->isHidden() == circular) _sliders->setVisible(circular);
    if (circular) {
        // The inverse of the slider mapping, clamped: a 90° duration sets 0.5, and a 240° duration
        // pins the slider at 1.
        _start->setState(std::clamp(a->startAngle / 360, 0.0, 1.0), pfmt(p.units, a->startAngle));
        _duration->setState(std::clamp(a->durationAngle / 180, 0.0, 1.0), pfmt(p.units, a->durationAngle));
    }

    // How late the successor would have to start for the link to hold; 0 when it does.
    const auto shortfall = [&](const Dependency &d, const QString &successor) {
        const Action *pred = p.actionById(d.fromId);
        const Action *succ = p.actionById(successor);
        // A missing action on either side, or a link from an action to itself, shows no shortfall.
        return pred && succ && pred != succ ? linkShortfall(*pred, *succ, d) : 0.0;
    };
    QList<DepList::Item> in;
    in.reserve(a->deps.size());
    // Incoming links belong to the selected action, so it is the successor of each.
    for (const Dependency &d : a->deps) in.append({d, a->id, shortfall(d, a->id)});
    QList<DepList::Item> out;
    for (const auto &[d, successor] : _outgoingDeps(p, a->id)) out.append({d, successor, shortfall(d, successor)});
    _incomingCaption->setText(QStringLiteral("前置依赖 · 输入（%1）").arg(in.size()));
    _outgoingCaption->setText(QStringLiteral("输出依赖 · 结果（%1）").arg(out.size()));
    _incoming->setItems(in);
    _outgoing->setItems(out);
}

} // namespace tamsel
