/*
 * Tests the desktop host: the first window placement, how the window channel handles setTitle, the
 * exit on a missing application library, the window icon, and the help and version options. Two of
 * these tests copy or run the built host at TAMSEL_HOST as a child process with a changed
 * environment, then check its exit code and output.
 */
#include "host_window.h"
#include "placement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsel;

TEST(Host, PlacementIsNinetyFourPercentAtTenTen) {
    // 94% of 1920 is 1804.8 and of 1080 is 1015.2, both expected rounded down; 2880 × 1620 at 144
    // dpi is 1920 × 1080 at scale 1.5, so it gives the same rectangle.
    EXPECT_EQ(initialPlacement(1920, 1080, 96), QRect(10, 10, 1804, 1015));
    EXPECT_EQ(initialPlacement(1920, 1080, 0), QRect(10, 10, 1804, 1015)); // no dpi: scale 1
    EXPECT_EQ(initialPlacement(2880, 1620, 144), QRect(10, 10, 1804, 1015));
}

TEST(Host, WindowChannelSetsOnlyTextTitles) {
    HostChannel channel;
    // With no window attached, setTitle still reports success.
    EXPECT_EQ(channel.invokeMethod("setTitle", QStringLiteral("x")), WindowChannel::Reply::success); // no window yet

    QWidget window;
    window.setWindowTitle("Tamsel");
    channel.setWindow(&window);
    EXPECT_EQ(channel.invokeMethod("setTitle", QStringLiteral("Tamsel - 节拍方案.tamsel.json *")),
              WindowChannel::Reply::success);
    EXPECT_EQ(window.windowTitle(), "Tamsel - 节拍方案.tamsel.json *");
    // Non-string arguments also report success but leave the title as it was.
    EXPECT_EQ(channel.invokeMethod("setTitle", 42), WindowChannel::Reply::success);
    EXPECT_EQ(channel.invokeMethod("setTitle", QVariant()), WindowChannel::Reply::success);
    EXPECT_EQ(window.windowTitle(), "Tamsel - 节拍方案.tamsel.json *");
    // Methods the channel does not handle answer notImplemented.
    EXPECT_EQ(channel.invokeMethod("maximize", QStringLiteral("x")), WindowChannel::Reply::notImplemented);
}

TEST(Host, MissingApplicationLibraryEndsWithExitCodeOne) {
    QTemporaryDir dir;
    // The copy sits alone in an empty temporary directory, and the permissions are copied so it
    // can still run.
    const QString host = dir.filePath("tamsel");
    ASSERT_TRUE(QFile::copy(TAMSEL_HOST, host));
    QFile::setPermissions(host, QFile::permissions(TAMSEL_HOST));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child start without a display, and APPDATA points into the
    // temporary directory.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("APPDATA", dir.path());
    p.setProcessEnvironment(env);
    p.start(host, {});
    // Waits at most 30 seconds before treating the run as failed.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("Failed to create view controller."));
}

TEST(Host, WindowCarriesTheApplicationIcon) {
    const HostWindow window;
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
}

// A platform that does not exist would end any start that reaches Qt: these answer before it.
TEST(Host, HelpAndVersionPrintWithoutAWindow) {
    // Expected prefixes of standard output; the version line is "tamsel ", then TAMSEL_VERSION,
    // then a newline.
    const std::pair<const char *, const char *> cases[] = {{"--help", "usage: tamsel [FILE]"},
                                                            {"-h", "usage: tamsel [FILE]"},
                                                            {"--version", "tamsel " TAMSEL_VERSION "\n"}};
    for (auto [option, want] : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        p.setProcessEnvironment(env);
        p.start(TAMSEL_HOST, {option});
        ASSERT_TRUE(p.waitForFinished(30000)) << option;
        EXPECT_EQ(p.exitCode(), 0) << option;
        // Exit code 0 plus the expected output is the pass condition for each option.
        EXPECT_TRUE(p.readAllStandardOutput().startsWith(want)) << option;
    }
}
