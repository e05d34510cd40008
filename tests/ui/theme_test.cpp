#include "state/app_controller.h"
#include "support/temp_storage.h"
#include "ui/app_shell.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

using namespace tamsel;

// Screens refresh from the controller's notification in whatever order they
// were connected; each must already read the tokens of the new brightness.
TEST(Theme, TokensFollowTheWindowsControllerBeforeAnyoneIsTold) {
    test::TempStorage data;
    AppController c{data.storage};
    QList<QRgb> seen;
    QObject::connect(&c, &AppController::changed, [&] { seen.append(tok().bg); });
    {
        AppShell shell(c);
        c.toggleTheme();
        c.toggleTheme();
    }
    c.toggleTheme(); // no window follows it any more
    EXPECT_EQ(seen, (QList<QRgb>{Tokens::dark().bg, Tokens::light().bg, Tokens::light().bg}));
}
