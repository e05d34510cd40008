#pragma once

#include "persistence/storage.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tamsel {

// Dialogs shared by every screen. All are modal over `parent`'s window.

// An alert box with one "确定" button; returns when the user closed it.
void showMessage(QWidget *parent, const QString &title, const QString &text);

// A confirmation with a text button `cancel` and a filled button `ok`; true only for `ok`.
bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &ok);

// The in-application file browser; the chosen full path, or none when cancelled.
std::optional<QString> pickFile(QWidget *parent, const std::optional<QString> &initialPath, bool save);

// How much large dialogs grow on big windows: min(w / 1920, h / 1080) in 1…1.75;
// 1 when the window has no size.
double dialogScale(QSizeF windowSize);
double dialogScale(const QWidget *caller);

// Puts `content` into a box of exactly the design size; when the caller's scale
// exceeds 1.0001 the box is drawn (and hit-tested) scaled, while the content keeps
// laying out at the design size. The returned widget owns `content`.
QWidget *scaledDialogBox(const QWidget *caller, QWidget *content, int designWidth, int designHeight);

// The recovery prompt after an abnormal exit: 0 restore the snapshot, 1 restore
// the ".bak" (offered only when there is one), 2 ignore and delete the snapshot.
// Closing the prompt any other way answers 2.
int askRecovery(QWidget *parent, const RecoveryInfo &info);

} // namespace tamsel
