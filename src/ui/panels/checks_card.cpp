/*
 * Lists the controller's findings in a fixed pool of row buttons. findingLines turns the findings
 * into text lines, each with the action ids it concerns, in category order and capped at a limit.
 * ChecksCard::refresh fills its kRows rows from those lines and hides the rest. It records each
 * row's ids for the row's click handler and shows either the "none" note or a count of the
 * findings not listed. The schedule button is enabled only while link findings exist.
 */
#include "ui/panels/checks_card.h"

#include "model/numbers.h"
#include "state/app_controller.h"
#include "ui/controls/look.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/side_panels.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsel {

// Categories are taken in a fixed order, and nothing is added once `limit` lines exist, so later
// categories show only if earlier ones leave room. With limit 12 and 15 link findings, no loop
// line appears.
QList<FindingLine> findingLines(const Findings &f, qsizetype limit) {
    QList<FindingLine> out;
    const auto room = [&] { return out.size() < limit; };
    for (const LinkViolation &v : f.links)
        if (room()) out.append({QStringLiteral("依赖 %1→%2 · 冲突 %3").arg(v.fromId, v.toId, shortDegrees(v.shortfall)),
                    {v.fromId, v.toId}});
    for (const LinkLoop &l : f.loops)
        if (room()) out.append({QStringLiteral("循环 ") + l.path.join(QStringLiteral(" → ")), l.ids});
    for (const ActuatorClash &c : f.actuators)
        if (room()) out.append({QStringLiteral("执行器 %1 · %2 / %3 · 重叠 %4")
                        .arg(c.driver, c.firstId, c.secondId, shortDegrees(c.overlap)),
                    {c.firstId, c.secondId}});
    for (const InterlockConflict &c : f.interlocks)
        if (room()) out.append({QStringLiteral("互锁 %1 / %2 · 重叠 %3").arg(c.firstId, c.secondId, shortDegrees(c.overlap)),
                    {c.firstId, c.secondId}});
    return out;
}

FindingRow::FindingRow(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setToolTip(text);
    makeTappable(this);
}

void FindingRow::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    // Hovering deepens the danger tint from 8% to 14%.
    p.setBrush(color(t.danger, underMouse() ? 0.14 : 0.08));
    p.drawRoundedRect(r, 7, 7);
    p.setBrush(color(t.danger));
    p.drawEllipse(QPointF(12, r.center().y()), 3.5, 3.5);
    p.setFont(panelFont(11.5));
    p.setPen(color(t.text));
    const QRectF label(24, 0, width() - 30, height());
    // Text longer than the space from x = 24 to 6 pixels before the right edge is cut with an
    // ellipsis; the tooltip keeps the full text.
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(label.width())));
}

ChecksCard::ChecksCard(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller),
      _schedule(new PillButton(QStringLiteral("auto_awesome"), QStringLiteral("按依赖修正"), &Tokens::accent, nullptr)),
      _none(new QLabel(QStringLiteral("未发现冲突"))), _more(new QLabel) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SectionLabel(QStringLiteral("检查")), 1);
    connect(_schedule, &QAbstractButton::clicked, this, [this] { _controller.schedule(); });
    head->addWidget(_schedule);
    v->addLayout(head);
    for (QLabel *note : {_none, _more}) note->setFont(panelFont(11.5));
    v->addWidget(_none);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    // All kRows rows are built once. Each click handler keys on its index and reads _ids only when
    // clicked, so refilling needs no reconnecting. A row without an entry selects an empty list.
    for (int i = 0; i < kRows; ++i) {
        auto *row = new FindingRow({});
        connect(row, &QAbstractButton::clicked, this, [this, i] { _controller.selectOnly(_ids.value(i)); });
        rows->addWidget(row);
        _rows.append(row);
    }
    v->addLayout(rows);
    v->addWidget(_more);
    // Fills the rows at once so the card is correct before its first paint.
    refresh();
}

QList<FindingRow *> ChecksCard::rows() const {
    QList<FindingRow *> shown;
    for (FindingRow *row : _rows)
        if (!row->isHidden()) shown.append(row);
    return shown;
}

void ChecksCard::refresh() {
    const Findings &findings = _controller.findings();
    _schedule->setEnabled(!findings.links.isEmpty());
    const QString faint = QStringLiteral("color: %1;").arg(hexColor(tok().faint));
    for (QLabel *note : {_none, _more}) note->setStyleSheet(faint);
    const QList<FindingLine> lines = findingLines(findings, kRows);
    _ids.clear();
    // Text, tooltip and visibility are only set when they differ, so a refresh that changes
    // nothing touches no row.
    for (int i = 0; i < kRows; ++i) {
        FindingRow *row = _rows[i];
        const bool shows = i < lines.size();
        if (shows) {
            // _ids is rebuilt in step with the shown rows, so entry i always belongs to row i.
            _ids.append(lines[i].ids);
            if (row->text() != lines[i].text) {
                row->setText(lines[i].text);
                row->setToolTip(lines[i].text);
            }
        }
        if (row->isHidden() == shows) row->setVisible(shows);
    }
    // The findings' count less the lines shown: a count of 20 with 12 lines shown gives "另有 8 项".
    const qsizetype rest = findings.count() - lines.size();
    _none->setVisible(lines.isEmpty());
    _more->setVisible(rest > 0);
    if (rest > 0) _more->setText(QStringLiteral("另有 %1 项").arg(rest));
}

} // namespace tamsel
