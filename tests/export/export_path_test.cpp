/*
 * Checks exportPath. A chosen path that ends in one of the given lower-case endings has that
 * ending replaced by the new extension. Any other path keeps its ending and gains the extension,
 * so /p/PLAN.JSON becomes /p/PLAN.JSON.svg.
 */
#include "export/export_path.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tamsel;

TEST(ExportPath, OwnedLowerCaseEndingsGiveWayOthersGainTheExtension) {
    const QStringList json{QStringLiteral(".json")};
    const QStringList jsonOrSvg{QStringLiteral(".json"), QStringLiteral(".svg")};
    const std::tuple<const char *, QStringList, const char *, const char *> cases[] = {
        {"/p/plan.tamsel.json", json, ".svg", "/p/plan.tamsel.svg"},
        {"/p/plan.svg", jsonOrSvg, ".png", "/p/plan.png"},
        {"/p/plan", json, ".cam.csv", "/p/plan.cam.csv"},
        {"/p/PLAN.JSON", json, ".svg", "/p/PLAN.JSON.svg"}, // an existing project is never written over
        {"/p/plan.png", json, ".svg", "/p/plan.png.svg"},
    };
    for (const auto &[chosen, endings, extension, want] : cases)
        EXPECT_EQ(exportPath(QString::fromUtf8(chosen), endings, QString::fromUtf8(extension)), QString::fromUtf8(want))
            << chosen;
}
