#include "ui/toolbar.h"

#include "model/units.h"
#include "state/app_controller.h"
#include "ui/app_logo.h"
#include "ui/icons.h"
#include "ui/panels/panel_parts.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <cmath>

namespace tamsel {

namespace {

constexpr int kItemHeight = 34;
constexpr double kRadius = 9;

// The light wash over a control under the pointer, stronger while pressed.
void paintHover(QPainter &p, const QRectF &r, bool down, double radius = kRadius) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(tok().text, down ? 0.10 : 0.06));
    p.drawRoundedRect(r, radius, radius);
}

QFont spaced(QFont font, double spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

void makeTappable(QWidget *w) {
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_Hover);
    w->setCursor(Qt::PointingHandCursor);
}

// ---- IconButton --------------------------------------------------------------------

IconButton::IconButton(const QString &icon, const QString &tooltip, QWidget *parent, int iconSize, QSize box)
    : QAbstractButton(parent), _icon(icon), _iconSize(iconSize), _box(box) {
    setToolTip(tooltip);
    setFixedSize(box);
    makeTappable(this);
}

void IconButton::setIconName(const QString &icon) {
    _icon = icon;
    update();
}

void IconButton::setActive(bool active) {
    _active = active;
    update();
}

void IconButton::setQuiet(bool quiet) {
    _quiet = quiet;
    update();
}

void IconButton::setMirrored(bool mirrored) {
    _mirrored = mirrored;
    update();
}

void IconButton::changeEvent(QEvent *e) {
    if (e->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(e);
}

void IconButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown())) paintHover(p, rect(), isDown(), std::min(8, height() / 3));
    const QRgb c = !isEnabled() ? t.faint : _active ? t.accent : _quiet ? t.faint : t.text;
    if (_mirrored) {
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    drawIcon(p, _icon, c, _iconSize, QRectF(rect()).center(), devicePixelRatioF());
}

// ---- TextButton --------------------------------------------------------------------

TextButton::TextButton(const QString &text, QWidget *parent, const QString &icon, int fontPx, int weight)
    : QAbstractButton(parent), _icon(icon) {
    setText(text);
    setFont(appFont(fontPx, weight));
    makeTappable(this);
    setFixedSize(sizeHint());
}

void TextButton::setFilled(bool filled) {
    _filled = filled;
    update();
}

QSize TextButton::sizeHint() const {
    const int iconPart = _icon.isEmpty() ? 0 : 16 + 6;
    return {QFontMetrics(font()).horizontalAdvance(text()) + iconPart + 2 * 16, kItemHeight};
}

void TextButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = underMouse() || isDown();
    if (_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.accent2));
        p.drawRoundedRect(r, kRadius, kRadius);
        if (hot) {
            p.setBrush(QColor(255, 255, 255, isDown() ? 46 : 26));
            p.drawRoundedRect(r, kRadius, kRadius);
        }
    } else {
        if (hot) paintHover(p, r, isDown());
        p.setPen(QPen(color(t.lineStrong), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, kRadius, kRadius);
    }
    const QRgb fg = _filled ? 0xFFFFFFFF : t.text;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconPart = _icon.isEmpty() ? 0 : 16 + 6;
    double x = (width() - textWidth - iconPart) / 2.0;
    if (!_icon.isEmpty()) {
        drawIcon(p, _icon, fg, 16, QPointF(x + 8, height() / 2.0), devicePixelRatioF());
        x += iconPart;
    }
    p.setPen(color(fg));
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- SegmentSwitch -----------------------------------------------------------------

SegmentSwitch::SegmentSwitch(const QStringList &labels, QWidget *parent) : QWidget(parent), _labels(labels) {
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSegmentWidth(140);
}

void SegmentSwitch::setCurrent(int index) {
    if (index == _current) return;
    _current = index;
    update();
}

void SegmentSwitch::setSegmentWidth(int width) { setFixedSize(width * int(_labels.size()), kItemHeight); }

QRect SegmentSwitch::segmentRect(int index) const {
    const int w = width() / int(_labels.size());
    return {index * w, 0, w, height()};
}

int SegmentSwitch::_at(QPoint p) const {
    for (int i = 0; i < _labels.size(); ++i)
        if (segmentRect(i).contains(p)) return i;
    return -1;
}

void SegmentSwitch::mouseReleaseEvent(QMouseEvent *e) {
    const int i = e->button() == Qt::LeftButton ? _at(e->position().toPoint()) : -1;
    if (i >= 0) emit picked(i);
}

void SegmentSwitch::mouseMoveEvent(QMouseEvent *e) {
    const int i = _at(e->position().toPoint());
    if (i == _hovered) return;
    _hovered = i;
    update();
}

namespace {
// The thin rounded frame around a group of toolbar controls.
void paintFrame(QPainter &p, const QRect &rect, const Tokens &t) {
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, rect, Qt::NoBrush, color(t.line), 1, kRadius);
}
} // namespace

void SegmentSwitch::leaveEvent(QEvent *) {
    _hovered = -1;
    update();
}

void SegmentSwitch::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    for (int i = 0; i < _labels.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool on = i == _current;
        if (on) {
            paintCard(p, r, color(t.accent, 0.16), color(t.accent), 1.4, kRadius);
        } else if (i == _hovered) {
            paintHover(p, r.adjusted(2, 2, -2, -2), false, kRadius - 2);
        }
        p.setFont(appFont(12, on ? 600 : 400));
        p.setPen(color(on ? t.accent : t.muted));
        p.drawText(r, Qt::AlignCenter, _labels[i]);
    }
}

// ---- ZoomBox -----------------------------------------------------------------------

namespace {
constexpr int kZoomSlot = 52;
}

ZoomBox::ZoomBox(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    _minus = new IconButton(QStringLiteral("remove"), {}, this, 16, {30, 30});
    _plus = new IconButton(QStringLiteral("add"), {}, this, 16, {30, 30});
    row->addWidget(_minus);
    row->addSpacing(kZoomSlot);
    row->addWidget(_plus);
    setFixedSize(2 + 30 + kZoomSlot + 30 + 2, kItemHeight);
}

void ZoomBox::setZoom(double zoom) {
    // Halves round away from zero, as std::lround does.
    const QString text = QString::number(std::lround(zoom * 100)) + u'%';
    if (text == _text) return;
    _text = text;
    update();
}

void ZoomBox::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    p.setFont(appFont(12, 600));
    p.setPen(color(t.text));
    p.drawText(QRect(_minus->geometry().right() + 1, 0, kZoomSlot, height()), Qt::AlignCenter, _text);
}

// ---- UnitBox -----------------------------------------------------------------------

UnitBox::UnitBox(QWidget *parent) : QComboBox(parent) {
    for (TimeUnit u : {TimeUnit::ms, TimeUnit::s, TimeUnit::min}) addItem(unitSuffix(u));
    // The default delegate draws menu items in the style's own colours; this one follows the style sheet.
    setItemDelegate(new QStyledItemDelegate(this));
    makeTappable(this);
    setFont(appFont(12, 600));
    setFixedSize(72, kItemHeight);
}

void UnitBox::showPopup() {
    // The list is styled from the tokens in force when it opens.
    const Tokens &t = tok();
    view()->parentWidget()->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: 1px solid %2; }"
                       "QListView { background: %1; color: %3; border: none; outline: 0; padding: 3px; }"
                       "QListView::item { min-height: 28px; padding: 0 11px; border-radius: 6px; }"
                       "QListView::item:hover { background: %4; }"
                       "QListView::item:selected { background: %5; color: %6; }")
            .arg(argbColor(t.surface), argbColor(t.lineStrong), argbColor(t.text), argbColor(t.text, 0.06),
                 argbColor(t.accent, 0.16), argbColor(t.accent)));
    QComboBox::showPopup();
}

void UnitBox::wheelEvent(QWheelEvent *e) {
    // The wheel scrolls the toolbar; only a deliberate choice changes the unit.
    e->ignore();
}

void UnitBox::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setPen(QPen(color(t.accent), 1.2));
    p.setBrush(underMouse() ? color(t.accent, 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(r, kRadius, kRadius);
    p.setPen(color(t.accent));
    p.drawText(rect().adjusted(14, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    drawIcon(p, QStringLiteral("expand_more"), t.accent, 18, QPointF(width() - 18, height() / 2.0),
             devicePixelRatioF());
}

// ---- ThemeSwitch -------------------------------------------------------------------

namespace {
constexpr QSize kHalf{32, 26};
constexpr int kSwitchPad = 3;
} // namespace

ThemeSwitch::ThemeSwitch(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(2 * kHalf.width() + 2 * kSwitchPad + 2, kHalf.height() + 2 * kSwitchPad);
}

void ThemeSwitch::setDark(bool dark) {
    if (dark == _dark) return;
    _dark = dark;
    update();
}

QRect ThemeSwitch::halfRect(bool moon) const {
    return {kSwitchPad + (moon ? kHalf.width() + 2 : 0), kSwitchPad, kHalf.width(), kHalf.height()};
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent *e) {
    // Only the half that is not in force switches; the highlighted one is inert.
    if (e->button() == Qt::LeftButton && halfRect(!_dark).contains(e->position().toPoint())) emit toggled();
}

void ThemeSwitch::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    for (bool moon : {false, true}) {
        const QRectF r = halfRect(moon);
        const bool on = moon == _dark;
        if (on) {
            paintCard(p, r, color(t.accent, 0.18), color(t.accent), 1.2, 7);
        }
        drawIcon(p, moon ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"), on ? t.accent : t.faint, 16,
                 r.center(), devicePixelRatioF());
    }
}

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
