#pragma once

#include "persistence/storage.h"
#include "state/app_controller.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failures: gtest would print a QString as UTF-16 code units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace dialog_support {

// Runs `drive` on the modal dialog that `open` shows, once its event loop runs,
// and fails when the dialog is still open afterwards.
inline void withModal(const std::function<void(QDialog *)> &drive, const std::function<void()> &open) {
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
    open();
}

inline QPushButton *button(QWidget *root, const QString &text) {
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

inline QLineEdit *field(QWidget *root, const QString &name) {
    auto *f = root->findChild<QLineEdit *>(name);
    if (!f) ADD_FAILURE() << "no field " << name.toStdString();
    return f;
}

// Replaces a field's text as typing would.
inline void retype(QLineEdit *f, const QString &text) {
    f->setFocus();
    f->selectAll();
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (text.isEmpty()) QTest::keyClick(f, Qt::Key_Backspace);
    else if (ascii) QTest::keyClicks(f, text);
    else f->insert(text); // key events carry only ASCII; an input method would insert the rest

}

// A visible main window for the dialogs to lie over, and a controller with the
// demonstration project.
struct Fixture {
    QWidget window;
    tamsel::Storage storage;
    tamsel::AppController controller{storage};

    Fixture() {
        window.resize(1200, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace dialog_support
