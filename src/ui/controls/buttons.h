#pragma once

#include <QAbstractButton>

namespace tamsel {

// An icon in a rounded tappable box. Toolbar buttons draw it in `text`, quiet
// ones (panel headers) in `faint`; active ones in `accent`, disabled ones in `faint`.
class IconButton : public QAbstractButton {
public:
    IconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr, int iconSize = 18,
               QSize box = {34, 34});
    void setIconName(const QString &icon);
    void setActive(bool active);
    void setQuiet(bool quiet);
    void setMirrored(bool mirrored);
    QSize sizeHint() const override { return _box; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QString _icon;
    int _iconSize;
    QSize _box;
    bool _active = false;
    bool _quiet = false;
    bool _mirrored = false;
};

// A 34-high text button, filled in `accent2` or outlined, with an optional leading icon.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString &text, QWidget *parent = nullptr, const QString &icon = {}, int fontPx = 11,
               int weight = 600);
    void setFilled(bool filled);
    bool filled() const { return _filled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    bool _filled = false;
};

} // namespace tamsel
