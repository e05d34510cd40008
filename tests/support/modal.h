#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failures: gtest would print a QString as UTF-16 code units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tamsel::test {

// Runs `drive` on the modal dialog that `open` shows, once its event loop runs,
// and fails when the dialog is still open afterwards. Answers what `open` answers.
template <class Open>
auto withModal(std::function<void(QDialog *)> drive, Open open) {
    QTimer::singleShot(0, [drive] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        drive(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    return open();
}

// The push button under `root` showing `text`; fails when there is none.
inline QPushButton *button(QWidget *root, const QString &text) {
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

} // namespace tamsel::test
