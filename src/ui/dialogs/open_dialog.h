#pragma once

#include <QString>

class QWidget;

namespace tamsel {

class AiGeneration;
class AppController;

// Every screen opens the dialogs through these: each shows its modal dialog over
// `parent`'s window and returns when it has closed, having applied what the user
// confirmed through the controller.
void openActionEditor(QWidget *parent, AppController &controller, const QString &actionId);
void openDependencyEditor(QWidget *parent, AppController &controller, const QString &actionId);
void openInterlockDialog(QWidget *parent, AppController &controller, const QString &actionId);
void openPhaseZoneDialog(QWidget *parent, AppController &controller);
void openStationDialog(QWidget *parent, AppController &controller);
void openSettingsDialog(QWidget *parent, AppController &controller);
void openHelpDialog(QWidget *parent);
void openCycleStatsDialog(QWidget *parent, AppController &controller);
void openAiGenerateDialog(QWidget *parent, AiGeneration &generation);

} // namespace tamsel
