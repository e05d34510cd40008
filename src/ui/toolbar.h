#pragma once

#include "ui/controls/buttons.h"
#include "ui/controls/switches.h"
#include "ui/controls/unit_box.h"
#include "ui/controls/zoom_box.h"

#include <QWidget>

class QMenu;
class QScrollArea;

namespace tamsel {

class Actions;
class AppController;
class AppLogo;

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

// The row across the top of the window. It reflects the controller on refresh();
// its buttons trigger the shared actions, and only its selectors (view, unit)
// call the controller directly.
class Toolbar : public QWidget {
public:
    static constexpr int kHeight = 54;
    // Below this width between the 6-px end margins the compact form is used.
    static constexpr int kWideMinimum = 1760;

    Toolbar(AppController &controller, const Actions &actions, QWidget *parent = nullptr);
    void refresh();
    bool compact() const { return _compact; }

    SegmentSwitch *viewSwitch() const { return _view; }
    TextButton *exportSvgButton() const { return _exportSvg; }
    IconButton *moreExportsButton() const { return _moreExportsButton; }
    QMenu *moreExportsMenu() const { return _moreExports; }
    ZoomBox *zoomBox() const { return _zoom; }
    UnitBox *unitBox() const { return _unit; }
    ThemeSwitch *themeSwitch() const { return _theme; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _setCompact(bool compact);

    AppController &_controller;
    QScrollArea *_scroll;
    AppLogo *_logo;
    TitleMark *_title;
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
