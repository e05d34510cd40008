/*
 * Builds the window's content: a column of the toolbar, the side panels holding the canvas region
 * and its overlays, and the status bar. Every command goes through one Actions object. Toolbar
 * buttons trigger its actions, keyPressEvent looks them up by key, and _connectActions ties each
 * one to file commands, the controller or a dialog. Each controller change refreshes undo and
 * redo, the toolbar, both panels and the status bar. Each panel rearrangement updates the pin
 * buttons and the overlay insets.
 */
#include "ui/app_shell.h"

#include "state/app_controller.h"
#include "state/group_edits.h"
#include "ui/actions.h"
#include "ui/ai_generation.h"
#include "ui/canvas_view.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/edit_commands.h"
#include "ui/file_commands.h"
#include "ui/overlays/canvas_overlays.h"
#include "ui/panels/left_panel.h"
#include "ui/panels/right_panel.h"
#include "ui/panels/status_bar.h"
#include "ui/theme.h"
#include "ui/toolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// canvasBg under the canvas and its overlay layer, each of which fills the region.
class CanvasRegion : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color(tok().canvasBg)); }
    // Every direct child is stretched over the whole region, so canvas and overlays stack on the
    // same area. Any child added later is sized the same way.
    void resizeEvent(QResizeEvent *) override {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    }
};

} // namespace

AppShell::AppShell(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _actions(new Actions(this)) {
    // Undone by followTheme(nullptr) in the destructor.
    followTheme(&_controller);
    // Clicks on parts that take no focus bring the keyboard back here, where the shortcuts live.
    setFocusPolicy(Qt::ClickFocus);

    _toolbar = new Toolbar(_controller, *_actions, this);
    _canvasRegion = new CanvasRegion(this);
    _files = new FileCommands(_controller, this, _canvasRegion);
    _canvas = new CanvasView(_controller, _canvasRegion);
    // SidePanels receives the canvas region, and the column below adds _panels rather than the
    // region itself.
    _panels = new SidePanels(_canvasRegion, this);
    // The cards keep clear of a panel's rail over the canvas.
    auto *overlays = new CanvasOverlays(_controller, _canvasRegion);
    connect(_panels, &SidePanels::rearranged, overlays, [this, overlays] {
        // Each rearrangement recomputes both insets: PanelRail::kWidth for a side whose flags show
        // a rail, otherwise 0.
        const auto inset = [this](Side side) { return _panels->flags(side).rail() ? double(PanelRail::kWidth) : 0.0; };
        overlays->setInsets(inset(Side::left), inset(Side::right));
    });
    _statusBar = new StatusBar(_controller, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_toolbar);
    // Stretch 1 gives all spare height to the panels, while the toolbar and status bar keep their
    // own heights.
    column->addWidget(_panels, 1);
    column->addWidget(_statusBar);

    // _panelControls stores each pin in _pins and refreshes it at once. _refreshPin is connected
    // to rearranged only after both pins exist.
    const QString captions[] = {QStringLiteral("时序创建和编辑"), QStringLiteral("属性 · 选中动作")};
    for (Side side : {Side::left, Side::right})
        _panels->panel(side)->setHeader(new SectionLabel(captions[side == Side::left ? 0 : 1]), _panelControls(side));
    _leftPanel = new LeftPanel(_controller);
    _rightPanel = new RightPanel(_controller);
    _panels->panel(Side::left)->setBody(_leftPanel);
    _panels->panel(Side::right)->setBody(_rightPanel);
    connect(_panels, &SidePanels::rearranged, this, &AppShell::_refreshPin);

    _connectActions();
    connect(&_controller, &AppController::changed, this, &AppShell::_onChange);
    // Run once here, so enabled states and panels match the controller before its first change.
    _onChange();
}

void AppShell::_connectActions() {
    // The shell is the context of each connection, so no lambda runs after the shell is destroyed.
    const auto on = [this](QAction *action, auto &&run) { connect(action, &QAction::triggered, this, run); };
    on(_actions->newProject, [this] { _files->newProject(); });
    on(_actions->open, [this] { _files->open(); });
    on(_actions->save, [this] { _files->save(); });
    on(_actions->saveAs, [this] { _files->saveAs(); });
    on(_actions->undo, [this] { _controller.undo(); });
    on(_actions->redo, [this] { _controller.redo(); });
    on(_actions->deleteSelected, [this] {
        if (const Action *a = _controller.selected()) _controller.deleteAction(a->id);
    });
    on(_actions->selectAll, [this] { _controller.selectAll(); });
    on(_actions->copy, [this] { copySelected(_controller); });
    on(_actions->cut, [this] { cutSelected(_controller); });
    on(_actions->paste, [this] { pasteActions(_controller); });
    on(_actions->duplicate, [this] { _controller.duplicateSelected(); });
    // The step is read when the key is pressed: Shift+Right with a 5° snap moves the selection by
    // 10 × 5° = 50°.
    const auto along = [this](double steps) { _controller.moveSelected(steps * keyStep(_controller.project().units)); };
    on(_actions->stepEarlier, [along] { along(-1); });
    on(_actions->stepLater, [along] { along(1); });
    on(_actions->leapEarlier, [along] { along(-10); });
    on(_actions->leapLater, [along] { along(10); });
    // Up and Down take the first or second layer command of the current mode. Up is therefore -1
    // in the bar view and +1 in any other mode.
    const auto across = [this](int command) {
        _controller.moveSelectedLanes(layerCommands(_controller.project().viewState.mode)[command].delta);
    };
    on(_actions->laneUp, [across] { across(0); });
    on(_actions->laneDown, [across] { across(1); });
    on(_actions->help, [this] { openHelpDialog(this); });
    on(_actions->settings, [this] { openSettingsDialog(this, _controller); });
    on(_actions->toggleTheme, [this] { _controller.toggleTheme(); });
    // The request belongs to the window, so it outlives the dialog that starts it.
    auto *generation = new AiGeneration(_controller, this);
    on(_actions->aiGenerate, [this, generation] { openAiGenerateDialog(this, *generation); });
    on(_actions->exportSvg, [this] { _files->exportSvg(); });
    on(_actions->exportPng, [this] { _files->exportPng(); });
    on(_actions->exportPdf, [this] { _files->exportPdf(); });
    on(_actions->exportCamSt, [this] { _files->exportCamSt(); });
    on(_actions->exportCamCsv, [this] { _files->exportCamCsv(); });
    on(_actions->exportActionCsv, [this] { _files->exportActionCsv(); });
    on(_actions->print, [this] { _files->print(); });
    on(_actions->importCsv, [this] { _files->importCsv(); });
    on(_actions->zoomOut, [this] { _controller.zoomBy(0.9); });
    on(_actions->zoomIn, [this] { _controller.zoomBy(1.1); });
    on(_actions->fitView, [this] { _controller.fitView(); });
    // The panels apply the given PanelFlags member to that side; the header pin and hide buttons
    // use the same route.
    on(_actions->toggleLeft, [this] { _panels->apply(Side::left, &PanelFlags::togglePressed); });
    on(_actions->toggleRight, [this] { _panels->apply(Side::right, &PanelFlags::togglePressed); });
}

AppShell::~AppShell() { followTheme(nullptr); }

void AppShell::_onChange() {
    // A disabled QAction's trigger() does nothing, so keys found by forKey obey these states too.
    _actions->undo->setEnabled(_controller.canUndo());
    _actions->redo->setEnabled(_controller.canRedo());
    _toolbar->refresh();
    _leftPanel->refresh();
    _rightPanel->refresh();
    _statusBar->refresh();
}

// ---- building blocks ---------------------------------------------------------------

IconButton *AppShell::_headerIcon(const QString &icon, const QString &tooltip, const std::function<void()> &onTap,
                                  bool active, QWidget *parent) {
    auto *button = new IconButton(icon, tooltip, parent, 15, {26, 26});
    button->setQuiet(true);
    button->setActive(active);
    // The button is the context, so the callback is dropped together with the button.
    connect(button, &QAbstractButton::clicked, button, onTap);
    return button;
}

QWidget *AppShell::_panelControls(Side side) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // A reference into _pins, so the button made next is stored for _refreshPin.
    IconButton *&pin = _pins[side == Side::left ? 0 : 1];
    // Made without icon or tooltip; _refreshPin sets both from the pinned flag.
    pin = _headerIcon({}, {}, [this, side] { _panels->apply(side, &PanelFlags::pinPressed); }, false, box);
    row->addWidget(pin);
    row->addWidget(_headerIcon(QStringLiteral("close"), QStringLiteral("隐藏侧栏"),
                               [this, side] { _panels->apply(side, &PanelFlags::hidePressed); }, false, box));
    _refreshPin(side);
    return box;
}

void AppShell::_refreshPin(Side side) {
    IconButton *pin = _pins[side == Side::left ? 0 : 1];
    const bool pinned = _panels->flags(side).pinned;
    pin->setIconName(pinned ? QStringLiteral("push_pin") : QStringLiteral("push_pin_outlined"));
    pin->setActive(pinned);
    pin->setToolTip(pinned ? QStringLiteral("取消钉住（改为悬浮）") : QStringLiteral("钉住侧栏"));
}

// ---- keyboard ----------------------------------------------------------------------

void AppShell::showEvent(QShowEvent *e) {
    // On first show the keyboard comes here, where the shortcuts are bound, unless
    // something inside the shell already has it.
    const QWidget *focus = window()->focusWidget();
    // Spontaneous show events come from the window system and are ignored. Focus is taken only
    // when it is neither here nor on a widget inside the shell.
    if (!e->spontaneous() && focus != this && !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void AppShell::keyPressEvent(QKeyEvent *e) {
    // A matching action is triggered and the event stays accepted. Other keys go to QWidget, which
    // ignores them so the parent can see them.
    if (QAction *action = _actions->forKey(e)) return action->trigger();
    QWidget::keyPressEvent(e);
}

// ---- painting ----------------------------------------------------------------------

void AppShell::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), color(tok().bg)); }

} // namespace tamsel
