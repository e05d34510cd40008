#include "ui/app_shell.h"

#include "export/cam_table.h"
#include "export/csv.h"
#include "export/pdf.h"
#include "export/export_path.h"
#include "export/svg_writer.h"
#include "persistence/error_text.h"
#include "persistence/read_project.h"
#include "persistence/safe_write.h"
#include "state/app_controller.h"
#include "ui/ai_generation.h"
#include "ui/canvas_view.h"
#include "ui/dialogs/message.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/file_browser.h"
#include "ui/overlays/canvas_overlays.h"
#include "ui/panels/left_panel.h"
#include "ui/panels/right_panel.h"
#include "ui/panels/status_bar.h"
#include "ui/theme.h"
#include "ui/toolbar.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// canvasBg under the canvas and its overlay layer, each of which fills the region.
class CanvasRegion : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color(tok().canvasBg)); }
    void resizeEvent(QResizeEvent *) override {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    }
};

} // namespace

AppShell::AppShell(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    followTheme(&_controller);
    // Clicks on parts that take no focus bring the keyboard back here, where the shortcuts live.
    setFocusPolicy(Qt::ClickFocus);

    _toolbar = new Toolbar(_controller, this);
    _canvasRegion = new CanvasRegion(this);
    _canvas = new CanvasView(_controller, _canvasRegion);
    _panels = new SidePanels(_canvasRegion, this);
    // The cards keep clear of a panel's rail over the canvas.
    auto *overlays = new CanvasOverlays(_controller, _canvasRegion);
    connect(_panels, &SidePanels::rearranged, overlays, [this, overlays] {
        const auto inset = [this](Side side) { return _panels->flags(side).rail() ? double(PanelRail::kWidth) : 0.0; };
        overlays->setInsets(inset(Side::left), inset(Side::right));
    });
    _statusBar = new StatusBar(_controller, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_toolbar);
    column->addWidget(_panels, 1);
    column->addWidget(_statusBar);

    const QString captions[] = {QStringLiteral("时序创建和编辑"), QStringLiteral("属性 · 选中动作")};
    for (Side side : {Side::left, Side::right})
        _panels->panel(side)->setHeader(new SectionLabel(captions[side == Side::left ? 0 : 1]), _panelControls(side));
    _leftPanel = new LeftPanel(_controller);
    _rightPanel = new RightPanel(_controller);
    _panels->panel(Side::left)->setBody(_leftPanel);
    _panels->panel(Side::right)->setBody(_rightPanel);
    connect(_panels, &SidePanels::rearranged, this, &AppShell::_refreshPin);

    connect(_toolbar, &Toolbar::newProject, this, &AppShell::_newProject);
    connect(_toolbar, &Toolbar::open, this, &AppShell::_open);
    connect(_toolbar, &Toolbar::save, this, &AppShell::_save);
    connect(_toolbar, &Toolbar::exportSvg, this, &AppShell::_exportSvg);
    connect(_toolbar, &Toolbar::exportPng, this, &AppShell::_exportPng);
    connect(_toolbar, &Toolbar::exportMore, this, &AppShell::_exportMore);
    // The request belongs to the window, so it outlives the dialog that starts it.
    auto *generation = new AiGeneration(_controller, this);
    connect(_toolbar, &Toolbar::aiGenerate, this, [this, generation] { openAiGenerateDialog(this, *generation); });
    connect(_toolbar, &Toolbar::help, this, [this] { openHelpDialog(this); });
    connect(_toolbar, &Toolbar::toggleLeft, this, [this] { _panels->apply(Side::left, &PanelFlags::togglePressed); });
    connect(_toolbar, &Toolbar::toggleRight, this,
            [this] { _panels->apply(Side::right, &PanelFlags::togglePressed); });

    connect(&_controller, &AppController::changed, this, &AppShell::_onChange);
}

AppShell::~AppShell() { followTheme(nullptr); }

void AppShell::_onChange() {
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
    connect(button, &QAbstractButton::clicked, button, onTap);
    return button;
}

QWidget *AppShell::_panelControls(Side side) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    IconButton *&pin = _pins[side == Side::left ? 0 : 1];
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
    if (!e->spontaneous() && focus != this && !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void AppShell::keyPressEvent(QKeyEvent *e) {
    // Bindings match their modifiers exactly: Ctrl+Shift+Z is not Ctrl+Z, Ctrl+F3 is not F3.
    const auto modifiers =
        e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(modifiers, Qt::Key(e->key()));
    const std::pair<QKeyCombination, std::function<void()>> bindings[] = {
        {Qt::CTRL | Qt::Key_Z, [this] { _controller.undo(); }},
        {Qt::CTRL | Qt::Key_Y, [this] { _controller.redo(); }},
        {Qt::CTRL | Qt::Key_S, [this] { _save(); }},
        {Qt::CTRL | Qt::Key_O, [this] { _open(); }},
        {Qt::CTRL | Qt::Key_N, [this] { _newProject(); }},
        {QKeyCombination(Qt::Key_Delete),
         [this] {
             if (const Action *a = _controller.selected()) _controller.deleteAction(a->id);
         }},
        {QKeyCombination(Qt::Key_F1), [this] { openHelpDialog(this); }},
        {QKeyCombination(Qt::Key_F2), [this] { openSettingsDialog(this, _controller); }},
        {QKeyCombination(Qt::Key_F3), [this] { _controller.toggleTheme(); }},
    };
    for (const auto &[keys, run] : bindings) {
        if (keys != pressed) continue;
        run();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- file commands -----------------------------------------------------------------
// Each modal step runs a nested event loop, during which the window may close or the
// shell go away; afterwards nothing is shown or reported unless it is still on screen.

bool AppShell::confirmDiscard() {
    if (!_controller.dirty()) return true;
    return confirmDiscardChanges(this);
}

void AppShell::_newProject() {
    QPointer<AppShell> alive(this);
    if (!confirmDiscard() || !alive) return;
    _controller.newProject();
}

void AppShell::_open() {
    QPointer<AppShell> alive(this);
    if (!confirmDiscard() || !alive) return;
    const auto path = pickFile(this, _controller.path(), false);
    if (!alive || !path) return;
    _openFile(*path);
}

void AppShell::_openFile(const QString &path) {
    Project project;
    try {
        project = readProject(path);
    } catch (const std::exception &e) {
        if (isVisible()) showMessage(this, QStringLiteral("打开失败"), errorMessage(e, false));
        return;
    }
    _controller.loadProject(project, false, path);
}

void AppShell::_save() {
    if (!_controller.path()) return _saveAs();
    // Saving to the current file reports a failure the way Save As does; the path
    // and the unsaved-changes flag stay as they were.
    try {
        _controller.save();
    } catch (const std::exception &e) {
        if (isVisible()) showMessage(this, QStringLiteral("保存失败"), errorMessage(e, true));
    }
}

void AppShell::_saveAs() {
    QPointer<AppShell> alive(this);
    const auto path = pickFile(this, _controller.path(), true);
    if (!alive || !path) return;
    bool backedUp = false;
    try {
        backedUp = _controller.saveAs(*path);
    } catch (const std::exception &e) {
        if (isVisible()) showMessage(this, QStringLiteral("保存失败"), errorMessage(e, true));
        return;
    }
    if (isVisible() && backedUp)
        _controller.setStatus(QStringLiteral("已保存 ") + AppController::_baseName(*path) +
                              QStringLiteral("（含 .bak 备份）"));
}

// ---- export commands ---------------------------------------------------------------

void AppShell::_exportSvg() {
    _export(QStringLiteral(".svg"), {QStringLiteral(".json")}, [this] {
        const Project &p = _controller.project();
        return SvgWriter(p, Tokens::of(_controller.brightness()), p.viewState.mode).build().toUtf8();
    });
}

void AppShell::_exportPng() {
    _export(QStringLiteral(".png"), {QStringLiteral(".json"), QStringLiteral(".svg")}, [this] {
        // Twice the logical size, painted exactly as the region shows now; rails and
        // floating panels are not inside it.
        QImage image(_canvasRegion->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            _canvasRegion->render(&painter);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) throw StorageError(writer.errorString());
        return png;
    });
}

void AppShell::_exportMore(MoreExport kind) {
    const QStringList json{QStringLiteral(".json")};
    switch (kind) {
    case MoreExport::pdf:
        return _export(QStringLiteral(".pdf"), json, [this] {
            return chartPdf({.project = _controller.project(),
                             .tokens = Tokens::of(_controller.brightness()),
                             .criticalIds = _controller.criticalIds(),
                             .criticalEdges = _controller.criticalEdges()});
        });
    case MoreExport::camSt:
        return _export(QStringLiteral(".st"), json, [this] { return camTableSt(_controller.project()); });
    case MoreExport::camCsv:
        return _export(QStringLiteral(".cam.csv"), json, [this] { return camTableCsv(_controller.project()); });
    case MoreExport::actionCsv:
        return _export(QStringLiteral(".csv"), json, [this] { return actionTableCsv(_controller.project()); });
    }
}

void AppShell::_export(const QString &extension, const QStringList &replacedEndings,
                       const std::function<QByteArray()> &bytes) {
    QPointer<AppShell> alive(this);
    const auto chosen = pickFile(this, _controller.path(), true);
    if (!alive || !chosen) return;
    const QString path = exportPath(*chosen, replacedEndings, extension);
    try {
        writeFileAtomic(path, bytes());
    } catch (const std::exception &e) {
        if (isVisible()) showMessage(this, QStringLiteral("导出失败"), errorMessage(e, true));
        return;
    }
    if (isVisible()) _controller.setStatus(QStringLiteral("已导出 ") + path);
}

// ---- painting ----------------------------------------------------------------------

void AppShell::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), color(tok().bg)); }

} // namespace tamsel
