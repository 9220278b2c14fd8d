// The five kinds of card object: choosing the kind of a record, the fields of
// each record, revision state, hyperlink following and embedded files.
#include "model/Assoc.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"
#include "tests/support/ManualClock.h"

#include <QFile>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/QStringPrinter.h"

namespace {

// These tests pin down how card objects turn records into objects and back, what they leave on a
// canvas, and what they ask of the shell, the user and the sound player. The fixture puts a fixed
// clock, a recording user interface and test model services in place for each test, so times,
// message boxes and playback can be compared exactly. Most of the checks go through text: recordOf
// writes an object, valueOf strips the outer element, and fromRecord builds a new object from the
// rest.
class CardObjectTest : public ::testing::Test
{
protected:
    // The clock counts milliseconds, while an association's next test is in seconds: 1700000000000
    // here is the 1700000000 behind the expected 1700000600. It has to be declared before
    // useClock, because members are initialized in declaration order and useClock is built from
    // it.
    platform::ManualClock clock{1700000000000};
    platform::ScopedClock useClock{clock};
    platform::ScopedRecordingUi ui;
    ScopedModelServices host;
};

// An object marked deleted writes nothing, so an empty string is a valid result here and not a
// failed write.
QString recordOf(const CardObject &object)
{
    QString out;
    object.WriteXml(out);
    return out;
}

// The value of an "<O>" record as the card reader hands it over.
QString valueOf(const QString &record) { return record.mid(3, record.indexOf(u"</O>") - 3); }

// The value of the first element alone picks the kind, and it is compared with case: "idea" is
// skipped, and so is a record whose Type comes second. A skipped record gives a null object and
// leaves a note in the report.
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
        const auto object = CardObject::fromRecord(c.record, &report);
        // A null object has no Kind to ask, so it is mapped to 0, the value the table uses for a
        // skipped record.
        EXPECT_EQ(object ? object->Kind() : 0, c.kind) << c.record.toStdString();
        EXPECT_EQ(report.isEmpty(), c.kind != 0);
    }
    // Fields in another order read the same.
    const auto idea = CardObject::fromRecord(QStringLiteral("<Type>Idea</Type><UID2>7</UID2><Bottom>3</Bottom><UID1>4294967295</UID1>"));
    ASSERT_TRUE(idea);
    // 4294967295 is the largest unsigned 32-bit value. It must survive reading and, below,
    // writing, which a signed conversion on the way would turn into -1.
    EXPECT_EQ(idea->GetUID(), (CompUID{4294967295u, 7}));
    EXPECT_EQ(static_cast<Idea *>(idea.get())->Bottom(), 3);
    EXPECT_TRUE(recordOf(*idea).contains(u"<UID1>4294967295</UID1>"));
}

// Each object gets values that are easily lost on the way: characters that need escaping, negative
// numbers, the top of the unsigned range and binary data. The written text is compared instead of
// single fields, so a field that is written but not read back shows up as a difference.
TEST_F(CardObjectTest, RecordsOfEveryKindReadBackTheSame)
{
    Idea idea;
    idea.setUID({1700000001, 1001});
    idea.SetText(QStringLiteral("{\\rtf1 <b> & }"));
    idea.setTextArea(-220, 20);
    Assoc assoc;
    assoc.setIntervalIndex(11);
    assoc.setNextTest(4294967295u);
    assoc.SetWeight(-3);
    assoc.setNormallyInvisible(true);
    assoc.setUIDLinkedTo(QStringLiteral("a&<b")); // escaped on writing, so unescaped on reading
    Hyperlink link;
    link.setChapterFileORWebpageName(QStringLiteral("C&D <x>"));
    link.setChapterUID({1, 2});
    link.setCardUID({3, 4});
    link.SetPoint(-5, 6);
    link.setWormHoleExitType(2);
    link.setParentUID({7, 8});
    Enhancer enhancer;
    enhancer.setParentUID({9, 10});
    ComplexEnhancer sound;
    sound.setFileType(QStringLiteral(".mp3"));
    sound.setMajorType(1);
    const char bytes[] = "odd number";
    // The ten characters and the terminating zero make 11 bytes, so the data has an odd length and
    // also contains a zero byte that must not end it early.
    sound.SetData(bytes, 11);
    sound.setOldTagname(QStringLiteral("1&2"));

    // The list type is spelled out because the addresses have five different pointer types, from
    // which no common element type could be deduced.
    for (const CardObject *object : std::initializer_list<const CardObject *>{&idea, &assoc, &link, &enhancer, &sound}) {
        const QString record = recordOf(*object);
        // Type has to come first in what is written, since fromRecord chooses the kind by the
        // first element.
        ASSERT_TRUE(record.startsWith(u"<O><Type>") && record.endsWith(u"</O>\r\n"));
        const auto back = CardObject::fromRecord(valueOf(record));
        ASSERT_TRUE(back);
        EXPECT_EQ(recordOf(*back), record);
    }
    EXPECT_EQ(recordOf(enhancer), QStringLiteral("<O><Type>Enhancer</Type><UID1>0</UID1><UID2>0</UID2><ParentUID1>9</ParentUID1>"
                                                 "<ParentUID2>10</ParentUID2></O>\r\n"));
    // The ampersand is written as "&a", so "1&2" becomes "1&a2". A line break separates this
    // element from the data buffer.
    EXPECT_TRUE(recordOf(sound).contains(QStringLiteral("<OldTagnameOnObjectInMDBuffer>1&a2</OldTagnameOnObjectInMDBuffer>\r\n<DataBuffer>")));

    // Deletion takes effect when writing: the object still exists, but its record is left out
    // entirely.
    idea.SetDeleted(true);
    EXPECT_EQ(recordOf(idea), QString());
}

// The exact text each kind writes and the exact named data it leaves on its
// canvas object, with every field away from its default, and again with the
// defaults. Chapter files and stored drawings already hold these bytes, so any
// change of element order, number form or which fields go where shows here.
// What a record or the named data gives back must write the same again.
QString namedDataOf(platform::CMetaDraw &canvas, int handle)
{
    // Entries are joined in stored order and marked "i:" for an int and "s:" for any other type,
    // so a changed order or a number stored as text fails the comparison. The handle must belong
    // to an object on this canvas, as the result of find is dereferenced directly.
    QString text;
    for (const auto &entry : canvas.drawing().find(handle)->data)
        text += entry.name + (entry.value.typeId() == QMetaType::Int ? QStringLiteral("=i:") : QStringLiteral("=s:"))
            + entry.value.toString() + u';';
    return text;
}

TEST_F(CardObjectTest, StoredFieldsOfEachKindAreWrittenAndStoredExactly)
{
    // The cases hold functions instead of objects, so that each pass of the loop starts with a
    // newly built object that no earlier case has touched.
    const auto assoc = [] {
        auto a = std::make_unique<Assoc>();
        a->setUID({1700000001, 1002});
        a->setIntervalIndex(7);
        // As a signed 32-bit number this is 4000000000 - 4294967296 = -294967296, which is what
        // the named data shows, while the record keeps the unsigned form.
        a->setNextTest(4000000000u); // past the signed range of the canvas's integers
        a->SetWeight(60);
        a->setNormallyInvisible(true);
        // A UID in one text is its two numbers written one after the other without a separator:
        // 1700000001 and 1001 give 17000000011001.
        a->setUIDLinkedTo(QStringLiteral("17000000011001"));
        return a;
    };
    const auto idea = [] {
        auto i = std::make_unique<Idea>();
        i->setUID({1700000001, 1001});
        i->SetText(QStringLiteral("{\\rtf1 a & b < c}"));
        i->setTextArea(-230, 45);
        // The old tag name is expected in the record only; the named data of this idea has no
        // entry for it.
        i->setOldTagname(QStringLiteral("17000000001001"));
        return i;
    };
    const auto link = [] {
        auto h = std::make_unique<Hyperlink>();
        h->setUID({1700000005, 1005});
        h->setParentUID({1700000001, 1001});
        // In the record "&" becomes "&a" and "<" becomes "&l", giving "?a&ab&lc". The named data
        // holds the text unescaped.
        h->setChapterFileORWebpageName(QStringLiteral("https://example.org/?a&b<c"));
        h->setCardUID({1700000020, 2020});
        h->setChapterUID({1700000000, 1234});
        h->SetPoint(-3, 9);
        h->setWormHoleExitType(2);
        return h;
    };
    struct Case
    {
        std::function<std::unique_ptr<CardObject>()> make;
        QString record;
        // Empty texts get no entry in the named data, as the default objects show, while zero
        // numbers and zero UIDs do: a default hyperlink still stores "Parent=s:00". In the record,
        // an empty Text or UIDLinkedTo is written as an empty element.
        QString namedData;
    } const cases[] = {
        {assoc,
         "<O><Type>Assoc</Type><UID1>1700000001</UID1><UID2>1002</UID2><IntervalIndex>7</IntervalIndex>"
         "<tNextTest>4000000000</tNextTest><Weight>60</Weight><NormallyInvisibleTF>1</NormallyInvisibleTF>"
         "<UIDLinkedTo>17000000011001</UIDLinkedTo></O>\r\n",
         // NormallyInvisibleTF stays off the canvas.
         "Type=s:Assoc;IntervalIndex=i:7;tNextTest=i:-294967296;Weight=i:60;UIDLinkedTo=s:17000000011001;"},
        {[] { return std::make_unique<Assoc>(); },
         "<O><Type>Assoc</Type><UID1>0</UID1><UID2>0</UID2><IntervalIndex>0</IntervalIndex>"
         "<tNextTest>1700000600</tNextTest><Weight>40</Weight><NormallyInvisibleTF>0</NormallyInvisibleTF>"
         "<UIDLinkedTo></UIDLinkedTo></O>\r\n",
         "Type=s:Assoc;IntervalIndex=i:0;tNextTest=i:1700000600;Weight=i:40;"},
        {idea,
         "<O><Type>Idea</Type><UID1>1700000001</UID1><UID2>1001</UID2><Text>{\\rtf1 a &a b &l c}</Text>"
         "<Right>-230</Right><Bottom>45</Bottom><OldTagnameOnObjectInMDBuffer>17000000001001"
         "</OldTagnameOnObjectInMDBuffer></O>\r\n",
         "Type=s:Idea;Text=s:{\\rtf1 a & b < c};Right=i:-230;Bottom=i:45;"},
        {[] { return std::make_unique<Idea>(); },
         "<O><Type>Idea</Type><UID1>0</UID1><UID2>0</UID2><Text></Text><Right>0</Right><Bottom>0</Bottom></O>\r\n",
         "Type=s:Idea;Right=i:0;Bottom=i:0;"},
        {link,
         "<O><Type>Hyperlink</Type><UID1>1700000005</UID1><UID2>1005</UID2><ParentUID1>1700000001</ParentUID1>"
         "<ParentUID2>1001</ParentUID2><ChapterFileORWebpageName>https://example.org/?a&ab&lc"
         "</ChapterFileORWebpageName><CardUID1>1700000020</CardUID1><CardUID2>2020</CardUID2>"
         "<ChapterUID1>1700000000</ChapterUID1><ChapterUID2>1234</ChapterUID2><PtX>-3</PtX><PtY>9</PtY>"
         "<WormHoleExitType>2</WormHoleExitType></O>\r\n",
         // The canvas keeps each UID pair as one text, in its own order.
         "Type=s:Hyperlink;Parent=s:17000000011001;CardUID=s:17000000202020;ChapterUID=s:17000000001234;"
         "ChapterFileORWebpageName=s:https://example.org/?a&b<c;X=i:-3;Y=i:9;WormHoleExitType=i:2;"},
        {[] { return std::make_unique<Hyperlink>(); },
         "<O><Type>Hyperlink</Type><UID1>0</UID1><UID2>0</UID2><ParentUID1>0</ParentUID1><ParentUID2>0</ParentUID2>"
         "<ChapterFileORWebpageName></ChapterFileORWebpageName><CardUID1>0</CardUID1><CardUID2>0</CardUID2>"
         "<ChapterUID1>0</ChapterUID1><ChapterUID2>0</ChapterUID2><PtX>0</PtX><PtY>0</PtY>"
         "<WormHoleExitType>0</WormHoleExitType></O>\r\n",
         "Type=s:Hyperlink;Parent=s:00;CardUID=s:00;ChapterUID=s:00;X=i:0;Y=i:0;WormHoleExitType=i:0;"},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<CardObject> object = c.make();
        const QString record = recordOf(*object);
        EXPECT_EQ(record, c.record);
        // Reading starts from the expected literal and not from the text just written, so the
        // stored form itself is shown to be readable.
        const auto back = CardObject::fromRecord(valueOf(c.record));
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->IsModified()); // reading is no change
        EXPECT_EQ(recordOf(*back), c.record);

        platform::CMetaDraw canvas;
        // The object needs the handle of an existing canvas object before it can store its fields
        // there, so a rectangle is added first.
        object->SetHandles(canvas.AddObject(platform::canvas::kTypeRectangle, 0, 0, 10, 10), 0);
        ASSERT_TRUE(object->StoreInCanvas(canvas));
        EXPECT_EQ(namedDataOf(canvas, object->GetHandles()), c.namedData) << record.toStdString();
        const std::unique_ptr<CardObject> loaded = CardObject::makeOfKind(object->Kind());
        loaded->LoadFromCanvas(canvas, object->GetHandles());
        // After loading from the first rectangle, the copy is given a second one. Storing then
        // fills a canvas object that had none of these fields, so the comparison below sees what
        // the copy wrote and not what was there before.
        loaded->SetHandles(canvas.AddObject(platform::canvas::kTypeRectangle, 0, 0, 10, 10), 0);
        ASSERT_TRUE(loaded->StoreInCanvas(canvas));
        EXPECT_EQ(namedDataOf(canvas, loaded->GetHandles()), c.namedData);
    }
}

// One large case for the record walk: a record of a quarter of a million
// elements the kind does not know, its own fields last.
TEST_F(CardObjectTest, AHugeRecordIsReadInLinearTime)
{
    // Type stays at the front because it selects the kind; the fields that are checked come last,
    // so the walk has to pass all the unknown elements to reach them.
    QString record = QStringLiteral("<Type>Idea</Type>");
    for (int i = 0; i < 250000; ++i)
        record += QStringLiteral("<Unknown>%1</Unknown>").arg(i);
    record += QStringLiteral("<UID1>1700000001</UID1><UID2>1001</UID2><Text>last</Text>");
    // The scope opens only after the record has been built, so that the steps compared below
    // belong to the reading.
    const platform::WorkCountScope work;
    const std::unique_ptr<CardObject> object = CardObject::fromRecord(record);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetUID(), (CompUID{1700000001, 1001}));
    EXPECT_EQ(static_cast<Idea *>(object.get())->GetText(), QStringLiteral("last"));
    // The record has about 6.1 million characters, so the limit is about 49 million steps.
    // Rescanning from the start for each element would go far beyond that. Counting steps instead
    // of time keeps the result independent of the machine's speed.
    EXPECT_LE(work.steps(), 8u * std::uint64_t(record.size())) << "the record walk is not linear";
}

// The first renewal keeps the UID the object had as its old tag name, 1700000001 and 1001 joined.
// The second must not replace it with the UID assigned in between, or the link to the original
// name would be lost.
TEST_F(CardObjectTest, RenewingKeepsTheFirstOldTagname)
{
    Idea idea;
    idea.setUID({1700000001, 1001});
    // Without an old tag name the element is left out altogether, not written empty.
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
    EXPECT_EQ(fresh.getWeight(), 40);
    EXPECT_EQ(fresh.getIntervalIndex(), 0);
    EXPECT_EQ(fresh.getNextTest(), 1700000000u + 600u);

    // An index read from a record is brought into 0 to 11: 99 becomes 11 and -4 becomes 0, each
    // with a note in the report. The flag value 2 reads as true.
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
        const auto object = CardObject::fromRecord("<Type>Assoc</Type>" + c.record, &report);
        auto *assoc = static_cast<Assoc *>(object.get());
        EXPECT_EQ(assoc->getIntervalIndex(), c.index) << c.record.toStdString();
        EXPECT_EQ(assoc->isNormallyInvisible(), c.invisible);
        EXPECT_EQ(report.isEmpty(), !c.noted);
        EXPECT_EQ(assoc->getNextTest(), 1700000600u); // no tNextTest: the constructor's, not 0
    }
    // The setter does not go through the reader's range check, so the lookup has to limit the
    // index itself: 40 must give the last interval, entry 11. An unusual value in that entry shows
    // which one was used.
    host->intervals[11] = 10000000;
    Assoc beyond;
    beyond.setIntervalIndex(40); // set by code, not read
    EXPECT_EQ(beyond.GetIntervalMinutes(), 10000000);
}

TEST_F(CardObjectTest, WormholesQueueTheirRequest)
{
    Hyperlink link;
    link.setChapterUID({1700000000, 1234});
    link.setCardUID({1700000020, 2020});
    link.SetPoint(5, -7);
    const QString base = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>17000000202020"
                                        "</CompUIDOfCard><X>5</X><Y>-7</Y>");
    // Only exit type 2 adds the RefersTo element. Type 1 and the unknown 7 give the same request
    // as 0.
    for (const auto &[exit, request] : {std::pair{0, base}, {2, base + "<RefersTo>TopLeft</RefersTo>"}, {1, base}, {7, base}}) {
        link.setWormHoleExitType(exit);
        EXPECT_EQ(link.followRequest(), request) << exit;
    }
    // A zero chapter UID means there is nowhere to go, so no request is made even though the card
    // UID is still set.
    link.setChapterUID({});
    EXPECT_EQ(link.followRequest(), QString());
    const auto read = CardObject::fromRecord(QStringLiteral("<Type>Hyperlink</Type>"));
    EXPECT_EQ(static_cast<Hyperlink *>(read.get())->getWormHoleExitType(), 0);
}

// One policy decides what a page link may open: the hyperlink hands its
// target to OpenWithShell, which maps addresses, refuses programs by what they
// hold and reports missing files. Before, the hyperlink asked about or
// refused some of these itself, and then OpenWithShell refused a script the
// learner had agreed to open.
TEST_F(CardObjectTest, PageLinksGoThroughTheShellsOnePolicy)
{
    // The recording shell notes what would be opened or started, so the test can check links
    // without launching anything on the desktop.
    platform::ScopedRecordingShell shell;
    const QString folder = testenv::freshFolder(QStringLiteral("links"));
    QFile document(folder + "notes.pdf");
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write("%PDF-1.4\n");
    document.close();
    // With the executable bit a shell would run it, whatever it holds.
    ASSERT_TRUE(QFile::copy(folder + "notes.pdf", folder + "marked.pdf"));
    // The copy has the same bytes as notes.pdf, which is opened below; the executable bit is the
    // only difference, so it alone must cause the refusal.
    QFile::setPermissions(folder + "marked.pdf", QFile::permissions(folder + "marked.pdf") | QFileDevice::ExeOwner);
    QFile script(folder + "run.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nrm -rf ~\n");
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    script.close();

    struct Case
    {
        QString target;
        QString opened; // the URL the desktop was given; empty: none
        QString box;
    } const cases[] = {
        {"www.example.org", "http://www.example.org", ""},
        {"http:\\\\example.org\\page", "http://example.org/page", ""},
        {"ftp://example.org/file", "ftp://example.org/file", ""},
        {"https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2", ""},
        {folder + "notes.pdf", "file://" + folder + "notes.pdf", ""},
        {folder + "marked.pdf", "",
         "'" + folder + "marked.pdf' is a program. Programs are not started from links; if you trust it, start it "
                        "from its own folder."},
        {folder + "run.sh", "",
         "'" + folder + "run.sh' is a program. Programs are not started from links; if you trust it, start it from "
                        "its own folder."},
        {folder + "missing.pdf", "", "Failed to open '" + folder + "missing.pdf'"},
    };
    for (const Case &c : cases) {
        ui->clear();
        // The shell's list keeps growing over the cases, so its length is noted first and only
        // what this case added is compared.
        const qsizetype before = shell->opened().size();
        Hyperlink link;
        link.setChapterFileORWebpageName(c.target);
        EXPECT_EQ(link.OpenTarget(), !c.opened.isEmpty()) << c.target.toStdString();
        const QList<QUrl> opened = shell->opened().mid(before);
        EXPECT_EQ(opened.isEmpty() ? QString() : opened.first().toString(), c.opened) << c.target.toStdString();
        EXPECT_EQ(ui->boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.target.toStdString();
        EXPECT_TRUE(shell->started().isEmpty());
    }
}

// A stored file type is kept and written back as it stands; only the paths
// built from it (the temporary file, the icon) refuse one that is no plain
// suffix. Before, such a type was cleared on reading and lost at the next
// save.
TEST_F(CardObjectTest, FileTypesAreKeptButSteerNoPath)
{
    // The cases mark the limits of a plain suffix: a dot and ten letters pass, eleven do not, and
    // capitals, a lone dot, a missing dot, a slash or an ampersand are refused for paths.
    struct Case
    {
        QString stored;
        bool steers;
    } const cases[] = {
        {".wav", true},       {".mp3", true},  {".abcdefghij", true}, {".abcdefghijk", false},
        {"/../../.bashrc", false}, {"/../x", false}, {".WAV", false},       {".", false},
        {"wav", false},       {".w&aav", false}, {".w/v", false},
    };
    for (const Case &c : cases) {
        LoadReport report;
        QString escaped;
        // The type ".w&aav" already looks escaped. It must be written as ".w&aaav", or reading
        // would turn it into ".w&av" and the stored value would change.
        XmlEscape(c.stored, escaped);
        const QString record = "<Type>ComplexEnhancer</Type><UID1>1700000001</UID1><UID2>1001</UID2><FileType>"
            + escaped + "</FileType>";
        const auto object = CardObject::fromRecord(record, &report);
        const auto *sound = static_cast<ComplexEnhancer *>(object.get());
        EXPECT_EQ(sound->getFileType(), c.stored);
        EXPECT_TRUE(recordOf(*sound).contains("<FileType>" + escaped + "</FileType>")) << c.stored.toStdString();
        // A type that cannot serve in a path is noted in the report and yields no icon path, yet
        // the field itself stays unchanged.
        EXPECT_EQ(report.isEmpty(), c.steers) << c.stored.toStdString();
        EXPECT_EQ(sound->IconPath().isEmpty(), !c.steers) << c.stored.toStdString();
    }
}

// Below 1000 bytes a recording counts as empty and is refused with a notice. Up to 500000 bytes it
// is taken silently; from 500001 the user is asked, and the answer decides. The size shown is in
// whole units of 1024 bytes: 500001 / 1024 gives 488.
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
        // An answer is queued only when the expected text is a question, so none is left over for
        // a later case.
        if (c.shown.endsWith(u'?'))
            ui->pushAnswer(c.answerYes ? platform::MsgResult::Yes : platform::MsgResult::No);
        ComplexEnhancer sound;
        EXPECT_EQ(sound.loadEmbeddedFile(1, path), c.accepted) << c.bytes;
        // The suffix is taken from the file name in lower case, ".WAV" to ".wav", and is set even
        // when the file is refused.
        EXPECT_EQ(sound.getFileType(), QStringLiteral(".wav"));
        QStringList shown = ui->boxTexts() + ui->noticeTexts();
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown}) << c.bytes;
    }
    ComplexEnhancer missing;
    EXPECT_FALSE(missing.loadEmbeddedFile(1, folder + "none.wav"));
}

// The size question comes before the file is read: a large file the learner
// declines is never read whole. Before, the whole file was read first; one
// the user may not read then failed without the question.
TEST_F(CardObjectTest, TheSizeIsAskedAboutBeforeTheFileIsRead)
{
    const QString folder = testenv::freshFolder(QStringLiteral("sizefirst"));
    const QString own = testenv::freshFolder(QStringLiteral("sizefirst-own"));
    const QString path = folder + QStringLiteral("big.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(600000, 'r'));
    file.close();
    QFile::setPermissions(path, QFileDevice::WriteOwner); // its size shows, its bytes do not
    // Other users need to get through the folder to see the file's size; without this the load
    // would fail before any question.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    // Root can read a file whatever its permission bits say, so the check runs as an unprivileged
    // user, who must then own the folder it is given. Only root needs to hand it over.
    if (geteuid() == 0)
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()), 0);
    const QString question = QStringLiteral("This file is 585k in size, which means using it as an object in Quillarbor "
                                            "may be very slow.\r\n Are you sure you wish to proceed?");
    // The result tells the failures apart: 1 means the file was loaded despite the answer No, 2
    // means the expected question was not the one box shown, as when reading was tried first.
    // 600000 / 1024 is 585.9, shown as 585k.
    const int failed = testenv::asUnprivileged(
        [&] {
            ui->clear();
            ui->pushAnswer(platform::MsgResult::No);
            ComplexEnhancer sound;
            if (sound.loadEmbeddedFile(1, path))
                return 1;
            return ui->boxTexts() == QStringList{question} ? 0 : 2;
        },
        own);
    EXPECT_EQ(failed, 0);
}

TEST_F(CardObjectTest, PlayingWritesOneTempFileAndTogglesTheSound)
{
    QString tempPath;
    {
        // The inner block ends the sound's life before the last check, because its destruction is
        // what removes the temporary file. The path is copied out beforehand.
        ComplexEnhancer sound;
        sound.setUID({1700000007, 1007});
        sound.SetData("RIFF", 4);
        ASSERT_TRUE(sound.Play());
        tempPath = sound.tempFilePath();
        // The name is "ce", the two UID numbers and the file type. No type was set here, so ".wav"
        // is the default of a new object.
        EXPECT_EQ(tempPath, platform::AppPaths::tempFolder() + QStringLiteral("ce17000000071007.wav"));
        EXPECT_TRUE(QFile::exists(tempPath));
        EXPECT_TRUE(sound.IsPlaying());
        EXPECT_EQ(host->played, QStringList{tempPath});
        host->playerBusy = true;
        sound.Play(); // a sound is playing: the click stops it
        EXPECT_FALSE(sound.IsPlaying());
        EXPECT_EQ(host->stops, 1);
    }
    EXPECT_FALSE(QFile::exists(tempPath));

    ComplexEnhancer other; // an unknown type is never written nor played
    // Play still returns true for an empty type, so its result does not show that a sound was
    // played; the empty temporary path does.
    other.setFileType(QString());
    EXPECT_TRUE(other.Play());
    EXPECT_TRUE(other.tempFilePath().isEmpty());
    {
        // A sound that has data but was never played must leave no file behind when it goes.
        ComplexEnhancer never;
        never.setUID({1700000008, 1008});
        never.SetData("RIFF", 4);
    }
    EXPECT_FALSE(QFile::exists(platform::AppPaths::tempFolder() + QStringLiteral("ce17000000081008.wav")));
}

TEST_F(CardObjectTest, TemplateTextWithAnEmptyPlaceholder)
{
    struct Case
    {
        // The placeholder is replaced by the given text, then the data prompt is appended, after
        // the closing brace, unless the text already contains it. An empty placeholder replaces
        // nothing, so "abc" with "Z" only gains the prompt.
        QString text, placeholder, given, result;
    } const cases[] = {
        {"{x Prompt}", "Prompt", "Given", "{x Given}*Click Here* add Data"},
        {"{x *Click Here* add Question/Prompt}", "*Click Here* add Question/Prompt", "", "{x }*Click Here* add Data"},
        {"{x *Click Here* add Data}", "", "Given", "{x *Click Here* add Data}"},
        {"abc", "", "Z", "abc*Click Here* add Data"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Idea::fillTemplateText(c.text, c.placeholder, c.given), c.result) << c.text.toStdString();
}

} // namespace
