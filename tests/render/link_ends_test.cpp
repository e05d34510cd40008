#include "render/link_ends.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
Action act(const char *id, QList<Dependency> deps = {}) {
    return Action{.id = QString::fromUtf8(id), .deps = deps};
}
Dependency linked(const char *from, const char *to) {
    return {QString::fromUtf8(from), QString::fromUtf8(to), DepType::fs, 0};
}
} // namespace

// The ends are kept from frame to frame; every edit that changes an id or a
// link must find them anew, and one that does not must not change them.
TEST(LinkEnds, FollowEditsOfIdsAndLinks) {
    ActionList actions = {act("A1"), act("A2", {linked("A1", "A2")}), act("A3", {linked("A2", "A3"), linked("A9", "A3")})};
    LinkEnds ends;
    ends.update(actions);
    EXPECT_EQ(ends.from(1, 0).first, 0);
    EXPECT_EQ(ends.from(2, 0).first, 1);
    EXPECT_EQ(ends.from(2, 1).first, -1); // no such action
    EXPECT_EQ(ends.to(2, 0).first, 2);

    actions.replace(0, actions[0].copyWith({.startAngle = 90, .layer = 2})); // a drag
    ends.update(actions);
    EXPECT_EQ(ends.from(1, 0).first, 0);

    actions.replace(0, actions[0].copyWith({.id = QStringLiteral("A0")})); // renamed
    ends.update(actions);
    EXPECT_EQ(ends.from(1, 0).first, -1);

    actions.append(act("A9")); // the missing predecessor added
    ends.update(actions);
    EXPECT_EQ(ends.from(2, 1).first, 3);

    actions.append(act("A2")); // a second A2: links leave the first, the lane is the last one's
    ends.update(actions);
    EXPECT_EQ(ends.from(2, 0).first, 1);
    EXPECT_EQ(ends.from(2, 0).last, 4);
    EXPECT_EQ(ends.of(1).last, 4);

    actions.replace(2, actions[2].copyWith({.deps = QList<Dependency>{linked("A9", "A3")}})); // a link removed
    ends.update(actions);
    EXPECT_EQ(ends.from(2, 0).first, 3);
}
