/*
 * Drives CCardHistory through short scripts of pushes and moves and compares the cards that come
 * back. The history owns its entries and keeps a current index, which Back and Forward move and
 * Push sets to the new last entry.
 */
#include "controller/CCardHistory.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CardHistoryEntry> entry(const char *uid)
{
    auto e = std::make_unique<CardHistoryEntry>();
    e->cardUid = QString::fromLatin1(uid);
    return e;
}

// Back and Forward return null at either end, so null gets a printable form that can stand in the
// expected strings.
QString uidOf(const CardHistoryEntry *e) { return e ? e->cardUid : QStringLiteral("<null>"); }

// Each step is an operation and the card it gives ("<null>" for none); a push
// gives nothing to check.
struct Step
{
    char op; // 'P'ush, 'B'ack, 'F'orward
    const char *arg;
};

// Plays the steps in order on the caller's history, which keeps its state for further checks, and
// joins only the results of 'B' and 'F'.
QString run(CCardHistory &history, std::initializer_list<Step> steps)
{
    QStringList out;
    for (const Step &s : steps) {
        switch (s.op) {
        case 'P': history.Push(entry(s.arg)); break;
        case 'B': out << uidOf(history.Back()); break;
        case 'F': out << uidOf(history.Forward()); break;
        }
    }
    return out.join(u' ');
}

TEST(CardHistory, NewHistoryGivesNothingEitherWay)
{
    CCardHistory history;
    EXPECT_EQ(run(history, {{'B', ""}, {'F', ""}}), "<null> <null>");
    EXPECT_EQ(history.CurrentIndex(), -1);
}

TEST(CardHistory, BackAndForwardWalkTheVisits)
{
    CCardHistory history;
    // The third Back finds nothing before A and leaves the index there, so the next Forward gives
    // B and not A.
    EXPECT_EQ(run(history, {{'P', "A"}, {'P', "B"}, {'P', "C"}, {'B', ""}, {'B', ""}, {'B', ""}, {'F', ""},
                            {'F', ""}, {'F', ""}}),
              "B A <null> B C <null>");
}

TEST(CardHistory, PushAfterBackCutsTheForwardEntries)
{
    CCardHistory history;
    // Two steps back put the index on A, so pushing D drops B and C and leaves A, D.
    EXPECT_EQ(run(history, {{'P', "A"}, {'P', "B"}, {'P', "C"}, {'B', ""}, {'B', ""}, {'P', "D"}, {'F', ""}}),
              "B A <null>");
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(uidOf(history.At(0)), "A");
    EXPECT_EQ(uidOf(history.At(1)), "D");
    EXPECT_EQ(history.CurrentIndex(), 1);
}

TEST(CardHistory, SameCardTwiceGivesTwoEntriesAndInitEmpties)
{
    CCardHistory history;
    run(history, {{'P', "A"}, {'P', "A"}});
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(uidOf(history.Back()), "A");
    history.Init();
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Back(), nullptr);
}

} // namespace
