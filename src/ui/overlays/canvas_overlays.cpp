/*
 * Builds the cards that float over the canvas and keeps them placed. The constructor splits them
 * over two layers: this widget holds the cards that take input (the scrolling side column, the
 * bottom-left block with the statistics button and edit tools, and the floating toolbar), while
 * the sibling `_passive` beneath it holds the title and preview and lets all input through. Every
 * controller change, resize or inset change runs `_refresh`. It takes anchors from `placement()`,
 * then shows, sizes and moves each card, and finally masks this widget to the acting cards.
 */
#include "ui/overlays/canvas_overlays.h"

#include "layout/layout.h"
#include "state/app_controller.h"
#include "ui/controls/buttons.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/overlays/overlay_cards.h"
#include "ui/overlays/overlay_previews.h"
#include "ui/overlays/overlay_tools.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tamsel {

namespace {

constexpr int kColumnGap = 12;
constexpr int kBlockGap = 8;

// The side column: the wheel and a drag scroll it when its cards are taller than
// the room; a click does nothing.
class ColumnStrip : public QScrollArea {
public:
    // Both scroll bars are off, so the strip moves only through the wheel and the drag handled
    // below.
    explicit ColumnStrip(QWidget *parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus); // the shortcuts stay with the window
    }

protected:
    // The press is not passed to the base class; it records where the drag starts and the scroll
    // value at that moment.
    void mousePressEvent(QMouseEvent *e) override {
        _grabY = e->position().y();
        _grabValue = verticalScrollBar()->value();
    }
    // The content follows the pointer: grabbed at y 100 with value 40, moving to y 70 sets 40 −
    // (70 − 100) = 70.
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton)
            verticalScrollBar()->setValue(_grabValue - int(e->position().y() - _grabY));
    }

private:
    double _grabY = 0;
    int _grabValue = 0;
};

} // namespace

CanvasOverlays::CanvasOverlays(AppController &controller, QWidget *region)
    : QWidget(region), _controller(controller), _brightness(controller.brightness()), _passive(new QWidget(region)) {
    _passive->setAttribute(Qt::WA_TransparentForMouseEvents);
    _passive->stackUnder(this);
    _title = new OverlayTitle(controller, _passive);
    _preview = new PreviewCard(controller, _passive);

    _column = new ColumnStrip(this);
    auto *cards = new QWidget;
    cards->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the strip, which scrolls
    auto *stack = new QVBoxLayout(cards);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kColumnGap);
    // A fixed size constraint makes the cards widget take its layout's size, so `adjustSize` in
    // `_refresh` gives the full height of the stacked cards.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(_legend = new CircularLegend(controller, cards));
    stack->addWidget(_selected = new SelectedCard(controller, cards));
    stack->addWidget(_depTypes = new DepTypeLegend(controller, cards));
    _column->setWidget(cards);

    _bottomLeft = new QWidget(this);
    auto *block = new QVBoxLayout(_bottomLeft);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(kBlockGap);
    // The block's height follows its content; `_refresh` subtracts that height to set the block's
    // bottom on its anchor.
    block->setSizeConstraint(QLayout::SetFixedSize);
    _stats = new TextButton(QStringLiteral("节拍统计"), _bottomLeft, QStringLiteral("insights"));
    connect(_stats, &QAbstractButton::clicked, this, [this] { openCycleStatsDialog(this, _controller); });
    block->addWidget(_stats, 0, Qt::AlignLeft);
    block->addWidget(_editTools = new EditTools(controller, _bottomLeft));

    _toolbar = new FloatingToolbar(controller, this);

    connect(&_controller, &AppController::changed, this, &CanvasOverlays::_refresh);
    // The first call places the cards before any controller change arrives.
    _refresh();
}

// Being a sibling, `_passive` is not deleted with this widget; as a QPointer it reads null if the
// region has already destroyed it.
CanvasOverlays::~CanvasOverlays() { delete _passive; }

void CanvasOverlays::setInsets(double left, double right) {
    // Unchanged insets skip a full refresh.
    if (left == _left && right == _right) return;
    _left = left;
    _right = right;
    _refresh();
}

OverlayPlacement CanvasOverlays::placement() const {
    const Project &project = _controller.project();
    // Outside the circular view no dial marks are passed, so only the size and the insets decide.
    if (project.viewState.mode != ViewMode::circular) return overlayPlacement(size(), _left, _right, false);
    // The start label in the font the view draws it in.
    const QSizeF label = QFontMetricsF(appFont(11, 600)).size(Qt::TextSingleLine, QStringLiteral("0° · 12 点钟"));
    // The circular view lays out at the current size, so the title, column and preview step around
    // the dial's marks as drawn.
    return overlayPlacement(size(), _left, _right, true,
                            dialMarks(CircularLayout(project, size()), project.viewState, label));
}

void CanvasOverlays::resizeEvent(QResizeEvent *) { _refresh(); }

void CanvasOverlays::_refresh() {
    const OverlayPlacement at = placement();
    // The passive layer spans this layer's rectangle, so anchors computed here hold for the title
    // and preview too.
    _passive->setGeometry(rect());

    _title->setGeometry(at.title.toRect());
    _title->update();

    _column->setVisible(bool(at.sideColumn));
    if (at.sideColumn) {
        // The cards are refreshed before `adjustSize`, so the stack measures their new heights.
        for (OverlaySideCard *card : std::initializer_list<OverlaySideCard *>{_legend, _selected, _depTypes})
            card->refresh();
        _column->widget()->adjustSize();
        // As tall as its cards, up to the room it has: below them the canvas takes the input.
        const QRect strip = at.sideColumn->toRect();
        // Cards 500 high in 700 of room give a 500-high strip; cards 900 high give 700, and the
        // rest scrolls.
        _column->setGeometry(strip.x(), strip.y(), strip.width(),
                             std::min(_column->widget()->height(), strip.height()));
    }

    _bottomLeft->setVisible(at.editTools);
    if (at.editTools) {
        _stats->setVisible(at.statsButton);
        _bottomLeft->adjustSize();
        _bottomLeft->move(int(at.bottomLeft.x()), int(at.bottomLeft.y()) - _bottomLeft->height());
    }

    // `&&` skips the preview's refresh when placement hides it; otherwise it gets the height
    // between its top and bottom and its result decides whether it shows.
    _preview->setVisible(at.preview && _preview->refresh(int(at.previewBottomRight.y() - at.previewTop)));
    if (!_preview->isHidden()) {
        _preview->move(int(at.previewBottomRight.x()) - _preview->width(),
                       int(at.previewBottomRight.y()) - _preview->height());
    }

    _toolbar->setVisible(bool(at.toolbarTopRight));
    if (at.toolbarTopRight)
        _toolbar->move(int(at.toolbarTopRight->x()) - _toolbar->width(), int(at.toolbarTopRight->y()));
    // The tools show nothing of the document; they change only with the theme.
    if (_controller.brightness() != _brightness) {
        _brightness = _controller.brightness();
        _bottomLeft->update();
        _toolbar->update();
    }

    // Input is taken only where an acting card is; everywhere else it falls through.
    QRegion acting;
    for (QWidget *w : std::initializer_list<QWidget *>{_column, _bottomLeft, _toolbar})
        if (!w->isHidden()) acting += w->geometry();
    // With no acting card the layer is made transparent, because an empty mask would clear masking
    // and take input everywhere.
    setAttribute(Qt::WA_TransparentForMouseEvents, acting.isEmpty());
    // The mask is set only when the region differs from the current one.
    if (!acting.isEmpty() && acting != mask()) setMask(acting);
}

} // namespace tamsel
