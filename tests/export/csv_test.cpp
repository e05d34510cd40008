/*
 * Checks the CSV writer: csvField's quoting of one field, and actionTableCsv's whole action table
 * compared byte for byte.
 */
#include "export/csv.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(Csv, FieldsAreQuotedOnlyWhereTheyMustBe) {
    // A field is quoted only for a comma, a quote, CR, LF or a leading or trailing space, and
    // inner quotes are doubled. Parentheses, CJK text and the empty field pass unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"plain 文字", "plain 文字"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded ", "\" padded \""},
        {"(* not special here *)", "(* not special here *)"},
        {"", ""},
    };
    for (auto [in, want] : cases) EXPECT_EQ(csvField(u8(in)), u8(want)) << in;
}

TEST(Csv, ActionTable) {
    Project p;
    p.cycle.durationMs = 2400;
    p.units.timeUnit = TimeUnit::s;
    p.actions = ActionList(QList<Action>{
        Action{.id = u8("A1"), .name = u8("夹紧"), .driver = u8("气缸"), .startAngle = 0, .durationAngle = 90},
        Action{.id = u8("A2"), .name = u8("推出; \"快\""), .stationId = u8("ST2"), .startAngle = 90, .durationAngle = 45,
               .layer = 2, .deps = {Dependency{u8("A1"), u8("A2")},
                                    Dependency{u8("A1"), u8("A2"), DepType::ss, -5}}},
        Action{.id = u8("A3"), .startAngle = 350, .durationAngle = 20, .layer = 0},
    });
    // On a 2400 ms cycle, 90° is 0.600 s, and 350° is 2.333 s with an end of 370°. Layers 0 and 2
    // become lanes 1 and 2. An empty station id is written as ST1, a default link prints as FS
    // +0.0°, and links are joined by "; ".
    const QByteArray want = "\xEF\xBB\xBF"
                            "id,name,station,driver,lane,start_deg,duration_deg,end_deg,start_s,duration_s,end_s,"
                            "critical,predecessors\r\n"
                            "A1,夹紧,ST1,气缸,1,0.0,90.0,90.0,0.000,0.600,0.600,1,\r\n"
                            "A2,\"推出; \"\"快\"\"\",ST2,,2,90.0,45.0,135.0,0.600,0.300,0.900,1,A1 FS +0.0°; A1 SS -5.0°\r\n"
                            "A3,动作,ST1,,1,350.0,20.0,370.0,2.333,0.133,2.467,0,\r\n";
    EXPECT_EQ(actionTableCsv(p), want);
}
