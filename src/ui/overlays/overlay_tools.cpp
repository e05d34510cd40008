/*
 * Builds tappable command tiles and arranges them in two containers: a horizontal card of five and
 * a vertical column of seven. Each command is a Tool value holding an icon, a label, an optional
 * token colour member and a callback that takes the clicked tile and the controller. tile() turns
 * a Tool into a ToolTile and connects its click to that callback. Both containers reuse the same
 * Tool constants, so a change to kEdit, kCopy, kDelete or kAlign shows in both. ToolTile reads its
 * colours from the current tokens on every paint.
 */
#include "ui/overlays/overlay_tools.h"

#include "state/app_controller.h"
#include "state/group_edits.h"
#include "ui/controls/look.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/overlays/overlay_cards.h"
#include "ui/panels/panel_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace tamsel {

namespace {

// One command as a tile shows and runs it; run gets the clicked tile and the controller.
struct Tool {
    QString icon;
    QString label;
    QRgb Tokens::*fill; // null for a neutral tile
    std::function<void(QWidget *, AppController &)> run;
    QString tip = {}; // empty: the label
};

// Does nothing when no action is selected; the clicked tile is passed on as the editor's widget.
void editSelected(QWidget *from, AppController &c) {
    if (const Action *a = c.selected()) openActionEditor(from, c, a->id);
}

void deleteSelected(QWidget *, AppController &c) {
    if (const Action *a = c.selected()) c.deleteAction(a->id);
}

// A tile of a layer command, its label the command's verb.
Tool layerTool(const QString &icon, const LayerCommand &command) {
    // The tile's text is the first two characters of the command's label, and the full label
    // becomes its tooltip. The delta is captured by value, so the callback does not depend on
    // `command` outliving the call.
    return {icon, command.label.left(2), nullptr,
            [delta = command.delta](QWidget *, AppController &c) {
                if (const Action *a = c.selected()) c.changeLayer(a->id, delta);
            },
            command.label};
}

// A function rather than a constant because the card and the column label it differently; the
// colour and the callback are the same in both.
const Tool addTool(const QString &label) {
    return {QStringLiteral("add"), label, &Tokens::ok, [](QWidget *, AppController &c) { c.addAction(0); }};
}
const Tool kEdit{QStringLiteral("edit"), QStringLiteral("编辑"), &Tokens::accent, editSelected};
const Tool kCopy{QStringLiteral("content_copy"), QStringLiteral("复制"), nullptr,
                 [](QWidget *, AppController &c) { c.duplicateSelected(); }};
const Tool kDelete{QStringLiteral("delete_outline"), QStringLiteral("删除"), nullptr, deleteSelected};
const Tool kAlign{QStringLiteral("align_horizontal_left"), QStringLiteral("对齐"), nullptr,
                  [](QWidget *, AppController &c) { c.alignPhase(); }};

// The lambda copies the Tool, so the callback outlives the temporary tools arrays in the
// constructors. The controller is captured by reference and must outlive the tile. The connection
// is tied to `parent` and ends when it is destroyed.
ToolTile *tile(const Tool &tool, QSize size, AppController &controller, QWidget *parent) {
    auto *t = new ToolTile(tool.icon, tool.label, tool.fill, size, parent);
    // Only a non-empty tip replaces the label that the ToolTile constructor already set as the
    // tooltip.
    if (!tool.tip.isEmpty()) t->setToolTip(tool.tip);
    QObject::connect(t, &QAbstractButton::clicked, parent, [t, tool, &controller] { tool.run(t, controller); });
    return t;
}

constexpr double kTileRadius = 10;

} // namespace

ToolTile::ToolTile(const QString &icon, const QString &label, QRgb Tokens::*fill, QSize size, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _fill(fill) {
    setText(label);
    setToolTip(label);
    setFixedSize(size);
    makeTappable(this);
}

void ToolTile::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel outline of neutral tiles lies on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = underMouse() || isDown();
    // Coloured tiles brighten under a translucent white layer, alpha 32 when hovered and 56 when
    // pressed. Neutral tiles instead take a faint tint of the text colour.
    if (_fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.*_fill));
        p.drawRoundedRect(r, kTileRadius, kTileRadius);
        if (hot) {
            p.setBrush(QColor(255, 255, 255, isDown() ? 56 : 32));
            p.drawRoundedRect(r, kTileRadius, kTileRadius);
        }
    } else {
        p.setPen(QPen(color(t.line), 1));
        p.setBrush(hot ? color(t.text, isDown() ? 0.10 : 0.06) : color(t.surface));
        p.drawRoundedRect(r, kTileRadius, kTileRadius);
    }
    const QRgb fg = _fill ? t.onColor : t.text;
    // The 46-pixel toolbar tiles fall below 50 and get the smaller icon and label; the 56-pixel
    // card tiles get the larger ones.
    const bool small = height() < 50;
    const int iconSize = small ? 18 : 22;
    const int labelHeight = small ? 13 : 15;
    // Centres icon, 2-pixel gap and label as one block: a 46-high tile gives (46 - 18 - 2 - 13) /
    // 2 = 6.5 from the top.
    const double top = (height() - iconSize - 2 - labelHeight) / 2.0;
    p.drawPixmap(QPointF((width() - iconSize) / 2.0, top),
                 iconPixmap(_icon, color(fg), iconSize, std::max<qreal>(2, devicePixelRatioF())));
    p.setFont(appFont(small ? 10 : 11, 600));
    p.setPen(color(fg));
    p.drawText(QRectF(0, top + iconSize + 2, width(), labelHeight), Qt::AlignCenter, text());
}

// ---- edit tools

EditTools::EditTools(AppController &controller, QWidget *parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardBodyTop, kCardPadding, kCardPadding);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Spacing is zero and a stretch goes only between tiles, so the five 66-wide tiles spread
    // evenly across the card, the first and last touching the margins.
    const Tool tools[] = {addTool(QStringLiteral("添加动作")), kEdit, kCopy, kDelete, kAlign};
    for (const Tool &tool : tools) {
        if (row->count()) row->addStretch();
        row->addWidget(tile(tool, {66, 56}, controller, this));
    }
    column->addLayout(row);
    // Fixed height: the heading area, one 56-pixel row and the bottom padding.
    setFixedHeight(kCardBodyTop + 56 + kCardPadding);
}

void EditTools::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintCard(p, rect(), tok());
    paintCardHeading(p, rect(), QStringLiteral("编辑工具"), tok().text);
}

// ---- floating toolbar

namespace {
constexpr int kToolbarPadding = 6;
constexpr int kToolbarTile = 46;
} // namespace

FloatingToolbar::FloatingToolbar(AppController &controller, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kToolbarPadding, kToolbarPadding, kToolbarPadding, kToolbarPadding);
    column->setSpacing(kToolbarPadding);
    // The first of the circular view's layer commands is shown with an up arrow, the second with a
    // down arrow.
    const auto [outward, inward] = layerCommands(ViewMode::circular);
    const Tool tools[] = {
        addTool(QStringLiteral("添加")),
        kEdit,
        kCopy,
        kDelete,
        layerTool(QStringLiteral("arrow_upward"), outward),
        layerTool(QStringLiteral("arrow_downward"), inward),
        kAlign,
    };
    for (const Tool &tool : tools) column->addWidget(tile(tool, {kToolbarTile, kToolbarTile}, controller, this));
    const int n = int(std::size(tools));
    // Size follows from the tile count and the layout's margins and spacing: seven tiles give 7 *
    // 46 + 8 * 6 = 370 high and 46 + 12 = 58 wide.
    setFixedSize(kToolbarTile + 2 * kToolbarPadding, n * kToolbarTile + (n + 1) * kToolbarPadding);
}

void FloatingToolbar::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, rect(), color(t.surface, 0.96), color(t.lineStrong), 1, 14);
}

} // namespace tamsel
