#pragma once

#include "ui/dialogs/dialog_frame.h"

#include <QList>
#include <QString>

class QTabWidget;

namespace tamsel {

struct HelpRow {
    QString key;
    QString text;
};

struct HelpSection {
    QString title;
    QList<HelpRow> rows;
};

// The help centre's tabs in order, the About page last.
const QList<HelpSection> &helpSections();

// Short questions and answers in tabs, and the About page; changes nothing.
class HelpDialog : public DialogFrame {
public:
    explicit HelpDialog(QWidget *parent);

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab turn the tabs wherever the focus is.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTabWidget *_tabs;
};

} // namespace tamsel
