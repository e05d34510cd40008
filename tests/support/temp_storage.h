#pragma once

#include "persistence/storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamsel::test {

// A storage prepared in a fresh temporary data folder; APPDATA points there
// while it lives and is put back afterwards.
class TempStorage {
public:
    TempStorage() : _oldAppData(qgetenv("APPDATA")) {
        qputenv("APPDATA", _dir.path().toUtf8());
        EXPECT_EQ(storage.init(), std::nullopt);
    }
    ~TempStorage() { qputenv("APPDATA", _oldAppData); }

private:
    QTemporaryDir _dir;
    QByteArray _oldAppData;

public:
    Storage storage;
};

} // namespace tamsel::test
