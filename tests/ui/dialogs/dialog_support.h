#pragma once

#include "persistence/storage.h"
#include "state/app_controller.h"
#include "support/modal.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dialog_support {

using tamsel::test::button;
using tamsel::test::withModal;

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

// Clears a field key by key, as Backspace would, from its end.
inline void backspaceAll(QLineEdit *f) {
    f->setFocus();
    f->end(false);
    while (!f->text().isEmpty()) QTest::keyClick(f, Qt::Key_Backspace);
}

// Whether the field's outline is drawn in `rgb`: the middle of its left edge.
inline bool outlinedIn(QLineEdit *f, QRgb rgb) {
    const QImage image = f->grab().toImage();
    for (int x = 0; x < 3; ++x) {
        const QColor c = image.pixelColor(int(x * image.devicePixelRatio()), image.height() / 2);
        if (std::abs(c.red() - qRed(rgb)) + std::abs(c.green() - qGreen(rgb)) + std::abs(c.blue() - qBlue(rgb)) < 40)
            return true;
    }
    return false;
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
