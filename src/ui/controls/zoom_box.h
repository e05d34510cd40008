#pragma once

#include <QWidget>

namespace tamsel {

class IconButton;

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

} // namespace tamsel
