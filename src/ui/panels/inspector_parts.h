#pragma once

#include "ui/panels/panel_rows.h"

#include <QWidget>

#include <functional>

namespace tamsel {

// The painted parts of the right panel. Each takes plain values and repaints
// only when they differ from what it shows.

// The selected action's card: colour badge with its id, name, subtitle and the
// 选中 / 跨圈 chip.
class SelectedHeader : public QWidget {
public:
    explicit SelectedHeader(QWidget *parent = nullptr);
    void setAction(const Project &p, const Action &a);
    QString chip() const { return _wrap ? QStringLiteral("跨圈") : QStringLiteral("选中"); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _id;
    QString _name;
    QString _subtitle;
    QRgb _color = 0;
    bool _wrap = false;
};

// Label, value and sub-line per row; the first, third and fifth rows on a band.
class PropertyList : public QWidget {
public:
    explicit PropertyList(QWidget *parent = nullptr);
    void setFields(const QList<PropertyField> &fields);
    const QList<PropertyField> &fields() const { return _fields; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<PropertyField> _fields;
};

// A continuous 0…1 slider under a header line of label and value. Every press
// and move reports the position under the pointer at once.
class PhaseSlider : public QWidget {
public:
    PhaseSlider(const QString &label, std::function<void(double)> onMoved, QWidget *parent = nullptr);
    void setState(double position, const QString &valueText);
    double position() const { return _position; }
    QString valueText() const { return _value; }
    // The thumb's centre at a position, in widget coordinates.
    QPointF thumbAt(double position) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void _report(double x);

    QString _label;
    std::function<void(double)> _onMoved;
    double _position = 0;
    QString _value;
};

// Dependency rows, each with a type dot, its text (in danger with the amount
// when the link is violated) and a remove button; a note when there are none.
class DepList : public QWidget {
public:
    struct Item {
        Dependency dep;
        QString successor;
        double shortfall = 0; // degrees the successor starts too early
        bool operator==(const Item &) const = default;
    };
    DepList(const QString &emptyText, std::function<void(const QString &from, const QString &to)> onRemove,
            QWidget *parent = nullptr);
    void setItems(const QList<Item> &items);
    const QList<Item> &items() const { return _items; }
    QRect removeRect(int i) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QRect _rowRect(int i) const;

    QString _empty;
    std::function<void(const QString &, const QString &)> _onRemove;
    QList<Item> _items;
};

} // namespace tamsel
