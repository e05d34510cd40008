#pragma once

#include <QWidget>

class QScrollArea;
class QStackedLayout;

namespace tamsel {

class AppController;
class DepList;
class PhaseSlider;
class PropertyList;
class SectionLabel;
class SelectedHeader;
class WideButton;

// The inspector of the selected action: a note when nothing is selected,
// otherwise its card, its figures, the sliders of the circular view and its
// links both ways. Built once; refresh() brings it in line with the controller.
class RightPanel : public QWidget {
public:
    explicit RightPanel(AppController &controller, QWidget *parent = nullptr);
    void refresh();

    bool showsSelection() const;
    SelectedHeader *header() const { return _header; }
    PropertyList *fields() const { return _fields; }
    PhaseSlider *startSlider() const { return _start; }
    PhaseSlider *durationSlider() const { return _duration; }
    DepList *incoming() const { return _incoming; }
    DepList *outgoing() const { return _outgoing; }
    SectionLabel *incomingCaption() const { return _incomingCaption; }
    SectionLabel *outgoingCaption() const { return _outgoingCaption; }
    WideButton *addPredecessorButton() const { return _addPredecessor; }

private:
    AppController &_controller;
    QStackedLayout *_pages;
    QScrollArea *_scroll;
    SelectedHeader *_header;
    PropertyList *_fields;
    QWidget *_sliders;
    PhaseSlider *_start;
    PhaseSlider *_duration;
    SectionLabel *_incomingCaption;
    DepList *_incoming;
    WideButton *_addPredecessor;
    SectionLabel *_outgoingCaption;
    DepList *_outgoing;
};

} // namespace tamsel
