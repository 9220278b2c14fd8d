/*
 * Checks how captured cards are written as text, read back, laid out on a grid and handed over
 * through a queue file. A record is built in memory, turned into bytes and parsed into a plan of
 * positions and associations, with unreadable bytes kept apart. In the queue, appendRecord() adds
 * bytes, claim() moves them into a claim file, and finishClaim() removes that file and puts back
 * what was not used. Until it is finished, a claim is handed out again.
 */
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/CapturedRecords.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using capturedtest::idea;

// The fixed time makes the record text the same on each run, so it can be compared literally.
CapturedCardRecord card(const QString &chapter, std::vector<CapturedIdeaRecord> ideas, int maxCx = 0, int maxCy = 0)
{
    CapturedCardRecord r;
    r.chapterName = chapter;
    r.time = 1700000000;
    r.maxCx = maxCx;
    r.maxCy = maxCy;
    r.ideas = std::move(ideas);
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing file reads differently from an empty one, because a claimed queue must still exist
    // with nothing in it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using testenv::writeFile;

} // namespace

TEST(CapturedCard, RecordTextIsTheFormatWithEscapesAndCrLf)
{
    // The text holds closing tags, an ampersand and a line break, the things that could end a
    // record early or be changed on the way.
    CapturedIdeaRecord root = idea(5, 0, 1, 1, QStringLiteral("{\\rtf1 a</RTF>b</Card>&\n}"));
    root.childId = 6;
    root.width = 40;
    root.height = 17;
    const CapturedCardRecord record = card(QStringLiteral("/home/l/Bio<1>.chp"), {root}, 40, 17);
    // "<" becomes "&l" and "&" becomes "&a", while ">" stays. That way no "</Card>" inside a text
    // can be taken for the end of the record.
    EXPECT_EQ(record.toText(),
              QStringLiteral("<Card><ChapterName>/home/l/Bio&l1>.chp</ChapterName><Time>1700000000</Time>"
                             "<Count>1</Count><MaxCX>40</MaxCX><MaxCY>17</MaxCY><Idea><IdeaID>5</IdeaID>"
                             "<ChildID>6</ChildID><BrotherID>0</BrotherID><ParentID>0</ParentID><XPos>1</XPos>"
                             "<YPos>1</YPos><RTF>{\\rtf1 a&l/RTF>b&l/Card>&a\n}</RTF><Width>40</Width>"
                             "<Height>17</Height></Idea></Card>"));
    const QByteArray bytes = record.toFileBytes();
    // Line breaks become CR LF in the file bytes, not in toText().
    EXPECT_TRUE(bytes.contains("&a\r\n}"));

    // Read back: the text comes back exactly, also outside Latin-1.
    CapturedCardRecord wide = card(QStringLiteral("/home/l/Über ∑.chp"), {idea(1, 0, 1, 1, QStringLiteral("x\n∫ y"))});
    const CapturedCardParse parsed = capturedcard::parse(bytes + wide.toFileBytes());
    ASSERT_EQ(parsed.cards.size(), 2u);
    EXPECT_TRUE(parsed.damaged.isEmpty());
    EXPECT_EQ(parsed.cards[0].chapterPath, record.chapterName);
    EXPECT_EQ(parsed.cards[0].rtfs, std::vector<QString>{root.rtf});
    // The plan keeps the exact bytes of its own record, without those of the record after it.
    EXPECT_EQ(parsed.cards[0].fileBytes, bytes);
    EXPECT_EQ(parsed.cards[1].chapterPath, wide.chapterName);
    EXPECT_EQ(parsed.cards[1].rtfs, std::vector<QString>{QStringLiteral("x\n∫ y")});
}

TEST(CapturedCard, GridStepsPositionsAndAssociations)
{
    struct Case {
        const char *name;
        CapturedCardRecord record;
        // Grid place 1 lies at 8030, and each further place adds one step. MaxCX 150 gives a step
        // of 225, so place 2 is at 8255. MaxCY 60 gives 120, so row 2 is at 8150. Small or
        // negative sizes leave the step at 100.
        std::vector<QPoint> positions;
        // Pairs of parent and child, given as indexes into the ideas and not as IDs. In the long
        // case idea 8 is at index 4 and its parent 3 at index 1, giving {1, 4}. Idea 7 is its own
        // parent and idea 6 names an unknown one, so neither gets a pair.
        std::vector<std::pair<int, int>> associations;
        // 64 bits wide, because twice the largest int, 4294967294, is expected in the last case.
        qint64 rowStep;
    };
    const Case cases[] = {
        {"MaxCX 150 makes the column step 225",
         card("c", {idea(1, 0, 1, 1, "a"), idea(2, 1, 2, 1, "b")}, 150, 40),
         {{8030, 8030}, {8255, 8030}},
         {{0, 1}},
         100},
        {"MaxCY 60 makes the row step 120",
         card("c", {idea(1, 0, 1, 1, "a"), idea(2, 1, 1, 2, "b")}, 10, 60),
         {{8030, 8030}, {8030, 8150}},
         {{0, 1}},
         120},
        {"negative sizes keep the steps",
         card("c", {idea(1, 0, 1, 1, "a"), idea(2, 1, 2, 2, "b")}, -500, -2147483647),
         {{8030, 8030}, {8130, 8130}},
         {{0, 1}},
         100},
        {"one association per idea with a parent, none for a self-parent, map order",
         card("c", {idea(9, 0, 1, 1, "r"), idea(3, 9, 1, 2, "a"), idea(4, 9, 2, 2, "b"), idea(7, 7, 3, 2, "s"),
                    idea(8, 3, 1, 3, "c"), idea(6, 12345, 1, 4, "orphan")}),
         {{8030, 8030}, {8030, 8130}, {8130, 8130}, {8230, 8130}, {8030, 8230}, {8030, 8330}},
         {{0, 1}, {0, 2}, {1, 4}},
         100},
        {"huge positions stay inside the card",
         card("c", {idea(1, 0, 2147483647, -2147483647 - 1, "a")}, 2147483647, 2147483647),
         {{capturedcard::kCardDrawingSize - 1, 0}},
         {},
         qint64(2) * 2147483647},
    };
    for (const Case &c : cases) {
        const CapturedCardParse parsed = capturedcard::parse(c.record.toFileBytes());
        ASSERT_EQ(parsed.cards.size(), 1u) << c.name;
        EXPECT_EQ(parsed.cards[0].positions, c.positions) << c.name;
        EXPECT_EQ(parsed.cards[0].associations, c.associations) << c.name;
        EXPECT_EQ(parsed.cards[0].rowStep, c.rowStep) << c.name;
    }
}

TEST(CapturedCard, MalformedRecordsAreSetAsideAndTheOthersRead)
{
    const QByteArray good = card("good", {idea(1, 0, 1, 1, "a")}).toFileBytes();
    const QByteArray idea1 = "<Idea><IdeaID>1</IdeaID><XPos>1</XPos><YPos>1</YPos><RTF>a</RTF></Idea>";
    // The count has to be there exactly once and before the first idea; each case breaks one part
    // of that rule.
    const QByteArray cases[] = {
        "<Card><ChapterName>x</ChapterName>" + idea1 + "</Card>",                         // no Count
        "<Card><ChapterName>x</ChapterName><Count>1</Count><Count>1</Count>" + idea1 + "</Card>", // two
        "<Card><ChapterName>x</ChapterName>" + idea1 + "<Count>1</Count></Card>",         // Idea first
    };
    for (const QByteArray &bad : cases) {
        // The bad record stands between two good ones, so reading has to pick up again after it.
        const CapturedCardParse parsed = capturedcard::parse(good + bad + good);
        EXPECT_EQ(parsed.cards.size(), 2u) << bad.constData();
        // The damaged bytes are kept exactly, with nothing of the good neighbours.
        EXPECT_EQ(parsed.damaged, bad);
    }
    // A record cut off by a crash is kept, the ones before it are read.
    const QByteArray cut = good.left(good.size() - 5);
    const CapturedCardParse parsed = capturedcard::parse(good + cut);
    EXPECT_EQ(parsed.cards.size(), 1u);
    EXPECT_EQ(parsed.damaged, cut);

    // More ideas than a card may hold.
    std::vector<CapturedIdeaRecord> many(capturedcard::kMaxIdeas + 1, idea(1, 0, 1, 1, "a"));
    const CapturedCardParse tooMany = capturedcard::parse(card("x", many).toFileBytes() + good);
    EXPECT_EQ(tooMany.cards.size(), 1u);
    EXPECT_FALSE(tooMany.damaged.isEmpty());

    // Garbage between records is passed over.
    EXPECT_EQ(capturedcard::parse("junk<Other>1</Other>" + good + "\xff\xfe<Card").cards.size(), 1u);
}

// A good record after any garbage is read, whatever the garbage holds: a
// record's start is the last "<Card>" before its end, and what an unfinished
// record left before it is kept as damaged.
TEST(CapturedCard, AGoodRecordAfterGarbageIsAlwaysRead)
{
    const QByteArray good = card("good", {idea(1, 0, 1, 1, "a")}).toFileBytes();
    QByteArray noise(200 * 1024, '\0');
    // A fixed start value gives the same noise on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    quint32 state = 12345;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        c = char(state >> 24);
    }
    struct Case {
        const char *name;
        QByteArray garbage;
        bool damaged; // something of the garbage is kept
    };
    const Case cases[] = {
        {"binary noise", noise, false},
        {"noise with an unfinished record", noise.left(1000) + "<Card><Count>1" + noise.mid(1000), true},
        {"an unfinished record just before", "<Card><ChapterName>x</ChapterName><Count>1</Count>", true},
        {"two unfinished records", "<Card>a<Card>b", true},
        {"a lead byte of a longer character", noise + "\xe2", false},
        {"a lone close", noise + "</Card>", false},
    };
    for (const Case &c : cases) {
        // The first good record touches the garbage and the second follows a good one; both must
        // be found.
        const CapturedCardParse parsed = capturedcard::parse(c.garbage + good + good);
        EXPECT_EQ(parsed.cards.size(), 2u) << c.name;
        EXPECT_EQ(!parsed.damaged.isEmpty(), c.damaged) << c.name;
        // EXPECT does not stop the test, so back() must not be reached with an empty list.
        if (!parsed.cards.empty())
            EXPECT_EQ(parsed.cards.back().fileBytes, good) << c.name;
    }
}

TEST(CapturedCardFile, ClaimEmptiesTheQueueAndFinishPutsBackTheUnused)
{
    const QString folder = testenv::freshFolder("handover-claim");
    const QString path = folder + "NewCard_FromPickwell.pkw";
    const QByteArray a = card("a", {idea(1, 0, 1, 1, "a")}).toFileBytes();
    const QByteArray b = card("b", {idea(1, 0, 1, 1, "b")}).toFileBytes();
    // No queue file exists yet, which is not an error.
    EXPECT_EQ(capturedcard::claim(path).state, capturedcard::Claim::State::Nothing);

    ASSERT_TRUE(capturedcard::appendRecord(path, a));
    ASSERT_TRUE(capturedcard::appendRecord(path, b));
    capturedcard::Claim first = capturedcard::claim(path);
    ASSERT_EQ(first.state, capturedcard::Claim::State::Claimed);
    EXPECT_EQ(first.bytes, a + b);
    // Claiming leaves the queue in place but empty, and the bytes are then in the claim file, so
    // they survive a crash during the import.
    EXPECT_EQ(readAll(path), "");
    EXPECT_EQ(readAll(capturedcard::claimPathFor(path)), a + b);

    // A card written during the import waits in the queue; a claim file left
    // by a crash comes first at the next claim.
    ASSERT_TRUE(capturedcard::appendRecord(path, a));
    // The first claim was never finished, so its bytes come again. The `a` added meanwhile stays
    // in the queue.
    capturedcard::Claim again = capturedcard::claim(path);
    EXPECT_EQ(again.bytes, a + b);
    // `b` is given back as unused and goes behind the waiting `a`, so the queue then reads a + b.
    ASSERT_TRUE(capturedcard::finishClaim(path, b));
    EXPECT_FALSE(QFile::exists(capturedcard::claimPathFor(path)));
    EXPECT_EQ(readAll(path), a + b);
}

TEST(CapturedCardFile, OutsideFilesAreNeitherFollowedNorReadWhole)
{
    const QString folder = testenv::freshFolder("handover-outside");
    const QString path = folder + "NewCard_FromPickwell.pkw";
    // A link in the file's place: no write goes through it.
    writeFile(folder + "elsewhere", "keep");
    ASSERT_TRUE(QFile::link(folder + "elsewhere", path));
    QString error;
    // Appending must refuse a link and say why, and claiming it reports Busy. The file the link
    // points to keeps its content.
    EXPECT_FALSE(capturedcard::appendRecord(path, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(capturedcard::claim(path).state, capturedcard::Claim::State::Busy);
    EXPECT_EQ(readAll(folder + "elsewhere"), "keep");
    // Removes the link itself, not its target, so a plain file can take its place.
    QFile::remove(path);

    // Over the cap: set aside without reading, and a new queue begins.
    {
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte more than the cap is enough.
        ASSERT_TRUE(big.resize(capturedcard::kMaxFileBytes + 1)); // sparse
    }
    const capturedcard::Claim huge = capturedcard::claim(path);
    EXPECT_EQ(huge.state, capturedcard::Claim::State::SetAside);
    // The oversized file is kept under a new name, which frees the path, so the next append starts
    // a new queue.
    EXPECT_EQ(huge.keptAs, path + ".damaged");
    EXPECT_TRUE(huge.bytes.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(capturedcard::appendRecord(path, "next"));
    EXPECT_EQ(readAll(path), "next");
}

TEST(CapturedCardFile, TwoWritersAtOnceLoseNothing)
{
    const QString folder = testenv::freshFolder("handover-writers");
    const QString path = folder + "NewCard_FromPickwell.pkw";
    constexpr int kEach = 100;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        // Separate processes, not threads, so the exclusion between writers has to work across
        // processes.
        children[w] = fork();
        if (children[w] == 0) {
            for (int i = 0; i < kEach; ++i) {
                // The chapter names the writer and the text holds the running number, which is how
                // loss and order are checked at the end.
                const CapturedCardRecord r = card(QString("w%1").arg(w), {idea(1, 0, 1, 1, QString::number(i))});
                if (!capturedcard::appendRecord(path, r.toFileBytes()))
                    _exit(1);
            }
            // _exit() ends the child at once, without running the parent's exit handlers or
            // flushing its copied buffers a second time.
            _exit(0);
        }
    }
    // Claims run meanwhile, as the study program's imports would.
    QByteArray claimed;
    for (int round = 0; round < 20; ++round) {
        const capturedcard::Claim c = capturedcard::claim(path);
        claimed += c.bytes;
        // An empty second argument means all was used. Without this call the next claim would
        // return the same bytes and the total would be too high.
        capturedcard::finishClaim(path, {});
    }
    for (const pid_t child : children) {
        int status = 0;
        // The last claim must come after both writers have ended, or records could still arrive
        // behind it.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    claimed += capturedcard::claim(path).bytes;
    const CapturedCardParse parsed = capturedcard::parse(claimed);
    EXPECT_TRUE(parsed.damaged.isEmpty());
    // 2 x 100 records: fewer would mean a loss, more a record handed out twice.
    ASSERT_EQ(parsed.cards.size(), size_t(2 * kEach));
    // One counter per writer: the two may mix in any way, but each one's own numbers have to come
    // as 0, 1, 2 and so on.
    int next[2] = {0, 0};
    for (const CapturedCardPlan &plan : parsed.cards) {
        const int w = plan.chapterPath == "w1" ? 1 : 0;
        EXPECT_EQ(plan.rtfs[0], QString::number(next[w]++)); // each writer's order kept
    }
}
