#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <concepts>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

// Readable failures: gtest would print a QString as UTF-16 code units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tamsel::test {

// The push button under `root` showing `text`; fails when there is none.
inline QPushButton *button(QWidget *root, const QString &text) {
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The one driver of modal dialogs and popup menus. While it lives, each modal
// dialog or popup menu that comes up is handed the next of its answers, as soon as
// it is on screen; the command that opened it meanwhile waits in its event loop.
// An answer may name the window title it expects. One that comes up with another
// title, or with no answer left, is closed and fails the test, so a wrong dialog
// fails it instead of hanging it; so does an answer that leaves its dialog open,
// and answers still waiting when the driver ends. What was open before it started
// is not its business, and while a driver made later lives, that one answers.
class Modals {
public:
    using Act = std::function<void(QWidget *)>;
    struct Answer {
        template <std::invocable<QWidget *> F> Answer(F act) : act(std::move(act)) {}
        template <std::invocable<QWidget *> F> Answer(QString title, F act) : title(std::move(title)), act(std::move(act)) {}
        QString title; // empty: any
        Act act;
    };

    Modals(std::initializer_list<Answer> answers = {}) : _answers(answers) {
        _handled << QApplication::activePopupWidget() << QApplication::activeModalWidget();
        _drivers().push_back(this);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _poll(); });
        _timer.start(5);
    }
    ~Modals() {
        _drivers().pop_back();
        if (!_drivers().empty()) _drivers().back()->_handled << _handled;
        for (const Answer &a : _answers) ADD_FAILURE() << "no dialog came for the answer to " << a.title.toStdString();
    }
    Modals(const Modals &) = delete;
    Modals &operator=(const Modals &) = delete;

    void add(Answer answer) { _answers.push_back(std::move(answer)); }
    // How many dialogs and menus were answered so far.
    int answered() const { return _answered; }

private:
    static std::vector<Modals *> &_drivers() {
        static std::vector<Modals *> drivers;
        return drivers;
    }

    void _poll() {
        if (_drivers().back() != this) return;
        QWidget *w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || _handled.contains(w)) return;
        _handled << w;
        const QString title = w->windowTitle();
        if (_answers.empty() || (!_answers.front().title.isEmpty() && _answers.front().title != title)) {
            ADD_FAILURE() << "unexpected " << (w->inherits("QMenu") ? "menu" : "dialog") << " \""
                          << title.toStdString() << "\"";
            w->close();
            return;
        }
        Act act = std::move(_answers.front().act);
        _answers.pop_front();
        ++_answered;
        // Run from a call of its own rather than inside this timer's tick: Qt does not
        // fire a timer again while its tick runs, and the answer may open the next one.
        QTimer::singleShot(0, w, [act = std::move(act), answering = QPointer<QWidget>(w), title] {
            act(answering);
            if (answering && answering->isVisible()) {
                ADD_FAILURE() << "\"" << title.toStdString() << "\" is still open after its answer";
                answering->close();
            }
        });
    }

    std::deque<Answer> _answers;
    QList<QPointer<QWidget>> _handled;
    QTimer _timer;
    int _answered = 0;
};

// Answers: press the button labelled `text`; press a key where the user's would go,
// to the focused widget inside the dialog.
inline Modals::Act clickButton(const QString &text) {
    return [text](QWidget *w) {
        if (QPushButton *b = button(w, text)) b->click();
    };
}
inline Modals::Act pressKey(Qt::Key key) {
    return [key](QWidget *w) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, key);
    };
}

// Runs `drive` on the modal dialog that `open` shows; answers what `open` answers.
template <class Open> auto withModal(std::function<void(QDialog *)> drive, Open open) {
    Modals modals{[drive](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog) {
            ADD_FAILURE() << "not a dialog";
            w->close();
            return;
        }
        drive(dialog);
    }};
    return open();
}

} // namespace tamsel::test
