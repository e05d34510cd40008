/*
 * Builds the bottom bar from two painted pieces: a strip of figures that scrolls on the left and a
 * fixed-width tail on the right. refresh() pulls everything from the controller and hands it to
 * both pieces. Each piece skips work when its input is unchanged, so refresh() can run on every
 * controller change. The bar paints only its background and its top line; the pieces paint their
 * own text with the tokens in force at paint time.
 */
#include "ui/panels/status_bar.h"

#include "state/app_controller.h"
#include "ui/panels/panel_parts.h"
#include "ui/panels/panel_rows.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tamsel {

namespace {
// Follows every figure, the last one included, both in the width sum and in the painting, so the
// two always agree.
constexpr int kSegmentGap = 22;
} // namespace

// The figures, each followed by the gap; as wide as they need, scrolled when the bar is narrower.
class Segments : public QWidget {
public:
    using QWidget::QWidget;

    // An unchanged input returns before any relayout or repaint, which keeps refresh() cheap on
    // changes that do not touch the bar.
    void set(const QStringList &texts, const QString &status, bool refusal) {
        if (texts == _texts && status == _status && refusal == _refusal) return;
        _texts = texts;
        _status = status;
        _refusal = refusal;
        int w = 0;
        const QFontMetrics fm(panelFont(11));
        // The fixed width is the sum of each advance plus one gap: figures 40 and 60 px wide give
        // 40 + 22 + 60 + 22 = 144 px. The scroll area scrolls once its viewport is narrower than
        // that.
        for (const QString &text : _texts) w += fm.horizontalAdvance(text) + kSegmentGap;
        setFixedWidth(w);
        update();
    }
    const QStringList &texts() const { return _texts; }

protected:
    void paintEvent(QPaintEvent *) override {
        const Tokens &t = tok();
        QPainter p(this);
        p.setFont(panelFont(11));
        int x = 0;
        for (const QString &text : _texts) {
            const int w = p.fontMetrics().horizontalAdvance(text);
            // Only a figure whose text equals the status text is coloured: warn when the status is
            // a refusal, ok otherwise. Every other figure is muted, and any figure that happens to
            // match the status text is coloured too.
            p.setPen(color(text != _status ? t.muted : _refusal ? t.warn : t.ok));
            p.drawText(QRect(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += w + kSegmentGap;
        }
    }

private:
    QStringList _texts;
    QString _status;
    bool _refusal = false; // the status says an edit was refused
};

// "● 未保存" while the project has unsaved changes, and always the shortcut hint.
class Tail : public QWidget {
public:
    using QWidget::QWidget;

    void setDirty(bool dirty) {
        // The width check lets the first call through even with the default clean flag, so the
        // tail gets a width; after that an unchanged flag does nothing.
        if (dirty == _dirty && width() > 0) return;
        _dirty = dirty;
        setFixedWidth(_width());
        update();
    }
    bool dirty() const { return _dirty; }

protected:
    void paintEvent(QPaintEvent *) override {
        const Tokens &t = tok();
        QPainter p(this);
        int x = 0;
        if (_dirty) {
            p.setFont(panelFont(11, 600));
            p.setPen(color(t.warn));
            p.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, unsaved());
            // The 16 px between the mark and the hint is the same 16 that _width() adds, so the
            // fixed width matches what is painted.
            x += p.fontMetrics().horizontalAdvance(unsaved()) + 16;
        }
        p.setFont(panelFont(10));
        p.setPen(color(t.faint));
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, hint());
    }

private:
    static QString unsaved() { return QStringLiteral("● 未保存"); }
    static QString hint() { return QStringLiteral("F1 帮助 · Ctrl+Z 撤销 · Ctrl+S 保存"); }
    int _width() const {
        const int hintWidth = QFontMetrics(panelFont(10)).horizontalAdvance(hint());
        // The hint's width plus, while dirty, the mark and its 16-px gap, plus 2 px to spare.
        return hintWidth + (_dirty ? QFontMetrics(panelFont(11, 600)).horizontalAdvance(unsaved()) + 16 : 0) + 2;
    }

    bool _dirty = false;
};

StatusBar::StatusBar(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The 1-px top margin keeps the children below the line that paintEvent draws at y 0.
    row->setContentsMargins(16, 1, 16, 0);
    row->setSpacing(16);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    // The viewport stretches, but the fixed-width figures keep their width, so the 4-px bar
    // appears only when they overflow.
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 4px; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    _segments = new Segments;
    _scroll->setWidget(_segments);
    _segments->setAutoFillBackground(false); // setWidget turns it on; the bar's chrome shows through
    // Stretch 1 gives the figures all the width the fixed-width tail leaves over.
    row->addWidget(_scroll, 1);
    _tail = new Tail;
    row->addWidget(_tail);
    // Fills both pieces before the bar is first shown, so it never paints empty.
    refresh();
}

void StatusBar::refresh() {
    // The status text is passed a second time on its own so Segments can find the figure that
    // matches it.
    _segments->set(_statusSegments(_controller.project(), _controller.status()), _controller.status(),
                   _controller.statusIsRefusal());
    _tail->setDirty(_controller.dirty());
}

QStringList StatusBar::segments() const { return _segments->texts(); }
bool StatusBar::showsUnsaved() const { return _tail->dirty(); }

void StatusBar::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.fillRect(rect(), color(t.chrome));
    p.fillRect(0, 0, width(), 1, color(t.lineStrong));
}

} // namespace tamsel
