#pragma once

#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace tamsel {

class AppController;

// The line along the bottom of the window: nine figures of the project ending
// with the status text (a figure equal to the status text in `ok`), then the
// unsaved mark and the shortcut hint at the right end.
class StatusBar : public QWidget {
public:
    static constexpr int kHeight = 32;

    explicit StatusBar(AppController &controller, QWidget *parent = nullptr);
    void refresh();
    QStringList segments() const;
    bool showsUnsaved() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppController &_controller;
    QScrollArea *_scroll;
    class Segments *_segments;
    class Tail *_tail;
};

} // namespace tamsel
