// Chapters: the chapter file, its lock and safe save, naming, the card tree,
// UID renewal and what the loader does with damaged files.
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/SBuffer.h"
#include "platform/system/WorkCount.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestModelServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/QStringPrinter.h"

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using testenv::writeFile;

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QString copyOfFixture(const QString &folderName)
{
    const QString path = testenv::freshFolder(folderName) + QStringLiteral("all_kinds.chp");
    QFile::copy(testenv::fixture(QStringLiteral("model/fixtures/all_kinds.chp")), path);
    return path;
}

QString ideaRecord(std::uint32_t uid1)
{
    return QStringLiteral("<O><Type>Idea</Type><UID1>%1</UID1><UID2>1000</UID2><Text>x</Text></O>").arg(uid1);
}

// A card record holding one idea.
QString cardRecord(std::uint32_t uid1, std::uint32_t parent1, const QString &extra = QString())
{
    return QStringLiteral("\r\n<Card>%1<UID1>%2</UID1><UID2>1000</UID2><UIDParent1>%3</UIDParent1>"
                          "<UIDParent2>1000</UIDParent2>%4</Card>\r\n")
        .arg(ideaRecord(uid1 + 1))
        .arg(uid1)
        .arg(parent1)
        .arg(extra);
}

const QString kHeader = QStringLiteral("<UID1>1700000000</UID1><UID2>1234</UID2>");

class ChapterTest : public ::testing::Test
{
protected:
    platform::ScopedRecordingUi ui;
    ScopedModelServices host;
};

std::unique_ptr<Chapter> loaded(const QString &path)
{
    auto chapter = std::make_unique<Chapter>();
    chapter->SetPath(path);
    EXPECT_TRUE(chapter->Load()) << chapter->LastError().toStdString();
    return chapter;
}

TEST_F(ChapterTest, FixtureWithEveryKindSavesByteIdenticallyTwice)
{
    const QByteArray original = readBytes(testenv::fixture(QStringLiteral("model/fixtures/all_kinds.chp")));
    ASSERT_FALSE(original.isEmpty());
    const QString path = copyOfFixture(QStringLiteral("roundtrip"));
    for (int round = 0; round < 2; ++round) {
        auto chapter = loaded(path);
        ASSERT_EQ(chapter->CardCount(), 2);
        EXPECT_TRUE(chapter->getLoadReport().isEmpty()) << chapter->getLoadReport().lines().join(u'\n').toStdString();
        EXPECT_EQ(chapter->savedByVersion(), 3007);
        Card *first = chapter->CardAt(0);
        ASSERT_EQ(first->ObjectCount(), 7);
        for (int kind = 1; kind <= 5; ++kind) {
            int pos = -1;
            EXPECT_NE(first->NextObjectOfKind(pos, kind), nullptr) << kind;
        }
        EXPECT_EQ(first->Title(), QStringLiteral("Capitals < Europe"));
        EXPECT_EQ(static_cast<Idea *>(first->GetFirstObject())->GetText(), QStringLiteral("{\\rtf1 Paris & Co <b>}"));
        EXPECT_EQ(static_cast<Hyperlink *>(first->objectAt(4))->getChapterFileORWebpageName(),
                  QStringLiteral("https://example.org/?a=1&b=2"));
        EXPECT_EQ(static_cast<ComplexEnhancer *>(first->objectAt(6))->getDataBuffer().Size(), 29u);
        EXPECT_EQ(first->getZoomFactor(), 1.25f);
        chapter->SetModified(true);
        ASSERT_TRUE(chapter->Save());
        EXPECT_EQ(readBytes(path), original) << "round " << round;
    }
    EXPECT_TRUE(original.startsWith(QByteArray("<\0U\0", 4))); // no byte-order mark
    EXPECT_TRUE(original.contains(utf16(QStringLiteral("<VersionQuillarborThatSavedThis>3007<"))));
    EXPECT_TRUE(ui->entries().isEmpty());
}

// Drawings stay in their stored form until a card asks for its drawing: a
// card left alone writes back exactly what it read, even a stored form the
// encoder would not write, and a changed drawing is encoded anew.
TEST_F(ChapterTest, DrawingsAreWrittenBackAsStoredUnlessChanged)
{
    const QString path = copyOfFixture(QStringLiteral("drawings"));
    QByteArray original = readBytes(path);
    // "&x" is no pair the encoder writes; it decodes to the word of "x".
    const QByteArray marker = utf16(QStringLiteral("<MetaDrawBinaryData>E"));
    const qsizetype at = original.indexOf(marker);
    ASSERT_GE(at, 0);
    original.insert(at + marker.size(), utf16(QStringLiteral("&x")));
    writeFile(path, original);

    QByteArray firstDrawing, secondDrawing;
    {
        auto chapter = loaded(path);
        chapter->SetModified(true);
        ASSERT_TRUE(chapter->Save());
        EXPECT_EQ(readBytes(path), original);
        firstDrawing = chapter->CardAt(0)->PictureBytes().ToByteArray();
        secondDrawing = chapter->CardAt(1)->PictureBytes().ToByteArray();
        EXPECT_EQ(firstDrawing.left(2), QByteArray("\x82\x00", 2)); // "x" + 10
        ASSERT_TRUE(chapter->Save()); // decoded, still unchanged
        EXPECT_EQ(readBytes(path), original);

        chapter->CardAt(0)->setPictureBytes(firstDrawing + QByteArray("new"));
        EXPECT_TRUE(chapter->IsModified());
        ASSERT_TRUE(chapter->Save());
    }
    auto chapter = loaded(path);
    EXPECT_EQ(chapter->CardAt(0)->PictureBytes().ToByteArray(), firstDrawing + QByteArray("new"));
    EXPECT_EQ(chapter->CardAt(1)->PictureBytes().ToByteArray(), secondDrawing);
    EXPECT_FALSE(readBytes(path).contains(utf16(QStringLiteral("<MetaDrawBinaryData>O&x"))));
}

// Cards keep views into the text their chapter was read from, and loads and
// saves reuse large buffers: another chapter loaded and saved meanwhile must
// never write into the text a card still reads its drawing from.
TEST_F(ChapterTest, ChaptersReadOneAfterAnotherKeepTheirOwnDrawings)
{
    const QString pathA = copyOfFixture(QStringLiteral("shared_a"));
    const QByteArray originalA = readBytes(pathA);
    const QString pathB = testenv::freshFolder(QStringLiteral("shared_b")) + QStringLiteral("b.chp");
    writeFile(pathB, utf16(kHeader + cardRecord(1700000100, 0, QStringLiteral("<MetaDrawBinaryData>E%1</MetaDrawBinaryData>")
                                                                     .arg(QString(4000, u'x')))));
    auto a = loaded(pathA);
    QByteArray savedB;
    for (int round = 0; round < 3; ++round) {
        auto b = loaded(pathB);
        EXPECT_EQ(b->CardAt(0)->PictureBytes().Size(), 8000u);
        b->SetModified(true);
        ASSERT_TRUE(b->Save());
        if (round == 0)
            savedB = readBytes(pathB);
        EXPECT_EQ(readBytes(pathB), savedB) << "round " << round;
    }
    a->SetModified(true);
    ASSERT_TRUE(a->Save());
    EXPECT_EQ(readBytes(pathA), originalA);
    const QByteArray drawingA = a->CardAt(0)->PictureBytes().ToByteArray();
    a.reset();
    auto b = loaded(pathB);
    auto again = loaded(pathA);
    EXPECT_EQ(again->CardAt(0)->PictureBytes().ToByteArray(), drawingA);
    EXPECT_EQ(b->CardAt(0)->PictureBytes().Size(), 8000u);
}

// A load reads its file a part at a time. Cards and drawings that run over
// the end of a part, a drawing longer than many parts and a chapter UID
// that only comes after the first part are all read as from a whole text,
// and the chapter is written back byte for byte.
TEST_F(ChapterTest, FilesReadInPartsReadAsAWhole)
{
    const QString folder = testenv::freshFolder(QStringLiteral("parts"));
    const auto drawing = [](qsizetype units, char16_t fill) {
        return QStringLiteral("<MetaDrawBinaryData>E%1</MetaDrawBinaryData>").arg(QString(units - 1, QChar(fill)));
    };
    const qsizetype part = Chapter::kReadPartUnits;
    QString cards;
    for (int i = 0; i < 7; ++i)
        cards += cardRecord(1700000100 + 10 * i, 0, drawing(part / 3 + 7 * i, char16_t(u'a' + i)));
    cards += cardRecord(1700000200, 0, drawing(5 * part + 11, u'z'));
    Chapter::setChapterFolder(folder);
    {
        Chapter made;
        made.ReadText(kHeader + cards);
        ASSERT_EQ(made.CardCount(), 8);
        ASSERT_TRUE(made.CreateFileWithName(QStringLiteral("parts")));
    }
    const QString path = folder + QStringLiteral("parts.chp");
    const QByteArray written = readBytes(path);
    ASSERT_GT(written.size(), 14 * part); // more than seven parts
    auto chapter = loaded(path);
    ASSERT_EQ(chapter->CardCount(), 8);
    EXPECT_TRUE(chapter->getLoadReport().isEmpty());
    EXPECT_EQ(chapter->CardAt(7)->PictureBytes().Size(), std::uint32_t(2 * (5 * part + 10)));
    EXPECT_EQ(chapter->CardAt(3)->PictureBytes().ToByteArray().left(2), QByteArray("\x6e\x00", 2)); // "d" + 10
    chapter->SetModified(true);
    ASSERT_TRUE(chapter->Save());
    EXPECT_EQ(readBytes(path), written);

    // The same cards with the chapter's own elements after them; and a
    // file that names no UID anywhere.
    const QString late = folder + QStringLiteral("late.chp");
    writeFile(late, utf16(cards + kHeader));
    auto lateChapter = loaded(late);
    ASSERT_EQ(lateChapter->CardCount(), 8);
    EXPECT_EQ(lateChapter->GetUID(), (CompUID{1700000000, 1234}));
    EXPECT_EQ(lateChapter->CardAt(7)->PictureBytes().Size(), std::uint32_t(2 * (5 * part + 10)));
    lateChapter.reset();
    writeFile(late, utf16(QStringLiteral("<Other>%1</Other><UID").arg(QString(3 * part, u'y'))));
    Chapter none;
    none.SetPath(late);
    EXPECT_FALSE(none.Load());
    EXPECT_EQ(none.LastError(), QStringLiteral("The file is not a chapter file."));
}

// Damaged files read in parts give what the same text read whole gives:
// records cut short, stray tags and long runs placed anywhere across the
// ends of the parts, in files read ahead on a thread of their own and in
// files too short for that.
TEST_F(ChapterTest, DamagedFilesReadInPartsGiveWhatTheWholeTextGives)
{
    const QString folder = testenv::freshFolder(QStringLiteral("partsdamaged"));
    const QStringList pieces = {cardRecord(1700000010, 0), cardRecord(1700000020, 1700000010),
                                QStringLiteral("<Card><O><Type>Idea"), QStringLiteral("</Card>"), QStringLiteral("<"),
                                QStringLiteral(">"), QStringLiteral("</O>"), QStringLiteral("<MetaDrawBinaryData>E")};
    QRandomGenerator random(11);
    static_assert(3 * Chapter::kReadPartUnits >= Chapter::kReadAheadFromUnits
                  && 2 * Chapter::kReadPartUnits <= Chapter::kReadAheadFromUnits);
    for (int round = 0; round < 16; ++round) {
        QString text = kHeader;
        const qsizetype least = round % 2 == 0 ? 3 * Chapter::kReadPartUnits : Chapter::kReadPartUnits + 1;
        while (text.size() < least) {
            text += pieces[int(random.bounded(pieces.size()))];
            if (random.bounded(3) == 0)
                text += QString(int(random.bounded(Chapter::kReadPartUnits / 2)), u'x');
        }
        Chapter whole;
        whole.ReadText(text);
        const QString path = folder + QStringLiteral("d%1.chp").arg(round);
        writeFile(path, utf16(text));
        auto inParts = loaded(path);
        EXPECT_EQ(inParts->CardCount(), whole.CardCount()) << round;
        EXPECT_EQ(inParts->keptRecordCount(), whole.keptRecordCount()) << round;
        // A card whose record names no UID is given a new one on reading.
        static const QRegularExpression uids(QStringLiteral("<UID([12])>\\d+</UID\\1>"));
        EXPECT_TRUE(inParts->buildText().text.replace(uids, "") == whole.buildText().text.replace(uids, "")) << round;
    }
}

// One large case for reading in parts: a card record that never ends, full
// of "<" that begin no closing tag. Each part read must not search the
// record again from its start, or the load grows with the square of it.
TEST_F(ChapterTest, ARecordThatNeverEndsIsReadInLinearTime)
{
    const QString path = testenv::freshFolder(QStringLiteral("endless")) + QStringLiteral("endless.chp");
    QString text = kHeader + cardRecord(1700000010, 0) + QStringLiteral("<Card>");
    const qsizetype units = qsizetype(40) << 20; // read as some 300 parts
    text.reserve(units + 16);
    while (text.size() < units)
        text += QStringLiteral("<x<x<x<x<x<x<x<x");
    writeFile(path, utf16(text));
    const platform::WorkCountScope work;
    auto chapter = loaded(path);
    // Searching the record again from its start after each part costs some
    // 150 times the file.
    EXPECT_LE(work.steps(), 16u * std::uint64_t(units)) << "reading in parts is not linear";
    EXPECT_EQ(chapter->CardCount(), 1);
    EXPECT_EQ(chapter->getLoadReport().lines(),
              QStringList{QStringLiteral("The end of the file could not be read; it is kept unchanged in the file.")});
}

// A card's stored drawing is most of its record and holds no "<": the
// search for the record's end passes over it once, and the card reader
// finds the card's elements without searching it again.
TEST_F(ChapterTest, ADrawingIsSearchedOnceOnReading)
{
    const qsizetype units = qsizetype(8) << 20;
    const QString drawing = QStringLiteral("<MetaDrawBinaryData>E") + QString(units, u'k')
                            + QStringLiteral("</MetaDrawBinaryData>");
    const QString text = kHeader + cardRecord(1700000010, 0, drawing);
    Chapter chapter;
    const platform::WorkCountScope work;
    chapter.ReadText(text);
    ASSERT_EQ(chapter.CardCount(), 1);
    EXPECT_LE(work.steps(), std::uint64_t(units) * 3 / 2) << "the drawing was searched more than once";
    EXPECT_TRUE(chapter.buildText().text.contains(drawing));
}

// The objects of a card are read among the "<" the search for the card's end
// found: an object's long texts are searched once, and each object reads back
// as the same record read on its own gives it.
TEST_F(ChapterTest, ObjectRecordsAreSearchedOnceAndReadAsOnTheirOwn)
{
    const qsizetype textUnits = 4000;
    QString objects;
    for (int i = 0; i < 60; ++i) {
        objects += QStringLiteral("<O><Type>%1</Type><UID1>%2</UID1><UID2>%3</UID2><Text>%4&l&a%5</Text>"
                                  "<Right>%6</Right></O>")
                       .arg(i % 3 == 2 ? QStringLiteral("Hyperlink") : QStringLiteral("Idea"))
                       .arg(1700000100 + i)
                       .arg(1000 + i)
                       .arg(QString(textUnits, QChar(u'a' + i % 26)), QString(i % 7, u'z'))
                       .arg(10 * i);
    }
    const QString body = objects + QStringLiteral("<UID1>1700000010</UID1><UID2>1000</UID2><Title>T</Title>");
    const QString text = kHeader + QStringLiteral("<Card>") + body + QStringLiteral("</Card>");
    Chapter chapter;
    {
        const platform::WorkCountScope work;
        chapter.ReadText(text);
        // Searching each object's record again costs as much once more.
        EXPECT_LE(work.steps(), std::uint64_t(text.size()) * 5 / 4) << "an object's record was searched again";
    }
    ASSERT_EQ(chapter.CardCount(), 1);
    ASSERT_EQ(chapter.CardAt(0)->ObjectCount(), 60);
    Card alone;
    ASSERT_TRUE(alone.ReadXml(body));
    QString read, readAlone;
    chapter.CardAt(0)->WriteXml(read);
    alone.WriteXml(readAlone);
    EXPECT_TRUE(read == readAlone);
    EXPECT_TRUE(read.contains(QString(textUnits, u'a') + QStringLiteral("&l&a")));
}

// A file is read a part at a time, and a card whose record runs over the
// end of a part is looked for again once the next part is in: that search
// goes on where the last one stopped, so each drawing is still searched once.
TEST_F(ChapterTest, ADrawingAcrossTheEndsOfPartsIsSearchedOnceOnLoading)
{
    const qsizetype units = Chapter::kReadPartUnits * 3 / 4;
    QString text = kHeader;
    for (int i = 0; i < 12; ++i) {
        text += cardRecord(1700000010 + 10 * i, 0, QStringLiteral("<MetaDrawBinaryData>E%1</MetaDrawBinaryData>")
                                                        .arg(QString(units + 97 * i, QChar(u'a' + i))));
    }
    const QString path = testenv::freshFolder(QStringLiteral("acrossparts")) + QStringLiteral("across.chp");
    writeFile(path, utf16(text));
    const platform::WorkCountScope work;
    auto chapter = loaded(path);
    ASSERT_EQ(chapter->CardCount(), 12);
    EXPECT_LE(work.steps(), std::uint64_t(text.size()) * 11 / 10) << "a drawing was searched again after a part";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(chapter->CardAt(i)->PictureBytes().Size(), std::uint32_t(2 * (units + 97 * i))) << i;
}

TEST_F(ChapterTest, NewChapterHoldsExactlyTheThreeLeadingElements)
{
    Chapter::setChapterFolder(testenv::freshFolder(QStringLiteral("empty")));
    Chapter chapter;
    ASSERT_TRUE(chapter.CreateFileWithName(QStringLiteral("Empty")));
    EXPECT_EQ(chapter.GetPath(), Chapter::ChapterFolder() + QStringLiteral("Empty.chp"));
    const CompUID uid = chapter.GetUID();
    EXPECT_EQ(readBytes(chapter.GetPath()),
              utf16(QStringLiteral("<UID1>%1</UID1><UID2>%2</UID2><VersionQuillarborThatSavedThis>3007"
                                   "</VersionQuillarborThatSavedThis>")
                        .arg(uid.uid1)
                        .arg(uid.uid2)));
}

TEST_F(ChapterTest, ElementsInAnyOrderAndNoUID1)
{
    const QString folder = testenv::freshFolder(QStringLiteral("order"));
    writeFile(folder + "a.chp", utf16(QStringLiteral("<VersionQuillarborThatSavedThis>12</VersionQuillarborThatSavedThis>"
                                                      "<UID2>7</UID2><UID1>42</UID1>")));
    auto chapter = loaded(folder + "a.chp");
    EXPECT_EQ(chapter->GetUID(), (CompUID{42, 7}));
    EXPECT_EQ(chapter->savedByVersion(), 12);
    EXPECT_EQ(chapter->CardCount(), 0);

    for (const QString &text : {QString(), QStringLiteral("<UID2>7</UID2>")}) {
        writeFile(folder + "b.chp", utf16(text));
        Chapter other;
        other.SetPath(folder + "b.chp");
        EXPECT_FALSE(other.Load());
        EXPECT_FALSE(other.hasOpenFile());
    }
}

TEST_F(ChapterTest, DeletedCardsAndObjectsVanishFromTheSavedFile)
{
    const QString path = copyOfFixture(QStringLiteral("deleting"));
    {
        auto chapter = loaded(path);
        chapter->SetModified(false);
        Card *first = chapter->CardAt(0);
        // A model-only deletion: the card's own flag stays clear.
        first->objectAt(5)->SetDeleted(true);
        EXPECT_TRUE(chapter->IsModified());
        chapter->CardAt(1)->SetDeleted(true);
        EXPECT_TRUE(chapter->SaveWithRetry());
        EXPECT_EQ(chapter->CardCount(), 2);
        EXPECT_FALSE(chapter->IsModified());
    }
    auto chapter = loaded(path);
    ASSERT_EQ(chapter->CardCount(), 1);
    Card *first = chapter->CardAt(0);
    EXPECT_EQ(first->ObjectCount(), 6);
    int pos = -1;
    EXPECT_EQ(first->NextObjectOfKind(pos, CardObject::KindEnhancer), nullptr);
}

// A card whose last idea was deleted is written, and read back into the
// tree: its title, drawing and its children's parent survive. Before, it was
// kept as an unread record that was in no tree and could not be removed.
TEST_F(ChapterTest, ACardLeftWithoutIdeasReadsBackWithItsTitleAndChildren)
{
    const QString path = copyOfFixture(QStringLiteral("idealess"));
    CompUID emptied;
    int cards = 0;
    std::size_t children = 0;
    {
        auto chapter = loaded(path);
        Card *card = chapter->CardAt(0);
        emptied = card->GetUID();
        card->SetTitle(QStringLiteral("Verbs"));
        for (CardObject *object : card->Objects())
            object->SetDeleted(true);
        auto child = chapter->NewCard();
        child->AddObject(std::make_unique<Idea>());
        Card *childCard = child.get();
        ASSERT_TRUE(chapter->InsertCard(child, card, 0));
        EXPECT_EQ(chapter->buildText().ideaLessCards, 1);
        ASSERT_TRUE(chapter->Save());
        EXPECT_EQ(ui->noticeTexts(), QStringList());
        EXPECT_EQ(childCard->GetParentUID(), emptied);
        cards = chapter->CardCount();
        children = chapter->childCards(card).size();
    }
    auto again = loaded(path);
    EXPECT_EQ(again->keptRecordCount(), 0);
    EXPECT_TRUE(again->getLoadReport().isEmpty()) << again->getLoadReport().lines().join(u'\n').toStdString();
    ASSERT_EQ(again->CardCount(), cards);
    Card *card = again->FindCardByUID(emptied);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Title(), QStringLiteral("Verbs"));
    EXPECT_FALSE(card->hasLiveIdea());
    EXPECT_EQ(again->childCards(card).size(), children);
}

// The reader reads every card the writer writes: each shape of card the
// model can make comes back with the same record, in the same tree.
TEST_F(ChapterTest, EveryShapeOfCardReadsBackAsWritten)
{
    const QString path = testenv::freshFolder(QStringLiteral("shapes")) + QStringLiteral("shapes.chp");
    const QByteArray drawing("drawing bytes \0\1\2", 17);
    auto owned = std::make_unique<Chapter>();
    Chapter &chapter = *owned;
    const auto add = [&](Card *parent, const QString &title, const std::function<void(Card &)> &fill) {
        auto card = chapter.NewCard();
        card->SetTitle(title);
        fill(*card);
        Card *made = card.get();
        EXPECT_TRUE(chapter.InsertCard(card, parent, parent ? 0 : 2)) << title.toStdString();
        return made;
    };
    const auto idea = [](Card &card) { return card.AddObject(std::make_unique<Idea>()); };
    Card *plain = add(nullptr, QStringLiteral("one idea"), [&](Card &card) { idea(card); });
    Card *emptied = add(nullptr, QStringLiteral("ideas deleted"), [&](Card &card) {
        idea(card)->SetDeleted(true);
        idea(card)->SetDeleted(true);
        card.setPictureBytes(drawing);
    });
    add(emptied, QString(), [](Card &) {}); // no objects, no title, under an idea-less card
    add(emptied, QStringLiteral("only links"), [](Card &card) {
        card.AddObject(std::make_unique<Hyperlink>());
        card.AddObject(std::make_unique<Assoc>());
    });
    add(plain, QStringLiteral("every kind"), [&](Card &card) {
        idea(card);
        card.AddObject(std::make_unique<Assoc>());
        card.AddObject(std::make_unique<Hyperlink>());
        card.AddObject(std::make_unique<Enhancer>());
        card.AddObject(std::make_unique<ComplexEnhancer>());
        card.setPictureBytes(drawing);
    });
    Card *gone = add(plain, QStringLiteral("deleted card"), [&](Card &card) { idea(card); });
    gone->SetDeleted(true);
    chapter.SetPath(path);
    ASSERT_TRUE(chapter.ChooseNameAndCreate(true));
    const Chapter::Text written = chapter.buildText();
    EXPECT_EQ(written.ideaLessCards, 3);
    struct Expected
    {
        CompUID uid, parent;
        QString title;
        bool idea;
    };
    std::vector<Expected> expected;
    for (const Card *card : chapter.Cards())
        if (!card->IsDeleted())
            expected.push_back({card->GetUID(), card->GetParentUID(), card->Title(), card->hasLiveIdea()});
    const CompUID emptiedUid = emptied->GetUID();
    owned.reset(); // lets go of the file

    auto again = loaded(path);
    EXPECT_EQ(again->keptRecordCount(), 0);
    EXPECT_TRUE(again->getLoadReport().isEmpty()) << again->getLoadReport().lines().join(u'\n').toStdString();
    EXPECT_EQ(again->CardCount(), 5);
    EXPECT_TRUE(again->buildText().text == written.text);
    for (const Expected &card : expected) {
        const Card *read = again->FindCardByUID(card.uid);
        ASSERT_NE(read, nullptr) << card.title.toStdString();
        EXPECT_EQ(read->Title(), card.title);
        EXPECT_EQ(read->GetParentUID(), card.parent) << card.title.toStdString();
        EXPECT_EQ(read->hasLiveIdea(), card.idea) << card.title.toStdString();
    }
    const SBuffer &picture = again->FindCardByUID(emptiedUid)->PictureBytes();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(picture.Data()), qsizetype(picture.Size())), drawing);
}

TEST_F(ChapterTest, SecondOpenFailsInThisProcessAndAnother)
{
    const QString path = copyOfFixture(QStringLiteral("lock"));
    auto chapter = loaded(path);
    Chapter second;
    second.SetPath(path);
    EXPECT_FALSE(second.Load());
    EXPECT_EQ(second.CardCount(), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Chapter other;
        other.SetPath(path);
        _exit(other.Load() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process could open the chapter";

    chapter.reset();
    EXPECT_TRUE(second.Load()); // closing releases the file
}

// Builds a chapter of `cards` cards, each with a drawing of `drawingBytes`.
void fillChapter(Chapter &chapter, int cards, int drawingBytes, char fill)
{
    for (int i = 0; i < cards; ++i) {
        auto card = chapter.NewCard();
        card->AddObject(std::make_unique<Idea>());
        const QByteArray drawing(drawingBytes, fill);
        card->setPictureBytes(drawing);
        ASSERT_TRUE(chapter.InsertCard(card, nullptr, 2));
    }
}

// A save killed at any point leaves either the old chapter or the new one,
// byte for byte, and nothing beside it but the lock. The kills land before
// the save starts, at several depths of the write, and once every byte is
// written (while the file is synced and renamed), each several times: a
// writer that wrote in place would leave a cut or mixed file at one of them.
TEST_F(ChapterTest, ProcessKilledWhileSavingLeavesTheOldOrTheNewFileWhole)
{
    const QString folder = testenv::freshFolder(QStringLiteral("killed"));
    Chapter::setChapterFolder(folder);
    QByteArray before;
    {
        Chapter chapter;
        fillChapter(chapter, 200, 40000, 'a');
        ASSERT_TRUE(chapter.CreateFileWithName(QStringLiteral("Big")));
        before = readBytes(chapter.GetPath());
    }
    const QString path = folder + QStringLiteral("Big.chp");
    const auto recolour = [](Chapter &chapter) {
        for (int i = 0; i < chapter.CardCount(); ++i)
            chapter.CardAt(i)->setBGColor(0x123456);
    };
    // The new version, made the same way in a folder of its own.
    QByteArray after;
    {
        const QString other = testenv::freshFolder(QStringLiteral("killed-new"));
        writeFile(other + QStringLiteral("Big.chp"), before);
        Chapter chapter;
        chapter.SetPath(other + QStringLiteral("Big.chp"));
        ASSERT_TRUE(chapter.Load());
        recolour(chapter);
        ASSERT_TRUE(chapter.Save());
        after = readBytes(other + QStringLiteral("Big.chp"));
    }
    ASSERT_NE(after, before);
    ASSERT_GT(after.size(), qsizetype(4) << 20) << "too small to be killed part way through";
    Chapter::setChapterFolder(folder);

    // Bytes the child has written, from the kernel's count of its writes.
    const auto written = [](pid_t pid) -> qint64 {
        QFile f(QStringLiteral("/proc/%1/io").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    };
    // Where to kill: before the save (at the child's word that it is about
    // to save), after a share of the new bytes, or after all of them.
    const double points[] = {0.0, 0.1, 0.5, 0.9, 1.0};
    // What a kill between naming the new file and the rename leaves, and a
    // learner's own copy: the next load removes the first only.
    writeFile(folder + QStringLiteral(".Big.chp.saving-AbCdEf"), after);
    writeFile(folder + QStringLiteral("Big.chp.backup"), before);
    int outcomes[2] = {0, 0}; // old, new
    for (int round = 0; round < 3; ++round) {
        for (const double point : points) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", killed at " << point);
            writeFile(path, before);
            testprocess::ChildProcess saver([&](const testprocess::ChildProcess::Say &say) {
                Chapter chapter;
                chapter.SetPath(path);
                if (!chapter.Load())
                    return 2;
                recolour(chapter);
                if (!say('s'))
                    return 3;
                chapter.Save();
                return 0;
            });
            ASSERT_TRUE(saver.piped());
            const pid_t child = saver.pid();
            ASSERT_GE(child, 0);
            char word = 0;
            const bool saving = saver.readWord(word) == 1;
            if (saving && point > 0.0) {
                const qint64 start = written(child);
                const qint64 goal = start + qint64(point * double(after.size()));
                int status = 0;
                // Stops when the goal is passed or the child is gone.
                while (waitpid(child, &status, WNOHANG) == 0) {
                    const qint64 now = written(child);
                    if (now < 0 || now >= goal)
                        break;
                    usleep(50);
                }
            }
            const int status = saver.killAndReap().status;
            ASSERT_TRUE(saving || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "the child could not load the chapter";

            const QByteArray now = readBytes(path);
            const bool old = now == before;
            ASSERT_TRUE(old || now == after) << "the chapter is neither the old nor the new one: " << now.size()
                                             << " bytes against " << before.size() << " or " << after.size();
            ++outcomes[old ? 0 : 1];
            auto chapter = loaded(path);
            ASSERT_EQ(chapter->CardCount(), 200);
            EXPECT_EQ(chapter->CardAt(199)->getBGColor(), old ? 0xFFFFFFu : 0x123456u);
            chapter.reset();
            QStringList others = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            others.removeAll(QStringLiteral("Big.chp"));
            others.removeAll(QStringLiteral(".Big.chp.lock"));
            others.removeAll(QStringLiteral("Big.chp.backup"));
            EXPECT_EQ(others, QStringList()) << "a temporary file was left";
        }
    }
    EXPECT_EQ(readBytes(folder + QStringLiteral("Big.chp.backup")), before);
    // Printed so that a run on a slow machine shows where its kills landed.
    std::printf("killed saves: %d left the old chapter, %d the new one\n", outcomes[0], outcomes[1]);
}

// A load lists the chapter's folder for what interrupted saves left once in
// a run, and again only where one may have been cut short since: when a
// holder of the chapter ended without letting go of its lock (killed or
// crashed), which leaves its lock file behind.
TEST_F(ChapterTest, ALoadListsTheFolderForLeftoversOnlyAfterASaveMayHaveBeenCutShort)
{
    const QString folder = testenv::freshFolder(QStringLiteral("swept"));
    const QString path = folder + QStringLiteral("Swept.chp");
    const QString leftover = folder + QStringLiteral(".Swept.chp.saving-Ab12Cd");
    writeFile(path, utf16(kHeader));
    writeFile(leftover, QByteArray("half a save"));
    loaded(path);
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the first load of the run left it";
    writeFile(leftover, QByteArray("half a save"));
    loaded(path);
    EXPECT_TRUE(QFileInfo::exists(leftover)) << "the folder was listed again with no holder cut short";
    writeFile(folder + QStringLiteral(".Swept.chp.lock"), QByteArray()); // what a killed holder leaves
    loaded(path);
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a holder cut short, and its leftover stayed";
}

struct NamingCase
{
    const char *name;
    QString answer; // the dialog's answer; empty for cancel
    QString box;    // the box expected, empty for none
};

// Before any chapter was opened or named, a new one is offered in the
// learner's documents folder (home where there is none), not in whatever
// folder the program happened to be started from.
TEST_F(ChapterTest, ANewChapterIsFirstOfferedInTheDocumentsFolder)
{
    Chapter::setChapterFolder(QString());
    Chapter chapter;
    const QFileInfo prompt(chapter.NewNamePrompt());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_TRUE(prompt.isAbsolute()) << prompt.filePath().toStdString();
    EXPECT_EQ(QDir::cleanPath(prompt.absolutePath()), QDir::cleanPath(expected));
    const QString folder = testenv::freshFolder(QStringLiteral("offered"));
    Chapter::setChapterFolder(folder);
    EXPECT_EQ(chapter.NewNamePrompt(), folder + QStringLiteral("Type your NEW Chapter Name"));
}

TEST_F(ChapterTest, NamingRefusalsShowTheirTexts)
{
    const QString folder = testenv::freshFolder(QStringLiteral("naming"));
    writeFile(folder + "Taken.chp", utf16(kHeader));
    // A link to nowhere is a name in use too: saving through it would make
    // a file wherever it points.
    ASSERT_TRUE(QFile::link(folder + "nowhere/x.chp", folder + "Link.chp"));
    const QString chars = QStringLiteral(
        "Cannot have the following list of characters in the name of the chapter.\r\n' /\\:*?\"<>|.  ' \r\n   AND \r\n"
        " There are certain reserved chapternames that you cannot use.");
    const NamingCase cases[] = {
        {"existing file", folder + "Taken.chp", "'" + folder + "Taken.chp' Chapter Name Already In Use - cancelling"},
        {"dangling link", folder + "Link.chp", "'" + folder + "Link.chp' Chapter Name Already In Use - cancelling"},
        {"dot inside", folder + "a.b", chars},
        {"bar", folder + "x|y.chp", chars},
        {"star", folder + "x*.chp", chars},
        {"prompt unchanged", folder + "Type your NEW Chapter Name", QString()},
        {"cancelled", QString(), QString()},
    };
    for (const NamingCase &c : cases) {
        ui->clear();
        Chapter::setChapterFolder(folder);
        Chapter chapter;
        if (!c.answer.isEmpty())
            ui->pushText(c.answer);
        else
            ui->pushText(std::nullopt);
        EXPECT_FALSE(chapter.ChooseNameAndCreate(false)) << c.name;
        EXPECT_EQ(ui->boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.name;
        ASSERT_FALSE(ui->entries().isEmpty());
        EXPECT_EQ(ui->entries().first().title, QStringLiteral("       ***** Confirm Name And Location for Chapter *****"));
        EXPECT_EQ(ui->entries().first().text, QStringLiteral("Quillarbor Chapter Files (*.chp)")) << c.name;
        EXPECT_FALSE(chapter.hasOpenFile());
    }
    EXPECT_EQ(readBytes(folder + "Taken.chp"), utf16(kHeader)); // never overwritten
}

TEST_F(ChapterTest, SaveFailuresAndRetryAsk)
{
    Chapter chapter;
    EXPECT_FALSE(chapter.Save());
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed Save Chapter As No File Opened!")});

    ui->clear();
    chapter.SetModified(true);
    ui->pushText(std::nullopt);
    ui->pushAnswer(platform::MsgResult::Yes);
    ui->pushText(std::nullopt);
    ui->pushAnswer(platform::MsgResult::No);
    // Giving up is reported, so no caller takes the chapter for saved.
    EXPECT_FALSE(chapter.SaveWithRetry());
    EXPECT_TRUE(chapter.IsModified());
    EXPECT_EQ(ui->boxTexts(), (QStringList{QStringLiteral("FailedToSaveChapterTryAgain?"),
                                           QStringLiteral("FailedToSaveChapterTryAgain?")}));
    // The box keeps the program's name as its title.
    EXPECT_EQ(ui->lastBoxTitle(), QString());
}

// A rename whose save fails leaves the chapter on its old file, still
// locked. Before, the new file's lock replaced the old one before the save,
// and a failed save kept it: a second window could then open the old file
// while the first went on saving into it. A full disk is simulated with
// RLIMIT_FSIZE, which binds root too.
TEST_F(ChapterTest, AFailedRenameKeepsTheOldFileLocked)
{
    const QString path = copyOfFixture(QStringLiteral("failedrename"));
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    auto chapter = loaded(path);
    chapter->CardAt(0)->SetTitle(QStringLiteral("changed"));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool renamed = chapter->CreateFileWithName(QStringLiteral("Renamed"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(renamed);
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("FailedToSaveChapter")});
    // Which file, and why: the box's own text stays as it is.
    const QString detail = ui->lastBoxDetail();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("File: ") + folder + QStringLiteral("Renamed.chp\n"))) << detail.toStdString();
    EXPECT_GT(detail.size(), QStringLiteral("File: \n").size() + folder.size() + 11) << detail.toStdString();
    EXPECT_EQ(chapter->GetPath(), path);
    EXPECT_TRUE(chapter->hasOpenFile());
    EXPECT_TRUE(chapter->IsModified());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Renamed.chp"))); // nothing half made
    Chapter second;
    second.SetPath(path);
    EXPECT_FALSE(second.Load()) << "the old file was unlocked";

    // Saving into its own file fails the same way: both boxes name the file.
    ui->clear();
    ui->pushAnswer(platform::MsgResult::Ok);
    ui->pushAnswer(platform::MsgResult::No);
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool retried = chapter->SaveWithRetry();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, ignored);
    EXPECT_FALSE(retried);
    ASSERT_EQ(ui->boxTexts(), (QStringList{QStringLiteral("FailedToSaveChapter"),
                                           QStringLiteral("FailedToSaveChapterTryAgain?")}));
    for (const auto &entry : ui->entries())
        EXPECT_TRUE(entry.detail.startsWith(QStringLiteral("File: ") + path + u'\n')) << entry.detail.toStdString();
    ASSERT_TRUE(chapter->Save()); // still into its own file
}

// The lock is on what the file is: a symbolic link, a hard link or another
// spelling of an open chapter cannot open it again. Before, the lock was
// keyed on the path as spelled, and two windows saved into one file.
TEST_F(ChapterTest, LinksToAnOpenChapterCannotOpenItAgain)
{
    const QString path = copyOfFixture(QStringLiteral("links"));
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    const QString folderName = QFileInfo(QFileInfo(path).absolutePath()).fileName();
    auto chapter = loaded(path);
    ASSERT_EQ(symlink(QFile::encodeName(path).constData(), QFile::encodeName(folder + "sym.chp").constData()), 0);
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(folder + "hard.chp").constData()), 0);
    const QString spellings[] = {folder + "sym.chp", folder + "hard.chp", folder + "./all_kinds.chp",
                                 folder + "../" + folderName + "/all_kinds.chp"};
    for (const QString &other : spellings) {
        Chapter second;
        second.SetPath(other);
        EXPECT_FALSE(second.Load()) << other.toStdString();
        EXPECT_EQ(second.LastError(), QStringLiteral("The file is in use.")) << other.toStdString();
    }
    // A save gives the file a new inode; a hard link made after it is
    // caught too.
    chapter->SetModified(true);
    ASSERT_TRUE(chapter->Save());
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(folder + "hard2.chp").constData()), 0);
    Chapter afterSave;
    afterSave.SetPath(folder + "hard2.chp");
    EXPECT_FALSE(afterSave.Load());
    chapter.reset();
    EXPECT_TRUE(afterSave.Load()); // closing releases every spelling
}

// A FIFO, a folder or a device named as a chapter or an embedded file is
// refused before it is opened. Before, a FIFO hung the loader for ever and
// left its lock file behind.
TEST_F(ChapterTest, WhatIsNoRegularFileIsRefusedBeforeOpening)
{
    const QString folder = testenv::freshFolder(QStringLiteral("fifo"));
    const QString pipe = folder + QStringLiteral("pipe.chp");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QDir().mkpath(folder + QStringLiteral("dir.chp"));
    for (const QString &path : {pipe, folder + QStringLiteral("dir.chp"), QStringLiteral("/dev/zero")}) {
        const QString refusal = QStringLiteral("'%1' is not a regular file, so it cannot be read.").arg(path);
        Chapter chapter;
        chapter.SetPath(path);
        EXPECT_FALSE(chapter.Load());
        EXPECT_EQ(chapter.LastError(), refusal);
        EXPECT_FALSE(chapter.hasOpenFile());
        SBuffer buffer;
        QString error;
        EXPECT_FALSE(buffer.LoadFile(path, &error));
        EXPECT_EQ(error, refusal);
        ui->clear();
        ComplexEnhancer sound;
        EXPECT_FALSE(sound.loadEmbeddedFile(1, path));
        EXPECT_EQ(ui->boxTexts(), QStringList{refusal});
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("dir.chp"), QStringLiteral("pipe.chp")}));
}

// A chapter in a folder the learner may only read opens; a save that cannot
// write there says so, naming the folder, and offers to save elsewhere; the
// file and the changes are kept. Before, it could not be opened at all
// ("Permission denied", naming no folder).
TEST_F(ChapterTest, AChapterInAReadOnlyFolderOpensAndSavesElsewhere)
{
    const QString readOnly = testenv::freshFolder(QStringLiteral("readonly"));
    const QString own = testenv::freshFolder(QStringLiteral("writable"));
    const QString path = readOnly + QStringLiteral("all_kinds.chp");
    ASSERT_TRUE(QFile::copy(testenv::fixture(QStringLiteral("model/fixtures/all_kinds.chp")), path));
    const QByteArray before = readBytes(path);
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Root may write anywhere: the folder is read-only to the user who runs
    // the work, by ownership for nobody, by its mode for anyone else.
    if (geteuid() == 0)
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()), 0);
    else
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString question = QStringLiteral("The chapter cannot be saved, because the folder '%1' cannot be written "
                                            "to.\r\nSave it somewhere else?")
                                 .arg(QFileInfo(path).canonicalPath());
    const int failed = testenv::asUnprivileged(
        [&] {
            Chapter chapter;
            chapter.SetPath(path);
            if (!chapter.Load())
                return 1;
            chapter.CardAt(0)->SetTitle(QStringLiteral("changed"));
            ui->clear();
            ui->pushAnswer(platform::MsgResult::No);
            if (chapter.Save() || ui->boxTexts() != QStringList{question} || !chapter.IsModified())
                return 2;
            ui->clear();
            ui->pushAnswer(platform::MsgResult::Yes);
            ui->pushText(own + QStringLiteral("Elsewhere.chp"));
            if (!chapter.Save() || chapter.GetPath() != own + QStringLiteral("Elsewhere.chp"))
                return 3;
            if (chapter.IsModified())
                return 4;
            // Saving with retries ends at the learner's No: trying again
            // would only ask the same question of the same folder.
            Chapter again;
            again.SetPath(path);
            if (!again.Load())
                return 5;
            again.CardAt(0)->SetTitle(QStringLiteral("changed again"));
            ui->clear();
            ui->pushAnswer(platform::MsgResult::No);
            ui->pushAnswer(platform::MsgResult::No); // for a question that must not come
            if (again.SaveWithRetry() || ui->boxTexts() != QStringList{question} || !again.IsModified())
                return 6;
            return 0;
        },
        own);
    QFile::setPermissions(readOnly, open);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(readBytes(own + QStringLiteral("Elsewhere.chp")).contains(utf16(QStringLiteral("<Title>changed</Title>"))));
}

TEST_F(ChapterTest, CreateFileWithNameKeepsTheFormerFile)
{
    const QString path = copyOfFixture(QStringLiteral("rename"));
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    auto chapter = loaded(path);
    const QByteArray before = readBytes(path);
    EXPECT_FALSE(chapter->CreateFileWithName(QStringLiteral("bad.name")));
    EXPECT_EQ(chapter->GetPath(), path);
    ASSERT_TRUE(chapter->CreateFileWithName(QStringLiteral("Renamed")));
    EXPECT_EQ(chapter->GetPath(), folder + QStringLiteral("Renamed.chp"));
    EXPECT_EQ(readBytes(path), before);
    Chapter former;
    former.SetPath(path);
    EXPECT_TRUE(former.Load()); // released by the rename
    EXPECT_EQ(chapter->DisplayName(true), QStringLiteral("Renamed   (") + folder + QStringLiteral("Renamed.chp)"));
    EXPECT_EQ(chapter->DisplayName(false), folder + QStringLiteral("Renamed.chp"));
    EXPECT_EQ(Chapter().DisplayName(true), QStringLiteral("Type your NEW Chapter Name"));
}

TEST_F(ChapterTest, LoadingSetsTheChapterFolderExceptForTheTutorial)
{
    const QString folder = testenv::freshFolder(QStringLiteral("tutorial"));
    writeFile(folder + "Hands_On_Tutorial.chp", utf16(kHeader));
    Chapter::setChapterFolder(QStringLiteral("/elsewhere/"));
    loaded(folder + "Hands_On_Tutorial.chp");
    EXPECT_EQ(Chapter::ChapterFolder(), QStringLiteral("/elsewhere/"));
    writeFile(folder + "Other.chp", utf16(kHeader));
    loaded(folder + "Other.chp");
    EXPECT_EQ(Chapter::ChapterFolder(), folder);
}

// ---- the tree ----

// Cards by name with their parents, in list order; "-" marks a deleted card.
std::unique_ptr<Chapter> treeOf(const std::vector<std::pair<QString, QString>> &cards, std::map<QString, Card *> &byName)
{
    auto chapter = std::make_unique<Chapter>();
    for (const auto &[name, parent] : cards) {
        auto card = chapter->NewCard();
        card->SetTitle(name);
        if (!parent.isEmpty())
            card->setParentUID(byName.at(parent)->GetUID());
        byName[name] = card.get();
        if (name.startsWith(u'-'))
            card->SetDeleted(true);
        EXPECT_TRUE(chapter->InsertCard(card, nullptr, 2));
    }
    return chapter;
}

QString titles(Chapter &chapter)
{
    QStringList out;
    for (int i = 0; i < chapter.CardCount(); ++i)
        out << chapter.CardAt(i)->Title();
    return out.join(u' ');
}

TEST_F(ChapterTest, InsertCardPlacesByMode)
{
    struct Case
    {
        QString reference;
        int mode;
        bool result;
        QString order;
        QString parent;
    } const cases[] = {
        {"A1", 1, true, "A A1 X A2 B", "A"},
        {"A2", 1, true, "A A1 A2 X B", "A"},
        {"B", 1, true, "A A1 A2 B X", ""},
        {"A", 0, true, "A X A1 A2 B", "A"},
        {"A", 1, true, "A A1 A2 X B", ""},
        {"A2", -1, true, "A A1 X A2 B", "A"},
        {"", 2, true, "A A1 A2 B X", ""},
        {"B", 2, false, "A A1 A2 B", ""},
        {"", 0, false, "A A1 A2 B", ""},
        {"", 1, false, "A A1 A2 B", ""},
        {"", -1, false, "A A1 A2 B", ""},
        {"A", 7, true, "A A1 A2 B", ""},
    };
    for (const Case &c : cases) {
        std::map<QString, Card *> cards;
        auto chapter = treeOf({{"A", ""}, {"A1", "A"}, {"A2", "A"}, {"B", ""}}, cards);
        auto x = chapter->NewCard();
        x->SetTitle(QStringLiteral("X"));
        Card *xp = x.get();
        const QString label = c.reference + " mode " + QString::number(c.mode);
        EXPECT_EQ(chapter->InsertCard(x, c.reference.isEmpty() ? nullptr : cards.at(c.reference), c.mode), c.result)
            << label.toStdString();
        EXPECT_EQ(titles(*chapter), c.order) << label.toStdString();
        if (c.result && !x)
            EXPECT_EQ(xp->GetParentUID(), c.parent.isEmpty() ? CompUID{} : cards.at(c.parent)->GetUID())
                << label.toStdString();
    }
}

TEST_F(ChapterTest, InsertCountsDeletedCardsInTheFullList)
{
    std::map<QString, Card *> cards;
    auto chapter = treeOf({{"-D", ""}, {"-E", ""}, {"A", ""}, {"A1", "A"}, {"B", ""}}, cards);
    auto x = chapter->NewCard();
    x->SetTitle(QStringLiteral("X"));
    ASSERT_TRUE(chapter->InsertCard(x, cards.at("A1"), -1));
    EXPECT_EQ(titles(*chapter), QStringLiteral("-D -E A X A1 B"));
    auto y = chapter->NewCard();
    EXPECT_FALSE(chapter->InsertCard(y, cards.at("-D"), 0)); // a deleted reference is none
    EXPECT_NE(y, nullptr);
}

TEST_F(ChapterTest, DepthsAndNextSiblings)
{
    std::map<QString, Card *> cards;
    auto chapter = treeOf({{"A", ""}, {"A1", "A"}, {"A1a", "A1"}, {"-A1b", "A1"}, {"A2", "A"}, {"B", ""}}, cards);
    chapter->ComputeDepths();
    QList<int> depths;
    for (int i = 0; i < chapter->CardCount(); ++i)
        depths << chapter->CardAt(i)->Depth();
    EXPECT_EQ(depths, (QList<int>{1, 2, 3, 3, 2, 1}));

    struct Case
    {
        QString card, next, higher;
    } const cases[] = {{"A", "B", ""}, {"A1", "A2", ""}, {"A1a", "", "A2"}, {"A2", "", "B"}, {"B", "", ""}};
    for (const Case &c : cases) {
        Card *higher = reinterpret_cast<Card *>(1);
        Card *next = chapter->NextCardAtDepth(cards.at(c.card), higher);
        EXPECT_EQ(next, c.next.isEmpty() ? nullptr : cards.at(c.next)) << c.card.toStdString();
        EXPECT_EQ(higher, c.higher.isEmpty() ? nullptr : cards.at(c.higher)) << c.card.toStdString();
    }
}

TEST_F(ChapterTest, RenewAllUIDsKeepsEveryLinkAndTheTree)
{
    auto chapter = loaded(copyOfFixture(QStringLiteral("renew")));
    Card *first = chapter->CardAt(0);
    Card *second = chapter->CardAt(1);
    const CompUID oldFirst = first->GetUID();
    const QString oldIdeaTag = first->objectAt(1)->GetCompUID();
    chapter->RenewAllUIDs();

    EXPECT_NE(first->GetUID(), oldFirst);
    EXPECT_EQ(second->GetParentUID(), first->GetUID());
    EXPECT_EQ(static_cast<Assoc *>(first->objectAt(2))->getUIDLinkedTo(), first->objectAt(1)->GetCompUID());
    auto *wormhole = static_cast<Hyperlink *>(first->objectAt(3));
    EXPECT_EQ(wormhole->getCardUID(), second->GetUID());
    EXPECT_EQ(wormhole->GetParentUID(), first->objectAt(0)->GetUID());
    auto *page = static_cast<Hyperlink *>(first->objectAt(4));
    EXPECT_EQ(page->getCardUID(), CompUID{}); // a page link has no card to follow
    EXPECT_EQ(first->objectAt(5)->GetParentUID(), first->objectAt(0)->GetUID());
    EXPECT_EQ(first->objectAt(6)->GetParentUID(), first->objectAt(1)->GetUID());
    // The first idea keeps its older, still unmatched tag; the second keeps its own.
    EXPECT_EQ(first->objectAt(0)->OldTagname(), QStringLiteral("16999999991001"));
    EXPECT_EQ(first->objectAt(1)->OldTagname(), oldIdeaTag);
    EXPECT_TRUE(chapter->IsModified());
}

// ---- damaged files ----

struct BadCase
{
    const char *name;
    QString text;
    QString note; // the report line expected
    int cards;
};

TEST_F(ChapterTest, DamagedFilesLoadAndSayWhatWasMended)
{
    const QString folder = testenv::freshFolder(QStringLiteral("damaged"));
    const BadCase cases[] = {
        {"interval 99",
         cardRecord(1700000010, 0).replace("</Text></O>", "</Text></O><O><Type>Assoc</Type><UID1>5</UID1><IntervalIndex>99"
                                                          "</IntervalIndex></O>"),
         "An IntervalIndex outside 0 to 11 was brought into range.", 1},
        {"zoom nan", cardRecord(1700000010, 0, "<ZoomFactor>nan</ZoomFactor>"),
         "A card's zoom could not be used and was reset to 1.", 1},
        {"zoom zero", cardRecord(1700000010, 0, "<ZoomFactor>0</ZoomFactor>"),
         "A card's zoom could not be used and was reset to 1.", 1},
        {"huge offset", cardRecord(1700000010, 0, "<PicXOffs>99999999999999999999.0</PicXOffs>"),
         "A card's view position was out of range and was reset.", 1},
        {"file type",
         cardRecord(1700000010, 0).replace("</Text></O>", "</Text></O><O><Type>ComplexEnhancer</Type><FileType>/../x"
                                                          "</FileType></O>"),
         "An embedded file of unknown type will not be opened.", 1},
        {"duplicate", cardRecord(1700000010, 0) + cardRecord(1700000010, 0), "A card had the same UID as another card.", 2},
        {"loop", cardRecord(1700000010, 1700000030) + cardRecord(1700000020, 1700000010) + cardRecord(1700000030, 1700000020),
         "Cards whose parents formed a loop were moved to the top level.", 3},
        {"unknown kind", cardRecord(1700000010, 0).replace("</Text></O>", "</Text></O><O><Type>Note</Type></O>"),
         "An object record of unknown kind was left out.", 1},
        {"cut short", cardRecord(1700000010, 0) + "\r\n<Card><O><Type>Idea",
         "The end of the file could not be read; it is kept unchanged in the file.", 1},
        {"nested tags", cardRecord(1700000010, 0, QStringLiteral("<T>").repeated(200000) + "<Title>deep</Title>"),
         "A card record could not be read to its end; the card is shown as \"New Card (un-named)\" and the rest "
         "of its record was left out.", 1},
        {"title cut", cardRecord(1700000010, 0, "<Title>kept</Title><BGColor>12"),
         "A card record could not be read to its end; the rest of its record was left out.", 1},
    };
    for (const BadCase &c : cases) {
        const QString path = folder + c.name + QStringLiteral(".chp");
        writeFile(path, utf16(kHeader + c.text));
        auto chapter = loaded(path);
        EXPECT_EQ(chapter->CardCount(), c.cards) << c.name;
        EXPECT_EQ(chapter->getLoadReport().lines(), QStringList{c.note}) << c.name;
        chapter->ComputeDepths();
        chapter->SetModified(true);
        ASSERT_TRUE(chapter->Save()) << c.name;
        chapter.reset();
        auto again = loaded(path);
        EXPECT_EQ(again->CardCount(), c.cards) << c.name;
    }
    // The loop was cut at one card, and the others keep their parents.
    auto loop = loaded(folder + "loop.chp");
    int topLevel = 0;
    for (int i = 0; i < 3; ++i)
        topLevel += loop->CardAt(i)->GetParentUID().isNull() ? 1 : 0;
    EXPECT_EQ(topLevel, 1);
}

// A card whose parent is a record kept unread sits at the top level of the
// walk, its own children below it. Before, such a card ended the walk: every
// later card got no depth and NextCardAtDepth missed real siblings.
TEST_F(ChapterTest, DepthsWalkOnPastAParentKeptUnread)
{
    // The parent named is no card of the file.
    const QString path = testenv::freshFolder(QStringLiteral("keptparent")) + QStringLiteral("kept.chp");
    writeFile(path, utf16(kHeader + cardRecord(1700000010, 1700000090) + cardRecord(1700000020, 1700000010)
                           + cardRecord(1700000030, 0) + cardRecord(1700000040, 1700000030)));
    auto chapter = loaded(path);
    ASSERT_EQ(chapter->CardCount(), 4);
    chapter->ComputeDepths();
    QList<int> depths;
    for (const Card *card : chapter->Cards())
        depths << card->Depth();
    EXPECT_EQ(depths, (QList<int>{1, 2, 1, 2}));
    Card *higher = nullptr;
    EXPECT_EQ(chapter->NextCardAtDepth(chapter->CardAt(0), higher), chapter->CardAt(2));
    EXPECT_EQ(chapter->childCards(nullptr), (std::vector<Card *>{chapter->CardAt(0), chapter->CardAt(2)}));
    // The stored link is left as it was, for the record it names.
    EXPECT_EQ(chapter->CardAt(0)->GetParentUID(), (CompUID{1700000090, 1000}));
}

// Deleting all cards also lets go of the old file's unreadable end. Before,
// the next save wrote it back after the new cards.
TEST_F(ChapterTest, DeletingAllCardsDropsTheUnreadEnd)
{
    const QString path = testenv::freshFolder(QStringLiteral("tail")) + QStringLiteral("tail.chp");
    writeFile(path, utf16(kHeader + cardRecord(1700000010, 0) + "\r\n<Card><O><Type>Idea"));
    auto chapter = loaded(path);
    ASSERT_TRUE(chapter->buildText().text.endsWith(u"<Card><O><Type>Idea"));
    chapter->DeleteAllCards();
    EXPECT_EQ(chapter->buildText().text,
              QStringLiteral("<UID1>1700000000</UID1><UID2>1234</UID2><VersionQuillarborThatSavedThis>3007"
                             "</VersionQuillarborThatSavedThis>"));
}

// A record that a derived card refuses is kept as it stands and written
// back after the card it followed; the cards around it are read as usual.
TEST_F(ChapterTest, ARecordACardRefusesIsKeptInItsPlace)
{
    class RefusingCard final : public Card
    {
    public:
        bool HandleUnknownTag(const QString &tag, const QString &) override { return tag != u"Future"; }
    };
    class RefusingChapter final : public Chapter
    {
    public:
        std::unique_ptr<Card> NewCard() override { return std::make_unique<RefusingCard>(); }
    };
    const QString refused = QStringLiteral("<UID1>1700000020</UID1><UID2>1000</UID2><Future>a &amp; b</Future>");
    RefusingChapter chapter;
    chapter.ReadText(kHeader + cardRecord(1700000010, 0) + QStringLiteral("\r\n<Card>") + refused
                     + QStringLiteral("</Card>\r\n") + cardRecord(1700000030, 0, QStringLiteral("<Other>1</Other>")));
    ASSERT_EQ(chapter.CardCount(), 2);
    EXPECT_EQ(chapter.keptRecordCount(), 1);
    EXPECT_TRUE(chapter.hasKeptRecordWithUID(CompUID{1700000020, 1000}));
    const QString saved = chapter.buildText().text;
    const qsizetype kept = saved.indexOf(QStringLiteral("<Card>") + refused + QStringLiteral("</Card>"));
    ASSERT_GE(kept, 0) << saved.toStdString();
    EXPECT_GT(kept, saved.indexOf(u"<UID1>1700000010</UID1>"));
    EXPECT_LT(kept, saved.indexOf(u"<UID1>1700000030</UID1>"));
}

// One large case for the save's walk over kept records: 40,000 of them
// between 40,000 cards. Before, every card searched all kept records, and a
// save of this chapter took over a minute in the sanitizer build.
TEST_F(ChapterTest, SavingManyKeptRecordsStaysLinear)
{
    constexpr int kCards = 40000;
    QString text = kHeader;
    for (int i = 0; i < kCards; ++i) {
        const std::uint32_t uid = 1700000000u + std::uint32_t(4 * i + 4);
        text += cardRecord(uid, 0);
        text += QStringLiteral("\r\n<Card><UID1>%1</UID1><UID2>1000</UID2><UIDFirstObject>1</UIDFirstObject></Card>\r\n")
                    .arg(uid + 2);
    }
    const QString path = testenv::freshFolder(QStringLiteral("manykept")) + QStringLiteral("kept.chp");
    writeFile(path, utf16(text));
    auto chapter = loaded(path);
    // The idea-less records are cards now, each in its place.
    ASSERT_EQ(chapter->CardCount(), 2 * kCards);
    ASSERT_EQ(chapter->keptRecordCount(), 0);
    const platform::WorkCountScope work;
    const Chapter::Text saved = chapter->buildText();
    // Searching every kept record after each card is 1.6 billion steps.
    EXPECT_LE(work.steps(), 16u * kCards) << "saving is not linear in the kept records";
    EXPECT_EQ(saved.text.count(u"\r\n<Card>"), 2 * kCards);
    // Each kept record stays right after the card it followed.
    const qsizetype card = saved.text.indexOf(u"<UID1>1700000008</UID1>");
    const qsizetype kept = saved.text.indexOf(u"<UID1>1700000006</UID1>");
    EXPECT_LT(kept, card);
    EXPECT_GT(kept, saved.text.indexOf(u"<UID1>1700000004</UID1>"));
}

TEST_F(ChapterTest, OddLengthFileLoadsWithoutItsLastByte)
{
    const QString path = testenv::freshFolder(QStringLiteral("odd")) + QStringLiteral("odd.chp");
    writeFile(path, utf16(kHeader + cardRecord(1700000010, 0)) + QByteArray(1, 'x'));
    auto chapter = loaded(path);
    EXPECT_EQ(chapter->CardCount(), 1);
    EXPECT_EQ(chapter->getLoadReport().lines(),
              QStringList{QStringLiteral("The file's length was odd; its last byte was ignored.")});
}

TEST_F(ChapterTest, HundredThousandDeepChainIsWalkedWithoutRecursion)
{
    constexpr int kDepth = 100000;
    QString text = kHeader;
    for (int i = 0; i < kDepth; ++i)
        text += cardRecord(1700000000u + std::uint32_t(2 * i + 2), i == 0 ? 0 : 1700000000u + std::uint32_t(2 * i));
    const QString path = testenv::freshFolder(QStringLiteral("deep")) + QStringLiteral("deep.chp");
    writeFile(path, utf16(text));
    auto chapter = loaded(path);
    ASSERT_EQ(chapter->CardCount(), kDepth);
    chapter->ComputeDepths();
    EXPECT_EQ(chapter->CardAt(kDepth - 1)->Depth(), kDepth);
    Card *higher = nullptr;
    EXPECT_EQ(chapter->NextCardAtDepth(chapter->CardAt(0), higher), nullptr);
    EXPECT_EQ(higher, nullptr);
}

} // namespace
