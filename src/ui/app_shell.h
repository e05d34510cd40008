#pragma once

#include "ui/panels/side_panels.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tamsel {

class Actions;
class AppController;
class CanvasView;
class FileCommands;
class IconButton;
class LeftPanel;
class RightPanel;
class StatusBar;
class Toolbar;

// The main window's content: toolbar, side panels around the canvas, status bar,
// and the commands of the keys and the toolbar wired to what they do. It holds no
// document data; everything shown is read from the controller, and every change
// goes to it.
class AppShell : public QWidget {
public:
    explicit AppShell(AppController &controller, QWidget *parent = nullptr);
    ~AppShell() override;

    // The region the PNG export renders: the canvas with its overlay cards.
    QWidget *canvasRegion() const { return _canvasRegion; }
    CanvasView *canvas() const { return _canvas; }
    Toolbar *toolbar() const { return _toolbar; }
    SidePanels *sidePanels() const { return _panels; }
    LeftPanel *leftPanel() const { return _leftPanel; }
    RightPanel *rightPanel() const { return _rightPanel; }
    StatusBar *statusBar() const { return _statusBar; }
    Actions &actions() const { return *_actions; }
    FileCommands &fileCommands() const { return *_files; }

    // Building blocks of the panels' contents.
    static IconButton *_headerIcon(const QString &icon, const QString &tooltip, const std::function<void()> &onTap,
                                   bool active = false, QWidget *parent = nullptr);
    // The pin and hide buttons of one panel's header.
    QWidget *_panelControls(Side side);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void _onChange();
    void _refreshPin(Side side);
    void _connectActions();

    AppController &_controller;
    Actions *_actions;
    FileCommands *_files;
    Toolbar *_toolbar;
    QWidget *_canvasRegion;
    CanvasView *_canvas;
    SidePanels *_panels;
    LeftPanel *_leftPanel;
    RightPanel *_rightPanel;
    StatusBar *_statusBar;
    std::array<IconButton *, 2> _pins{};
};

} // namespace tamsel
