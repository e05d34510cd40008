/*
 * Builds a fixed-width statistics dialog from the rows that cycleStats returns for the
 * controller's project and critical order. Each row pairs a caption on the left with a
 * right-aligned value, and one-pixel dividers separate the rows. The rows are computed once in the
 * constructor, so the dialog does not follow later changes to the project. openCycleStatsDialog
 * shows the dialog modally and discards it when it closes.
 */
#include "ui/dialogs/cycle_stats_dialog.h"

#include "state/app_controller.h"
#include "state/cycle_stats.h"
#include "ui/controls/buttons.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// A one-line label that ends in "…" when it is too narrow for its text.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Reporting zero width lets the row's layout shrink the value below its text width, which is
    // what gives the elision in paintEvent something to do; the height stays that of a normal
    // label.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Paints the text itself instead of using QLabel's painting, so the text is cut to the
    // contents width with a trailing ellipsis; the full value stays reachable through the tooltip
    // set in the constructor.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(color(tok().text));
        p.drawText(contentsRect(), int(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

QFrame *divider() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // The colour is written into the style sheet when the divider is created, so it stays fixed
    // for the divider's life.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(color(tok().line).name()));
    return line;
}

} // namespace

CycleStatsDialog::CycleStatsDialog(QWidget *parent, const AppController &controller)
    : DialogFrame(parent, QStringLiteral("节拍统计")) {
    const Tokens &t = tok();
    auto *body = new QWidget;
    body->setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(22, 16, 14, 18);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *mark = new QLabel;
    mark->setPixmap(iconPixmap(QStringLiteral("insights"), color(t.accent), 22));
    head->addWidget(mark);
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(appFont(18, 600));
    head->addWidget(title, 1);
    auto *close = new IconButton(QStringLiteral("close"), QStringLiteral("关闭"), body);
    // The close button rejects, the same result that Escape or a click outside the card gives
    // through DialogFrame.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    column->addSpacing(10);
    column->addWidget(divider());

    const QList<StatRow> rows = cycleStats(controller.project(), controller.criticalOrder());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A divider goes before every row but the first; with the one under the heading, three
        // rows get three dividers in all.
        if (i) column->addWidget(divider());
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 10, 8, 10);
        row->setSpacing(16);
        auto *label = new QLabel(rows[i].label);
        label->setFont(appFont(13));
        row->addWidget(label);
        // Stretch factor 1 gives the value all the width the caption leaves, so only the value is
        // ever elided.
        auto *value = new ElidedLabel(rows[i].value);
        value->setFont(appFont(13, 600));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setToolTip(rows[i].value);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
    setBody(body);
}

void openCycleStatsDialog(QWidget *parent, AppController &controller) {
    // exec runs a local event loop, so the stack-held dialog lives exactly as long as it is shown.
    CycleStatsDialog dialog(parent, controller);
    dialog.exec();
}

} // namespace tamsel
