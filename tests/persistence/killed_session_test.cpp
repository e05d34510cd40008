#include "persistence/storage.h"
#include "persistence/test_files.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tamsel;
using namespace tamsel::test;
using namespace Qt::StringLiterals;

namespace {

// Whether the file holds a project that decodes; the reason when it does not.
::testing::AssertionResult decodes(const QByteArray &bytes) {
    try {
        Project::decode(QByteArrayView(bytes));
    } catch (const DecodeError &e) {
        return ::testing::AssertionFailure() << e.what() << " in " << bytes.size() << " bytes";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Killed anywhere in a session of edits, saves and autosave ticks, the program
// leaves a project file, a backup and a recovery offer that all decode.
TEST(KilledSession, LeavesFileBackupAndRecoveryThatDecode) {
    QTemporaryDir tmp;
    const QString file = tmp.filePath(u"plan.tamsel.json"_s);
    // The sessions and the storage that checks after them share one data folder.
    const QByteArray oldAppData = qgetenv("APPDATA");
    const auto restore = qScopeGuard([&] { qputenv("APPDATA", oldAppData); });
    qputenv("APPDATA", tmp.filePath(u"appdata"_s).toLocal8Bit());
    int offered = 0;
    for (int round = 0; round < 50; ++round) {
        QProcess session;
        session.start(QStringLiteral(TAMSEL_EDIT_SESSION), {file, QString::number(round)});
        ASSERT_TRUE(session.waitForReadyRead(60000)) << session.errorString().toStdString();
        const int delayMs = QRandomGenerator::global()->bounded(200);
        QThread::msleep(delayMs);
        ASSERT_EQ(session.state(), QProcess::Running) << session.readAllStandardError().toStdString();
        session.kill();
        session.waitForFinished();

        const std::string when = "round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) + " ms";
        EXPECT_TRUE(decodes(readBytes(file))) << when;
        EXPECT_TRUE(decodes(readBytes(file + u".bak"_s))) << when;
        Storage storage;
        ASSERT_EQ(storage.init(), std::nullopt);
        std::optional<RecoveryInfo> offer;
        ASSERT_NO_THROW(offer = storage.checkRecovery()) << when;
        if (!offer) continue;
        ++offered;
        EXPECT_TRUE(decodes(offer->snapshotJson.toUtf8())) << when;
        if (offer->bakJson) {
            EXPECT_TRUE(decodes(offer->bakJson->toUtf8())) << when;
        }
    }
    EXPECT_GT(offered, 0) << "no round was killed with unsaved edits";
}
