#pragma once

#include <QComboBox>

namespace tamsel {

// The time-unit drop-down, drawn as an accent-bordered box.
class UnitBox : public QComboBox {
public:
    explicit UnitBox(QWidget *parent = nullptr);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *) override;
};

} // namespace tamsel
