#include "ui/toolbar.h"

#include "model/units.h"
#include "state/app_controller.h"
#include "ui/app_logo.h"
#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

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
    return _compact ? spaced(appFont(13, 700), 0.5) : spaced(appFont(14, 700), 1.0);
}

void TitleMark::setCompact(bool compact) {
    _compact = compact;
    setFixedSize(sizeHint());
    update();
}

QSize TitleMark::sizeHint() const {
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
        p.drawText(QPointF(0, height() / 2.0 + fm.capHeight() / 2), QStringLiteral("Tamsel"));
        return;
    }
    // Two lines set on their cap heights, so the pair sits centred whatever the font's leading.
    const QFont sub = appFont(10);
    const QFontMetricsF sm(sub);
    const double gap = 5;
    const double block = fm.capHeight() + gap + sm.capHeight() + sm.descent();
    const double top = (height() - block) / 2;
    p.drawText(QPointF(0, top + fm.capHeight()), QStringLiteral("Tamsel"));
    p.setFont(sub);
    p.setPen(color(t.faint));
    p.drawText(QPointF(0, top + fm.capHeight() + gap + sm.capHeight()), QStringLiteral("Kadenzo"));
}

// ---- Toolbar -----------------------------------------------------------------------

Toolbar::Toolbar(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    setFixedHeight(kHeight);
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
    const auto add = [h](QWidget *w, int gapBefore = 0) {
        if (gapBefore) h->addSpacing(gapBefore);
        h->addWidget(w, 0, Qt::AlignVCenter);
    };
    const auto iconButton = [&](const char *icon, const QString &tip, int gapBefore, auto onClick) {
        auto *b = new IconButton(QString::fromLatin1(icon), tip, row);
        connect(b, &QAbstractButton::clicked, this, onClick);
        add(b, gapBefore);
        return b;
    };

    // Left group.
    _logo = new AppLogo(32, row);
    add(_logo);
    _title = new TitleMark(row);
    add(_title, 10);
    iconButton("note_add", QStringLiteral("新建 Ctrl+N"), 20, &Toolbar::newProject);
    iconButton("folder_open", QStringLiteral("打开 Ctrl+O"), 2, &Toolbar::open);
    iconButton("save", QStringLiteral("保存 Ctrl+S"), 2, &Toolbar::save);
    _undo = iconButton("undo", QStringLiteral("撤销 Ctrl+Z"), 12, [this] { _controller.undo(); });
    _redo = iconButton("redo", QStringLiteral("重做 Ctrl+Y"), 2, [this] { _controller.redo(); });
    auto *ai = new TextButton(QStringLiteral("AI 生成"), row, QStringLiteral("auto_awesome"), 12, 700);
    ai->setFilled(true);
    connect(ai, &QAbstractButton::clicked, this, &Toolbar::aiGenerate);
    add(ai, 16);
    _view = new SegmentSwitch({QStringLiteral("条形节拍"), QStringLiteral("圆周节拍")}, row);
    connect(_view, &SegmentSwitch::picked, this,
            [this](int i) { _controller.setViewMode(i == 0 ? ViewMode::bar : ViewMode::circular); });
    add(_view, 16);

    h->addStretch(1);

    // Right group.
    _exportSvg = new TextButton(QStringLiteral("导出 SVG"), row);
    connect(_exportSvg, &QAbstractButton::clicked, this, &Toolbar::exportSvg);
    add(_exportSvg, 16);
    auto *png = new TextButton(QStringLiteral("导出 PNG"), row);
    connect(png, &QAbstractButton::clicked, this, &Toolbar::exportPng);
    add(png, 8);
    _moreExports = new QMenu(this);
    const std::pair<QString, MoreExport> more[] = {
        {QStringLiteral("导出 PDF"), MoreExport::pdf},
        {QStringLiteral("导出凸轮开关表（ST）"), MoreExport::camSt},
        {QStringLiteral("导出凸轮开关表（CSV）"), MoreExport::camCsv},
        {QStringLiteral("导出动作表（CSV）"), MoreExport::actionCsv},
    };
    for (const auto &[text, kind] : more)
        _moreExports->addAction(text, this, [this, kind = kind] { emit exportMore(kind); });
    _moreExportsButton = new IconButton(QStringLiteral("expand_more"), QStringLiteral("更多导出格式"), row, 18, {22, 34});
    connect(_moreExportsButton, &QAbstractButton::clicked, this, [this] {
        _moreExports->popup(_moreExportsButton->mapToGlobal(QPoint(0, _moreExportsButton->height())));
    });
    add(_moreExportsButton, 2);
    _zoom = new ZoomBox(row);
    connect(_zoom->minus(), &QAbstractButton::clicked, this, [this] { _controller.zoomBy(0.9); });
    connect(_zoom->plus(), &QAbstractButton::clicked, this, [this] { _controller.zoomBy(1.1); });
    add(_zoom, 16);
    iconButton("fit_screen", QStringLiteral("适应视图"), 6, [this] { _controller.fitView(); });
    _unit = new UnitBox(row);
    connect(_unit, &QComboBox::activated, this, [this](int i) {
        _controller.setUnits(_controller.project().units.copyWith({.timeUnit = TimeUnit(i)}));
    });
    add(_unit, 12);
    iconButton("view_sidebar", QStringLiteral("显示 / 隐藏左侧栏"), 16, &Toolbar::toggleLeft);
    iconButton("view_sidebar", QStringLiteral("显示 / 隐藏右侧栏"), 2, &Toolbar::toggleRight)->setMirrored(true);
    iconButton("help_outline", QStringLiteral("帮助 F1"), 2, &Toolbar::help);
    _theme = new ThemeSwitch(row);
    connect(_theme, &ThemeSwitch::toggled, this, [this] { _controller.toggleTheme(); });
    add(_theme, 12);

    _scroll->setWidget(row);
    // The scroll area paints its content with the window colour; the toolbar paints `chrome` itself.
    row->setAutoFillBackground(false);
    _setCompact(false);
    refresh();
}

void Toolbar::refresh() {
    const Project &p = _controller.project();
    _undo->setEnabled(_controller.canUndo());
    _redo->setEnabled(_controller.canRedo());
    _view->setCurrent(p.viewState.mode == ViewMode::circular ? 1 : 0);
    _zoom->setZoom(p.viewState.zoom);
    _unit->setCurrentIndex(int(p.units.timeUnit));
    _theme->setDark(_controller.brightness() == Brightness::dark);
}

void Toolbar::_setCompact(bool compact) {
    _compact = compact;
    _logo->setFixedSize(compact ? QSize(28, 28) : QSize(32, 32));
    _title->setCompact(compact);
    _view->setSegmentWidth(compact ? 96 : 140);
    _exportSvg->setFilled(!compact);
}

void Toolbar::resizeEvent(QResizeEvent *) {
    _setCompact(width() - 12 < kWideMinimum);
    _scroll->setGeometry(0, 0, width(), kHeight - 1);
}

void Toolbar::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.fillRect(rect(), color(t.chrome));
    p.fillRect(0, kHeight - 1, width(), 1, color(t.lineStrong));
}

} // namespace tamsel
