#pragma once

#include <QWidget>

namespace tamsel {

// Two segments side by side; the current one is highlighted. Tapping either reports it.
class SegmentSwitch : public QWidget {
    Q_OBJECT
public:
    SegmentSwitch(const QStringList &labels, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return _current; }
    void setSegmentWidth(int width);
    QRect segmentRect(int index) const;

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    int _at(QPoint p) const;

    QStringList _labels;
    int _current = 0;
    int _hovered = -1;
};

// Sun half and moon half; the half of the current brightness is highlighted and
// only the other one reacts.
class ThemeSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSwitch(QWidget *parent = nullptr);
    void setDark(bool dark);
    QRect halfRect(bool moon) const;

signals:
    void toggled();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    bool _dark = false;
};

} // namespace tamsel
