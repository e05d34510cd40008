/*
 * showMessage passes title and text to QMessageBox::information, which blocks until the box
 * closes; the other entry points return fixed values, askRecovery answering 2 and scaledDialogBox
 * handing back content itself.
 */
#include "ui/dialogs.h"

#include <QMessageBox>

namespace tamsel {

// Placeholder bodies until the dialogs are built.
void showMessage(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox::information(parent, title, text);
}
bool confirm(QWidget *, const QString &, const QString &, const QString &, const QString &) { return false; }
std::optional<QString> pickFile(QWidget *, const std::optional<QString> &, bool) { return std::nullopt; }
double dialogScale(QSizeF) { return 1; }
double dialogScale(const QWidget *) { return 1; }
QWidget *scaledDialogBox(const QWidget *, QWidget *content, int, int) { return content; }
int askRecovery(QWidget *, const RecoveryInfo &) { return 2; }

} // namespace tamsel
