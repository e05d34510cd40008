#include "ui/dialogs/open_dialog.h"

namespace tamsel {

// Dialogs not built yet open nothing. Each dialog's own file takes its function over.
void openActionEditor(QWidget *, AppController &, const QString &) {}
void openDependencyEditor(QWidget *, AppController &, const QString &) {}
void openPhaseZoneDialog(QWidget *, AppController &) {}
void openStationDialog(QWidget *, AppController &) {}
void openSettingsDialog(QWidget *, AppController &) {}
void openHelpDialog(QWidget *) {}
void openAiGenerateDialog(QWidget *, AppController &) {}

} // namespace tamsel
