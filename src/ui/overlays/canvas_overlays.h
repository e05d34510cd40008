#pragma once

#include "theme/tokens.h"
#include "ui/overlays/overlay_placement.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace tamsel {

class AppController;
class CircularLegend;
class DepTypeLegend;
class EditTools;
class FloatingToolbar;
class OverlayTitle;
class PreviewCard;
class SelectedCard;
class TextButton;

// The cards over the canvas: the view's title, legends and the selected action,
// the edit tools of the view mode, a miniature of the other view mode and the
// cycle statistics. Which cards show follows the mode and the canvas size; all
// of them follow every change of the controller.
//
// The layer fills the canvas region over the canvas, but takes pointer input only
// on the cards that act on it (the tools and the scrolling side column); the cards
// that only inform sit on a second layer beneath that lets all input through, so
// the canvas under them stays usable.
class CanvasOverlays : public QWidget {
    Q_OBJECT
public:
    CanvasOverlays(AppController &controller, QWidget *region);
    ~CanvasOverlays() override;

    // Room kept free at each side for a panel rail.
    void setInsets(double left, double right);
    OverlayPlacement placement() const;

    OverlayTitle *title() const { return _title; }
    QScrollArea *sideColumn() const { return _column; }
    SelectedCard *selectedCard() const { return _selected; }
    TextButton *statsButton() const { return _stats; }
    EditTools *editTools() const { return _editTools; }
    PreviewCard *preview() const { return _preview; }
    FloatingToolbar *floatingToolbar() const { return _toolbar; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void _refresh();

    AppController &_controller;
    double _left = 0;
    double _right = 0;
    Brightness _brightness;
    QPointer<QWidget> _passive; // the layer beneath, a sibling in the region
    OverlayTitle *_title;
    PreviewCard *_preview;
    QScrollArea *_column;
    CircularLegend *_legend;
    SelectedCard *_selected;
    DepTypeLegend *_depTypes;
    QWidget *_bottomLeft;
    TextButton *_stats;
    EditTools *_editTools;
    FloatingToolbar *_toolbar;
};

} // namespace tamsel
