#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QtGui/qrgb.h>

#include <optional>

class QVBoxLayout;

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tamsel {

// Pieces the editing dialogs share.

// A typed number read leniently: surrounding blanks are ignored; anything that is
// not a finite decimal number gives none, so a field never feeds NaN or infinity on.
std::optional<double> parseNumber(const QString &text);

// The dialogs' style sheet plus text fields, drop-downs, chips and scrolling lists.
QString formStyleSheet();

// A text in the application font in a token colour.
QLabel *styledLabel(const QString &text, double pixelSize, QRgb rgb, int weight = 400);
QFrame *divider();

// A caption above a text field; the field is a child of the returned widget.
QWidget *labelled(const QString &caption, QWidget *field);
// The column of a small form's fields, `width` wide, placed in `content`.
QVBoxLayout *formColumn(QVBoxLayout *content, int width);
QLineEdit *textField(const QString &text = {}, const QString &hint = {});
// Outlines a field in `danger` while its text cannot be read, so the user sees
// that the value kept is not what the field shows.
void markUnreadable(QLineEdit *field, bool unreadable);

// A frameless scroll area that scrolls `body` vertically and leaves the dialog's
// background showing through.
QScrollArea *scrollingBody(QWidget *body);

// The tonal "add" button under a list, with its plus icon.
QPushButton *addRowButton(const QString &text);

// Ends `row` with "取消", which rejects `dialog`, and the filled `confirmText`
// button, which is returned for the caller to connect.
QPushButton *addCancelAndConfirm(QDialog *dialog, QHBoxLayout *row, const QString &confirmText);

// The heading of the list dialogs: an icon, the title and a note under it.
QWidget *dialogHeader(const QString &iconName, const QString &title, const QString &note);

// A drop-down in the fields' look, with its arrow drawn in `muted`.
class DropDown : public QComboBox {
public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded chip that shows whether it is selected; tapping it only reports the tap.
class ChoiceChip : public QPushButton {
public:
    explicit ChoiceChip(const QString &text, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return _selected; }

private:
    bool _selected = false;
};

// A selectable card with a radio mark, a title, a description and an example line.
class OptionCard : public QAbstractButton {
public:
    OptionCard(const QString &title, const QString &description, QWidget *parent = nullptr);
    void setExample(const QString &example);
    void setSelected(bool selected);
    bool selected() const { return _selected; }
    const QString &example() const { return _example; }
    QSize sizeHint() const override { return {180, 78}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _description;
    QString _example;
    bool _selected = false;
};

// A rounded square in one colour; outlined in `barOutline` when it is the chosen one.
class ColorSwatch : public QAbstractButton {
public:
    ColorSwatch(QRgb rgb, int side, QWidget *parent = nullptr);
    QRgb rgb() const { return _rgb; }
    void setRgb(QRgb rgb);
    void setOutlined(bool outlined);
    bool outlined() const { return _outlined; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRgb _rgb;
    bool _outlined = false;
};

} // namespace tamsel
