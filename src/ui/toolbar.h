#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

class QMenu;
class QScrollArea;

namespace tamsel {

class AppController;
class AppLogo;

// Readies a painted control for the pointer: a hand cursor and hover tracking,
// and no keyboard focus, so the shortcuts stay with the window.
void makeTappable(QWidget *w);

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

// Minus, the zoom as a whole percentage, plus.
class ZoomBox : public QWidget {
public:
    explicit ZoomBox(QWidget *parent = nullptr);
    void setZoom(double zoom);
    QString text() const { return _text; }
    IconButton *minus() const { return _minus; }
    IconButton *plus() const { return _plus; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    IconButton *_minus;
    IconButton *_plus;
    QString _text;
};

// The time-unit drop-down, drawn as an accent-bordered box.
class UnitBox : public QComboBox {
public:
    explicit UnitBox(QWidget *parent = nullptr);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *) override;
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

// The product name beside the logo: two lines in the wide toolbar, one in the compact one.
class TitleMark : public QWidget {
public:
    explicit TitleMark(QWidget *parent = nullptr);
    void setCompact(bool compact);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont _titleFont() const;
    bool _compact = false;
};

// The exports offered beside the two export buttons, from the menu of the
// small arrow after "导出 PNG".
enum class MoreExport { pdf, camSt, camCsv, actionCsv };

// The row across the top of the window. It reflects the controller on refresh()
// and calls it directly; commands that need the shell are signals.
class Toolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 54;
    // Below this width between the 6-px end margins the compact form is used.
    static constexpr int kWideMinimum = 1760;

    explicit Toolbar(AppController &controller, QWidget *parent = nullptr);
    void refresh();
    bool compact() const { return _compact; }

    SegmentSwitch *viewSwitch() const { return _view; }
    TextButton *exportSvgButton() const { return _exportSvg; }
    IconButton *moreExportsButton() const { return _moreExportsButton; }
    QMenu *moreExportsMenu() const { return _moreExports; }
    ZoomBox *zoomBox() const { return _zoom; }
    UnitBox *unitBox() const { return _unit; }
    ThemeSwitch *themeSwitch() const { return _theme; }

signals:
    void newProject();
    void open();
    void save();
    void aiGenerate();
    void exportSvg();
    void exportPng();
    void exportMore(tamsel::MoreExport kind);
    void toggleLeft();
    void toggleRight();
    void help();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _setCompact(bool compact);

    AppController &_controller;
    QScrollArea *_scroll;
    AppLogo *_logo;
    TitleMark *_title;
    IconButton *_undo;
    IconButton *_redo;
    SegmentSwitch *_view;
    TextButton *_exportSvg;
    IconButton *_moreExportsButton;
    QMenu *_moreExports;
    ZoomBox *_zoom;
    UnitBox *_unit;
    ThemeSwitch *_theme;
    bool _compact = false;
};

} // namespace tamsel
