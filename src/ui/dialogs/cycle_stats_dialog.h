#pragma once

#include "ui/dialogs/dialog_frame.h"

namespace tamsel {

class AppController;

// The six figures of the open project's cycle, computed once when the dialog is
// built: length, actions and stations, critical chain, parallelism, coverage and
// the most loaded station.
class CycleStatsDialog : public DialogFrame {
public:
    static constexpr int kWidth = 460;
    CycleStatsDialog(QWidget *parent, const AppController &controller);
};

} // namespace tamsel
