#pragma once

#include <QWidget>

namespace tamsel {

// The application logo in a square box of the given side.
class AppLogo : public QWidget {
public:
    explicit AppLogo(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace tamsel
