/*
 * Checks the rules that place a new idea relative to an existing one, using tables of names and
 * rectangles with no card or window. A command name is first turned into a direction; that
 * direction then gives the point where the new idea starts, and also decides whether another idea
 * counts as a neighbour on that side.
 */
#include "editor/NewIdeaPlacement.h"

#include <gtest/gtest.h>

using namespace newidea;
using platform::canvas::Bounds;

// The direction must be the very end of the name: "ChildNewIdeaDownwards" contains "Down" but
// gives None, as does a name without any direction.
TEST(NewIdeaPlacement, TheCommandEndingGivesTheDirection)
{
    const struct
    {
        const char *command;
        Direction direction;
    } cases[] = {
        {"ChildNewIdeaDown", Direction::Down},   {"ChildNewIdeaTop", Direction::Top},
        {"ChildNewIdeaRight", Direction::Right}, {"ChildNewIdeaLeft", Direction::Left},
        {"ChildNewIdeaMore", Direction::More},   {"ChildNewIdeaParent", Direction::Parent},
        {"ChildNewIdea", Direction::None},       {"ChildNewIdeaDownwards", Direction::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(directionOf(QString::fromLatin1(c.command)), c.direction) << c.command;
}

TEST(NewIdeaPlacement, TheNewIdeaStartsOneGapBesideTheCurrentOne)
{
    // An idea 100 wide and 40 high at (500, 200).
    const Bounds idea{500, 200, 600, 240};
    // The gap is 30. Down gives 240 + 30 = 270 and Right 600 + 30 = 630. Left and Top also step
    // back by the idea's own size: 500 - 100 - 30 = 370 and 200 - 40 - 30 = 130.
    const struct
    {
        Direction direction;
        QPoint at;
    } cases[] = {
        {Direction::Down, {500, 270}}, {Direction::More, {500, 270}}, {Direction::Right, {630, 200}},
        {Direction::Left, {370, 200}}, {Direction::Top, {500, 130}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newIdeaPoint(c.direction, idea), c.at) << int(c.direction);
    // Near the drawing's edge the point may be negative; the canvas takes it.
    EXPECT_EQ(newIdeaPoint(Direction::Left, Bounds{50, 10, 150, 50}), QPoint(-80, 10));
    EXPECT_EQ(newIdeaPoint(Direction::Top, Bounds{50, 10, 150, 50}), QPoint(50, -60));
}

// The comparison is strict: an idea starting at 240, exactly on the bottom edge, is not below. It
// must also share part of the width, or of the height for Left and Right: 700 to 800 misses 500 to
// 600, while rows 230 to 270 overlap 200 to 240.
TEST(NewIdeaPlacement, ANeighbourCountsOnlyBeyondTheIdeaAndOverlappingAcross)
{
    const Bounds idea{500, 200, 600, 240};
    const struct
    {
        const char *name;
        Bounds other;
        Direction direction;
        bool lies;
    } cases[] = {
        {"below, overlapping", {550, 300, 650, 340}, Direction::Down, true},
        {"below, covering the width", {450, 300, 700, 340}, Direction::Down, true},
        {"below, off to the side", {700, 300, 800, 340}, Direction::Down, false},
        {"touching the bottom edge", {500, 240, 600, 280}, Direction::Down, false},
        {"below, for More", {500, 300, 600, 340}, Direction::More, true},
        {"above", {520, 100, 560, 150}, Direction::Top, true},
        {"above is not below", {520, 100, 560, 150}, Direction::Down, false},
        {"right, overlapping rows", {700, 230, 800, 270}, Direction::Right, true},
        {"right, other row", {700, 300, 800, 340}, Direction::Right, false},
        {"left", {300, 180, 400, 220}, Direction::Left, true},
        {"left is not right", {300, 180, 400, 220}, Direction::Right, false},
        {"no direction for Parent", {500, 300, 600, 340}, Direction::Parent, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(liesInDirection(c.direction, idea, c.other), c.lies) << c.name;
}
