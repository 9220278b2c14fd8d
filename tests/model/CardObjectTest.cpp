// The five kinds of card object: choosing the kind of a record, the fields of
// each record, revision state, hyperlink following and embedded files.
#include "model/Assoc.h"
#include "model/BasicModelHost.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/TagText.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "platform/system/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

class CardObjectTest : public ::testing::Test
{
protected:
    platform::ManualClock clock{1700000000000};
    platform::ScopedClock useClock{clock};
    platform::ScopedRecordingUi ui;
    ScopedModelHost host;
};

QString recordOf(const CardObject &object)
{
    QString out;
    object.WriteXml(out);
    return out;
}

// The value of an "<O>" record as the card reader hands it over.
QString valueOf(const QString &record) { return record.mid(3, record.indexOf(u"</O>") - 3); }

TEST_F(CardObjectTest, TheFirstElementChoosesTheKind)
{
    struct Case
    {
        QString record;
        int kind; // 0: skipped
    } const cases[] = {
        {"<Type>Idea</Type><UID1>1</UID1>", CardObject::KindIdea},
        {"<Type>Assoc</Type>", CardObject::KindAssoc},
        {"<Type>Hyperlink</Type>", CardObject::KindHyperlink},
        {"<Type>Enhancer</Type>", CardObject::KindEnhancer},
        {"<Kind>ComplexEnhancer</Kind>", CardObject::KindComplexEnhancer}, // any tag, its value decides
        {"<Type>Note</Type>", 0},
        {"<Type>idea</Type>", 0},
        {"<UID1>5</UID1><Type>Idea</Type>", 0},
        {"", 0},
    };
    for (const Case &c : cases) {
        LoadReport report;
        const auto object = CardObject::FromRecord(c.record, &report);
        EXPECT_EQ(object ? object->Kind() : 0, c.kind) << c.record.toStdString();
        EXPECT_EQ(report.isEmpty(), c.kind != 0);
    }
    // Fields in another order read the same.
    const auto idea = CardObject::FromRecord(QStringLiteral("<Type>Idea</Type><UID2>7</UID2><Bottom>3</Bottom><UID1>4294967295</UID1>"));
    ASSERT_TRUE(idea);
    EXPECT_EQ(idea->GetUID(), (CompUID{4294967295u, 7}));
    EXPECT_EQ(static_cast<Idea *>(idea.get())->Bottom(), 3);
    EXPECT_TRUE(recordOf(*idea).contains(u"<UID1>4294967295</UID1>"));
}

TEST_F(CardObjectTest, RecordsOfEveryKindReadBackTheSame)
{
    Idea idea;
    idea.SetUID({1700000001, 1001});
    idea.SetText(QStringLiteral("{\\rtf1 <b> & }"));
    idea.SetTextArea(-220, 20);
    Assoc assoc;
    assoc.IntervalIndex = 11;
    assoc.tNextTest = 4294967295u;
    assoc.Weight = -3;
    assoc.NormallyInvisibleTF = true;
    assoc.UIDLinkedTo = QStringLiteral("a&<b"); // escaped on writing, so unescaped on reading
    Hyperlink link;
    link.ChapterFileORWebpageName = QStringLiteral("C&D <x>");
    link.ChapterUID = {1, 2};
    link.CardUID = {3, 4};
    link.PtX = -5;
    link.PtY = 6;
    link.WormHoleExitType = 2;
    link.SetParentUID({7, 8});
    Enhancer enhancer;
    enhancer.SetParentUID({9, 10});
    ComplexEnhancer sound;
    sound.FileType = QStringLiteral(".mp3");
    sound.MajorType = 1;
    const char bytes[] = "odd number";
    sound.DataBuffer.Append(bytes, 11);
    sound.SetOldTagname(QStringLiteral("1&2"));

    for (const CardObject *object : std::initializer_list<const CardObject *>{&idea, &assoc, &link, &enhancer, &sound}) {
        const QString record = recordOf(*object);
        ASSERT_TRUE(record.startsWith(u"<O><Type>") && record.endsWith(u"</O>\r\n"));
        const auto back = CardObject::FromRecord(valueOf(record));
        ASSERT_TRUE(back);
        EXPECT_EQ(recordOf(*back), record);
    }
    EXPECT_EQ(recordOf(enhancer), QStringLiteral("<O><Type>Enhancer</Type><UID1>0</UID1><UID2>0</UID2><ParentUID1>9</ParentUID1>"
                                                 "<ParentUID2>10</ParentUID2></O>\r\n"));
    EXPECT_TRUE(recordOf(sound).contains(QStringLiteral("<OldTagnameOnObjectInMDBuffer>1&a2</OldTagnameOnObjectInMDBuffer>\r\n<DataBuffer>")));

    idea.SetDeleted(true);
    EXPECT_EQ(recordOf(idea), QString());
}

TEST_F(CardObjectTest, RenewingKeepsTheFirstOldTagname)
{
    Idea idea;
    idea.SetUID({1700000001, 1001});
    EXPECT_FALSE(recordOf(idea).contains(u"OldTagname"));
    idea.AssignNewUID(true);
    EXPECT_EQ(idea.OldTagname(), QStringLiteral("17000000011001"));
    idea.AssignNewUID(true);
    EXPECT_EQ(idea.OldTagname(), QStringLiteral("17000000011001"));
    EXPECT_TRUE(recordOf(idea).contains(u"<OldTagnameOnObjectInMDBuffer>17000000011001</OldTagnameOnObjectInMDBuffer></O>"));
}

TEST_F(CardObjectTest, AssociationScheduleAndItsRange)
{
    Assoc fresh;
    EXPECT_EQ(fresh.Weight, 40);
    EXPECT_EQ(fresh.IntervalIndex, 0);
    EXPECT_EQ(fresh.tNextTest, 1700000000u + 600u);

    struct Case
    {
        QString record;
        int index;
        bool invisible;
        bool noted;
    } const cases[] = {
        {"<IntervalIndex>99</IntervalIndex><NormallyInvisibleTF>2</NormallyInvisibleTF>", 11, true, true},
        {"<IntervalIndex>-4</IntervalIndex><NormallyInvisibleTF>0</NormallyInvisibleTF>", 0, false, true},
        {"<IntervalIndex>5</IntervalIndex>", 5, false, false},
    };
    for (const Case &c : cases) {
        LoadReport report;
        const auto object = CardObject::FromRecord("<Type>Assoc</Type>" + c.record, &report);
        auto *assoc = static_cast<Assoc *>(object.get());
        EXPECT_EQ(assoc->IntervalIndex, c.index) << c.record.toStdString();
        EXPECT_EQ(assoc->NormallyInvisibleTF, c.invisible);
        EXPECT_EQ(report.isEmpty(), !c.noted);
        EXPECT_EQ(assoc->tNextTest, 1700000600u); // no tNextTest: the constructor's, not 0
    }
    host->SetInterval(11, 10000000);
    Assoc beyond;
    beyond.IntervalIndex = 40; // set by code, not read
    EXPECT_EQ(beyond.GetIntervalMinutes(), 10000000);
}

TEST_F(CardObjectTest, WormholesQueueTheirRequest)
{
    Hyperlink link;
    link.ChapterUID = {1700000000, 1234};
    link.CardUID = {1700000020, 2020};
    link.PtX = 5;
    link.PtY = -7;
    const QString base = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>17000000202020"
                                        "</CompUIDOfCard><X>5</X><Y>-7</Y>");
    for (const auto &[exit, request] : {std::pair{0, base}, {2, base + "<RefersTo>TopLeft</RefersTo>"}, {1, base}, {7, base}}) {
        link.WormHoleExitType = exit;
        EXPECT_EQ(link.FollowRequest(), request) << exit;
    }
    link.ChapterUID = {};
    EXPECT_EQ(link.FollowRequest(), QString());
    const auto read = CardObject::FromRecord(QStringLiteral("<Type>Hyperlink</Type>"));
    EXPECT_EQ(static_cast<Hyperlink *>(read.get())->WormHoleExitType, 0);
}

TEST_F(CardObjectTest, PageLinksOpenOnlyWhatIsSafe)
{
    const QString folder = testenv::freshFolder(QStringLiteral("links"));
    QFile(folder + "notes.pdf").open(QIODevice::WriteOnly);
    QFile program(folder + "run.sh");
    program.open(QIODevice::WriteOnly);
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    program.close();

    struct Case
    {
        QString target;
        bool answerYes;
        bool opened;
        QString box;
    } const cases[] = {
        {"https://example.org/a?b=1&c=2", false, true, ""},
        {"mailto:learner@example.org", false, true, ""},
        {folder + "notes.pdf", false, true, ""},
        {folder + "run.sh", false, false, "'" + folder + "run.sh' is a program or an unknown kind of link.\r\nOpen it anyway?"},
        {folder + "run.sh", true, true, "'" + folder + "run.sh' is a program or an unknown kind of link.\r\nOpen it anyway?"},
        {"javascript:alert(1)", false, false, "'javascript:alert(1)' is a program or an unknown kind of link.\r\nOpen it anyway?"},
        {folder + "missing.pdf", false, false, "Cannot find '" + folder + "missing.pdf'."},
    };
    for (const Case &c : cases) {
        ui->clear();
        const int before = int(host->Opened().size());
        if (c.box.endsWith(u'?'))
            ui->pushAnswer(c.answerYes ? platform::MsgResult::Yes : platform::MsgResult::No);
        Hyperlink link;
        link.ChapterFileORWebpageName = c.target;
        EXPECT_EQ(link.OpenTarget(), c.opened) << c.target.toStdString();
        EXPECT_EQ(int(host->Opened().size()) - before, c.opened ? 1 : 0) << c.target.toStdString();
        EXPECT_EQ(ui->boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.target.toStdString();
    }
}

TEST_F(CardObjectTest, FileTypesThatCouldSteerAPathReadAsUnknown)
{
    struct Case
    {
        QString stored;
        QString read;
    } const cases[] = {
        {".wav", ".wav"},       {".mp3", ".mp3"},     {".abcdefghij", ".abcdefghij"}, {".abcdefghijk", ""},
        {"/../../.bashrc", ""}, {"/../x", ""},        {".WAV", ""},                   {".", ""},
        {"wav", ""},            {".w&aav", ""},       {".w/v", ""},
    };
    for (const Case &c : cases) {
        LoadReport report;
        QString escaped;
        XmlEscape(c.stored, escaped);
        const auto object = CardObject::FromRecord("<Type>ComplexEnhancer</Type><FileType>" + escaped + "</FileType>", &report);
        EXPECT_EQ(static_cast<ComplexEnhancer *>(object.get())->FileType, c.read) << c.stored.toStdString();
        EXPECT_EQ(report.isEmpty(), !c.read.isEmpty()) << c.stored.toStdString();
    }
}

TEST_F(CardObjectTest, EmbeddedFileSizeRules)
{
    const QString folder = testenv::freshFolder(QStringLiteral("sizes"));
    struct Case
    {
        int bytes;
        bool answerYes;
        bool accepted;
        QString shown;
    } const cases[] = {
        {999, false, false, "Nothing Recorded"},
        {1000, false, true, ""},
        {500000, false, true, ""},
        {500001, false, false, "This file is 488k in size, which means using it as an object in Quillarbor may be very slow.\r\n Are you sure you wish to proceed?"},
        {500001, true, true, "This file is 488k in size, which means using it as an object in Quillarbor may be very slow.\r\n Are you sure you wish to proceed?"},
    };
    for (const Case &c : cases) {
        ui->clear();
        const QString path = folder + QStringLiteral("rec.WAV");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(c.bytes, 'r'));
        file.close();
        if (c.shown.endsWith(u'?'))
            ui->pushAnswer(c.answerYes ? platform::MsgResult::Yes : platform::MsgResult::No);
        ComplexEnhancer sound;
        EXPECT_EQ(sound.LoadEmbeddedFile(1, path), c.accepted) << c.bytes;
        EXPECT_EQ(sound.FileType, QStringLiteral(".wav"));
        QStringList shown = ui->boxTexts() + ui->noticeTexts();
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown}) << c.bytes;
    }
    ComplexEnhancer missing;
    EXPECT_FALSE(missing.LoadEmbeddedFile(1, folder + "none.wav"));
}

TEST_F(CardObjectTest, PlayingWritesOneTempFileAndTogglesTheSound)
{
    QString tempPath;
    {
        ComplexEnhancer sound;
        sound.SetUID({1700000007, 1007});
        sound.DataBuffer.Append("RIFF", 4);
        ASSERT_TRUE(sound.Play());
        tempPath = sound.tempFilePath;
        EXPECT_EQ(tempPath, platform::AppPaths::tempFolder() + QStringLiteral("ce17000000071007.wav"));
        EXPECT_TRUE(QFile::exists(tempPath));
        EXPECT_TRUE(sound.playing);
        EXPECT_EQ(host->Played(), QStringList{tempPath});
        host->SetPlayerBusy(true);
        sound.Play(); // a sound is playing: the click stops it
        EXPECT_FALSE(sound.playing);
        EXPECT_EQ(host->StopCount(), 1);
    }
    EXPECT_FALSE(QFile::exists(tempPath));

    ComplexEnhancer other; // an unknown type is never written nor played
    other.FileType.clear();
    EXPECT_TRUE(other.Play());
    EXPECT_TRUE(other.tempFilePath.isEmpty());
    {
        ComplexEnhancer never;
        never.SetUID({1700000008, 1008});
        never.DataBuffer.Append("RIFF", 4);
    }
    EXPECT_FALSE(QFile::exists(platform::AppPaths::tempFolder() + QStringLiteral("ce17000000081008.wav")));
}

TEST_F(CardObjectTest, TemplateTextWithAnEmptyPlaceholder)
{
    struct Case
    {
        QString text, placeholder, given, result;
    } const cases[] = {
        {"{x Prompt}", "Prompt", "Given", "{x Given}*Click Here* add Data"},
        {"{x *Click Here* add Question/Prompt}", "*Click Here* add Question/Prompt", "", "{x }*Click Here* add Data"},
        {"{x *Click Here* add Data}", "", "Given", "{x *Click Here* add Data}"},
        {"abc", "", "Z", "abc*Click Here* add Data"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Idea::FillTemplateText(c.text, c.placeholder, c.given), c.result) << c.text.toStdString();
}

} // namespace
