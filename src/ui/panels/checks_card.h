#pragma once

#include "state/checks.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tamsel {

class AppController;
class PillButton;

// One finding as the panel lists it, and the actions a click on it selects.
struct FindingLine {
    QString text;
    QStringList ids;
    bool operator==(const FindingLine &) const = default;
};
// The first `limit` findings as lines: links, loops, actuators, interlocks.
QList<FindingLine> findingLines(const Findings &findings, qsizetype limit);

// A finding in the checks card: a danger mark and its line; a tap selects its actions.
class FindingRow : public QAbstractButton {
public:
    explicit FindingRow(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// "检查": the chart's findings, the first few as rows and a count of the
// rest, and "按依赖修正" for the late links.
class ChecksCard : public QWidget {
public:
    // A chart of thousands of actions may have thousands of findings: the rows
    // are made once and refilled, so a drag step costs the same whatever the count.
    static constexpr int kRows = 12;

    explicit ChecksCard(AppController &controller, QWidget *parent = nullptr);
    void refresh();

    // The rows showing a finding, in order.
    QList<FindingRow *> rows() const;
    QLabel *moreLabel() const { return _more; }
    PillButton *scheduleButton() const { return _schedule; }

private:
    AppController &_controller;
    PillButton *_schedule;
    QLabel *_none;
    QList<FindingRow *> _rows;
    QList<QStringList> _ids; // what each row selects
    QLabel *_more;
};

} // namespace tamsel
