/*
 * Lays out the top row in a strip that scrolls sideways and keeps it in step with the controller.
 * Buttons reach the shared actions through bind(), which also mirrors each action's enabled state.
 * The view switch and the unit box write to the controller directly, and refresh() writes the
 * controller's state back into them. resizeEvent() picks the compact or wide form from the width
 * and places the scroll area by hand, leaving the bottom pixel for the line that paintEvent()
 * draws.
 */
#include "ui/toolbar.h"

#include "model/units.h"
#include "state/app_controller.h"
#include "ui/actions.h"
#include "ui/app_logo.h"
#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace tamsel {

// ---- TitleMark ---------------------------------------------------------------------

TitleMark::TitleMark(QWidget *parent) : QWidget(parent) { setFixedSize(sizeHint()); }

QFont TitleMark::_titleFont() const {
    // The compact name is smaller and passed to spaced with 0.5 instead of 1.0, so its width
    // depends on the form.
    return _compact ? spaced(appFont(13, 700), 0.5) : spaced(appFont(14, 700), 1.0);
}

void TitleMark::setCompact(bool compact) {
    _compact = compact;
    // The fixed size is recomputed because the font, and with it the width, changes with the form.
    setFixedSize(sizeHint());
    update();
}

QSize TitleMark::sizeHint() const {
    // The width is the name's advance in the current font plus 4 px; the height is the shared item
    // height.
    return {QFontMetrics(_titleFont()).horizontalAdvance(QStringLiteral("Tamsel")) + 4, kItemHeight};
}

void TitleMark::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(_titleFont());
    p.setPen(color(t.text));
    const QFontMetricsF fm(_titleFont());
    if (_compact) {
        // A baseline at the middle plus half the cap height centres the capitals vertically,
        // whatever the font's ascent.
        p.drawText(QPointF(0, height() / 2.0 + fm.capHeight() / 2), QStringLiteral("Tamsel"));
        return;
    }
    // Two lines set on their cap heights, so the pair sits centred whatever the font's leading.
    const QFont sub = appFont(10);
    const QFontMetricsF sm(sub);
    const double gap = 5;
    // The block runs from the top of the name's capitals to the bottom of the second line's
    // descenders. For example, with a height of 40, cap heights of 10 and 7 and a descent of 3,
    // block = 25 and top = 7.5, so the baselines fall at 17.5 and 29.5.
    const double block = fm.capHeight() + gap + sm.capHeight() + sm.descent();
    const double top = (height() - block) / 2;
    p.drawText(QPointF(0, top + fm.capHeight()), QStringLiteral("Tamsel"));
    p.setFont(sub);
    p.setPen(color(t.faint));
    p.drawText(QPointF(0, top + fm.capHeight() + gap + sm.capHeight()), QStringLiteral("Kadenzo"));
}

// ---- Toolbar -----------------------------------------------------------------------

namespace {

// The button triggers the action and is enabled while the action is.
void bind(QAbstractButton *button, QAction *action) {
    // Clicks only trigger the action; whatever the action does happens in its own handler.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    const auto follow = [button, action] { button->setEnabled(action->isEnabled()); };
    // With the button as the context, the connection ends when the button is destroyed. Calling
    // follow() once at the start puts the button in the action's current state.
    QObject::connect(action, &QAction::changed, button, follow);
    follow();
}

} // namespace

Toolbar::Toolbar(AppController &controller, const Actions &actions, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    setFixedHeight(kHeight);
    // The scroll area is not in a layout; resizeEvent() gives it its geometry.
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->viewport()->setAutoFillBackground(false);
    // A slim bar, so the row keeps its height when it has to scroll.
    _scroll->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 5px; }"));

    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 0, 6, 0);
    h->setSpacing(0);
    // The layout's spacing is 0, so every gap between items is the explicit spacing passed here.
    const auto add = [h](QWidget *w, int gapBefore = 0) {
        if (gapBefore) h->addSpacing(gapBefore);
        h->addWidget(w, 0, Qt::AlignVCenter);
    };
    const auto iconButton = [&](const char *icon, QAction *action, int gapBefore) {
        auto *b = new IconButton(QString::fromLatin1(icon), action->toolTip(), row);
        bind(b, action);
        add(b, gapBefore);
        return b;
    };

    // Left group.
    _logo = new AppLogo(32, row);
    add(_logo);
    _title = new TitleMark(row);
    add(_title, 10);
    iconButton("note_add", actions.newProject, 20);
    iconButton("folder_open", actions.open, 2);
    iconButton("save", actions.save, 2);
    iconButton("save_as", actions.saveAs, 2);
    iconButton("undo", actions.undo, 12);
    iconButton("redo", actions.redo, 2);
    // The AI command is the only filled button in the row.
    auto *ai = new TextButton(actions.aiGenerate->text(), row, QStringLiteral("auto_awesome"), 12, 700);
    ai->setFilled(true);
    bind(ai, actions.aiGenerate);
    add(ai, 16);
    _view = new SegmentSwitch({QStringLiteral("条形节拍"), QStringLiteral("圆周节拍")}, row);
    // Index 0 means bar and 1 means circular; refresh() maps the mode back the same way.
    connect(_view, &SegmentSwitch::picked, this,
            [this](int i) { _controller.setViewMode(i == 0 ? ViewMode::bar : ViewMode::circular); });
    add(_view, 16);

    // The stretch pushes the right group to the far end whenever the row is wider than its
    // content.
    h->addStretch(1);

    // Right group.
    _exportSvg = new TextButton(actions.exportSvg->text(), row);
    bind(_exportSvg, actions.exportSvg);
    add(_exportSvg, 16);
    auto *png = new TextButton(actions.exportPng->text(), row);
    bind(png, actions.exportPng);
    add(png, 8);
    _moreExports = new QMenu(this);
    _moreExports->addActions({actions.exportPdf, actions.exportCamSt, actions.exportCamCsv, actions.exportActionCsv});
    _moreExports->addSeparator();
    _moreExports->addAction(actions.print);
    _moreExports->addSeparator();
    _moreExports->addAction(actions.importCsv);
    _moreExportsButton = new IconButton(QStringLiteral("expand_more"), QStringLiteral("更多导出格式"), row, 18, {22, 34});
    // Opens the menu just below the button, at its left edge.
    connect(_moreExportsButton, &QAbstractButton::clicked, this, [this] {
        _moreExports->popup(_moreExportsButton->mapToGlobal(QPoint(0, _moreExportsButton->height())));
    });
    add(_moreExportsButton, 2);
    _zoom = new ZoomBox(row);
    bind(_zoom->minus(), actions.zoomOut);
    bind(_zoom->plus(), actions.zoomIn);
    add(_zoom, 16);
    iconButton("fit_screen", actions.fitView, 6);
    _unit = new UnitBox(row);
    // activated fires only for picks by the user, so the setCurrentIndex() in refresh() does not
    // call back. The row index is taken as the TimeUnit, so the list order must follow the enum's
    // order; copyWith changes only the time unit.
    connect(_unit, &QComboBox::activated, this, [this](int i) {
        _controller.setUnits(_controller.project().units.copyWith({.timeUnit = TimeUnit(i)}));
    });
    add(_unit, 12);
    iconButton("view_sidebar", actions.toggleLeft, 16);
    // The same icon, mirrored, stands for the right-hand panel.
    iconButton("view_sidebar", actions.toggleRight, 2)->setMirrored(true);
    iconButton("help_outline", actions.help, 2);
    _theme = new ThemeSwitch(row);
    connect(_theme, &ThemeSwitch::toggled, actions.toggleTheme, &QAction::trigger);
    add(_theme, 12);

    _scroll->setWidget(row);
    // The scroll area paints its content with the window colour; the toolbar paints `chrome` itself.
    row->setAutoFillBackground(false);
    // Puts every item in its wide form before the first resize, then loads the controller's state.
    _setCompact(false);
    refresh();
}

void Toolbar::refresh() {
    const Project &p = _controller.project();
    // Circular selects the second segment; any other mode selects the first.
    _view->setCurrent(p.viewState.mode == ViewMode::circular ? 1 : 0);
    _zoom->setZoom(p.viewState.zoom);
    _unit->setCurrentIndex(int(p.units.timeUnit));
    _theme->setDark(_controller.brightness() == Brightness::dark);
}

void Toolbar::_setCompact(bool compact) {
    _compact = compact;
    // The logo shrinks from 32 to 28 px in the compact form.
    _logo->setFixedSize(compact ? QSize(28, 28) : QSize(32, 32));
    _title->setCompact(compact);
    _view->setSegmentWidth(compact ? 96 : 140);
    _exportSvg->setFilled(!compact);
}

void Toolbar::resizeEvent(QResizeEvent *) {
    // The test subtracts the two 6-px end margins. A width of 1771 gives 1759, which is compact;
    // 1772 gives 1760, which is wide.
    _setCompact(width() - 12 < kWideMinimum);
    // kHeight - 1 = 53 px tall, so the content never covers the bottom line.
    _scroll->setGeometry(0, 0, width(), kHeight - 1);
}

void Toolbar::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.fillRect(rect(), color(t.chrome));
    // The bottom line sits in the last pixel row, y = 53.
    p.fillRect(0, kHeight - 1, width(), 1, color(t.lineStrong));
}

} // namespace tamsel
