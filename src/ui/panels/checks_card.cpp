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

QList<FindingLine> findingLines(const Findings &f) {
    QList<FindingLine> out;
    for (const LinkViolation &v : f.links)
        out.append({QStringLiteral("依赖 %1→%2 · 冲突 %3").arg(v.fromId, v.toId, shortDegrees(v.shortfall)),
                    {v.fromId, v.toId}});
    for (const LinkLoop &l : f.loops)
        out.append({QStringLiteral("循环 ") + l.path.join(QStringLiteral(" → ")), l.ids});
    for (const ActuatorClash &c : f.actuators)
        out.append({QStringLiteral("执行器 %1 · %2 / %3 · 重叠 %4")
                        .arg(c.driver, c.firstId, c.secondId, shortDegrees(c.overlap)),
                    {c.firstId, c.secondId}});
    for (const InterlockConflict &c : f.interlocks)
        out.append({QStringLiteral("互锁 %1 / %2 · 重叠 %3").arg(c.firstId, c.secondId, shortDegrees(c.overlap)),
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
    p.setBrush(color(t.danger, underMouse() ? 0.14 : 0.08));
    p.drawRoundedRect(r, 7, 7);
    p.setBrush(color(t.danger));
    p.drawEllipse(QPointF(12, r.center().y()), 3.5, 3.5);
    p.setFont(panelFont(11.5));
    p.setPen(color(t.text));
    const QRectF label(24, 0, width() - 30, height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(label.width())));
}

ChecksCard::ChecksCard(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller),
      _schedule(new PillButton(QStringLiteral("auto_awesome"), QStringLiteral("按依赖修正"), &Tokens::accent, nullptr)),
      _none(new QLabel(QStringLiteral("未发现冲突"))), _rows(new QVBoxLayout) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SectionLabel(QStringLiteral("检查")), 1);
    connect(_schedule, &QAbstractButton::clicked, this, [this] { _controller.schedule(); });
    head->addWidget(_schedule);
    v->addLayout(head);
    _none->setFont(panelFont(11.5));
    v->addWidget(_none);
    _rows->setSpacing(4);
    v->addLayout(_rows);
    refresh();
}

void ChecksCard::refresh() {
    const Findings &findings = _controller.findings();
    _schedule->setEnabled(!findings.links.isEmpty());
    _none->setStyleSheet(QStringLiteral("color: %1;").arg(hexColor(tok().faint)));
    const QList<FindingLine> lines = findingLines(findings);
    _none->setVisible(lines.isEmpty());
    // Rebuilt only when the findings change, not on every step of a drag.
    if (lines == _shown) return;
    _shown = lines;
    // Later: the tap that led here may still be running in one of them.
    for (FindingRow *row : std::exchange(_rowWidgets, {})) {
        row->hide();
        row->deleteLater();
    }
    for (const FindingLine &line : lines) {
        auto *row = new FindingRow(line.text);
        _rowWidgets.append(row);
        connect(row, &QAbstractButton::clicked, this, [this, ids = line.ids] { _controller.selectOnly(ids); });
        _rows->addWidget(row);
    }
}

} // namespace tamsel
