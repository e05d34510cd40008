#pragma once

#include "persistence/storage.h"
#include "ui/dialogs/dialog_frame.h"

#include <QString>

class QWidget;

namespace tamsel {

// The message box and the questions every screen asks, each modal over `parent`'s window.

// An alert box with one "确定" button; returns when the user closed it.
void showMessage(QWidget *parent, const QString &title, const QString &text);

// A confirmation with a text button `cancel` and a filled button `ok`; true only for `ok`.
bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &ok);

// The question asked before unsaved changes would be thrown away; true for "继续".
bool confirmDiscardChanges(QWidget *parent);

// The recovery prompt after an abnormal exit: 0 restore the snapshot, 1 restore
// the ".bak" (offered only when there is one), 2 ignore and delete the snapshot.
// Closing the prompt any other way answers 2.
int askRecovery(QWidget *parent, const RecoveryInfo &info);

} // namespace tamsel
