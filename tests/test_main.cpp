/*
 * Runs every registered test inside the application class chosen at build time, on Qt's offscreen
 * platform unless another is already set.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#ifdef TAMSEL_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TAMSEL_TEST_APP app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
