#include "ui/dialogs/open_dialog.h"

namespace tamsel {

// Dialogs not built yet open nothing. Each dialog's own file takes its function over.
void openCycleStatsDialog(QWidget *, AppController &) {}

} // namespace tamsel
