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
QList<FindingLine> findingLines(const Findings &findings);

// A finding in the checks card: a danger mark and its line; a tap selects its actions.
class FindingRow : public QAbstractButton {
public:
    explicit FindingRow(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// "检查": every finding of the chart, and "按依赖修正" for the late links.
class ChecksCard : public QWidget {
public:
    explicit ChecksCard(AppController &controller, QWidget *parent = nullptr);
    void refresh();

    const QList<FindingRow *> &rows() const { return _rowWidgets; }
    PillButton *scheduleButton() const { return _schedule; }

private:
    AppController &_controller;
    PillButton *_schedule;
    QLabel *_none;
    QVBoxLayout *_rows;
    QList<FindingLine> _shown;
    QList<FindingRow *> _rowWidgets;
};

} // namespace tamsel
