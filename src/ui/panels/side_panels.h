#pragma once

#include <QWidget>

#include <array>

namespace tamsel {

enum class Side { left, right };
enum class Presentation { docked, floating, collapsed, hidden };

// How one side panel is shown. Each trigger of the window is one method, and the
// presentation follows from the three flags alone.
struct PanelFlags {
    bool visible = true;
    bool pinned = true;
    bool peek = false;

    Presentation presentation() const {
        if (!visible) return Presentation::hidden;
        if (pinned) return Presentation::docked;
        return peek ? Presentation::floating : Presentation::collapsed;
    }
    bool rail() const { return presentation() == Presentation::collapsed || !visible; }

    void pinPressed() {
        pinned = !pinned;
        peek = pinned;
    }
    void hidePressed() {
        visible = false;
        peek = false;
    }
    void togglePressed() { visible ? hidePressed() : railClicked(); }
    void railClicked() {
        visible = true;
        if (!pinned) peek = true;
    }
    void railEntered() {
        if (visible && !pinned) peek = true;
    }
    void panelEntered() { peek = true; }
    void panelLeft() { peek = false; }
};

// A one-line caption inside the panels: 11.5 px, weight 600, letter spacing 1.2,
// `textSoft`, cut with an ellipsis when it does not fit.
class SectionLabel : public QWidget {
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont _font() const;
    QString _text;
};

// The frame of one side panel on `surface`: a header row with a caption and the
// panel's controls, and the body below. Docked it has a `line` edge towards the
// canvas; floating a `lineStrong` border all round and a drop shadow.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    SidePanel(Side side, QWidget *parent = nullptr);
    void setHeader(QWidget *caption, QWidget *controls);
    // The panel's content below the header, filling the rest.
    void setBody(QWidget *body);
    void setFloating(bool floating);

signals:
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    Side _side;
    bool _floating = false;
    QWidget *_header;
    QWidget *_body;
};

// The 22-px strip a collapsed or hidden panel leaves at its edge of the canvas.
class PanelRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 22;
    PanelRail(Side side, QWidget *parent = nullptr);

signals:
    void clicked();
    void entered();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    Side _side;
};

// The middle of the window: docked panels beside the canvas region; over the
// canvas region the rails and the floating panels, which therefore never show
// up in a picture of the region.
class SidePanels : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftWidth = 300;
    static constexpr int kRightWidth = 340;

    SidePanels(QWidget *canvasRegion, QWidget *parent = nullptr);
    SidePanel *panel(Side side) const { return _at(side).panel; }
    PanelRail *rail(Side side) const { return _at(side).rail; }
    const PanelFlags &flags(Side side) const { return _at(side).flags; }
    Presentation presentation(Side side) const { return flags(side).presentation(); }

    // Applies one trigger to a side and rearranges at once.
    void apply(Side side, void (PanelFlags::*trigger)());

signals:
    void rearranged(Side side);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    struct Parts {
        PanelFlags flags;
        SidePanel *panel;
        PanelRail *rail;
    };
    const Parts &_at(Side side) const { return _sides[side == Side::left ? 0 : 1]; }
    void _arrange();

    QWidget *_region;
    std::array<Parts, 2> _sides;
};

} // namespace tamsel
