// The rules of the template windows that need no main window: the list
// name the learner types, the Select Template List dialog, reading a
// template drawing someone else made, and the template idea column's
// restacking.
#include "model/TemplateList.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/AppPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingUiServices.h"
#include "tools/DlgSelectTemplate.h"
#include "tools/TemplateFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform::canvas;
using Mode = DlgSelectTemplate::Mode;

// The order matters: a clash is reported as an index into this list, so Geography is 0 and History
// is 1.
const QStringList kLists{QStringLiteral("Geography"), QStringLiteral("History")};

// Check is called without a dialog, so each rule can be tried as a row of plain values.
TEST(SelectTemplate, EachChoiceIsCheckedAsTheLearnerIsTold)
{
    // The text is taken once for a/b and expected for every other forbidden name below, so the
    // refusal must not depend on the name that was typed.
    const QString refused = templatefiles::listNameRefusal(QStringLiteral("a/b"));
    // An accepted name has an empty refusal, so an empty text here would let the forbidden rows
    // pass as accepted ones.
    ASSERT_FALSE(refused.isEmpty());
    struct Case
    {
        Mode mode;
        // Creating reads only the typed name and selecting reads only the selected one, as the row
        // with "ignored" typed and History selected shows.
        QString typed, selected;
        // Each row fills one of these two: the refusal text, or the name as accepted, with the
        // blanks around it cut off.
        QString box, name;
        // Index of the list that a new name clashes with, or -1 without a clash. The start of a
        // list name is enough and case does not count: "geo" clashes with Geography and gives 0,
        // "HISTORY" gives 1.
        int existing = -1;
    } cases[] = {
        {DlgSelectTemplate::kCreateNew, QStringLiteral("   "), {}, QStringLiteral("  Please input new template list name  ")},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("geo"), {},
         QStringLiteral("  Template list name exist, please input a new one  "), {}, 0},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("HISTORY"), {},
         QStringLiteral("  Template list name exist, please input a new one  "), {}, 1},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("  Rivers "), {}, {}, QStringLiteral("Rivers")},
        {DlgSelectTemplate::kSelectExisting, {}, {},
         QStringLiteral("  Template list name can't be empty, please select a new one  ")},
        {DlgSelectTemplate::kSelectExisting, QStringLiteral("ignored"), QStringLiteral("History"), {}, QStringLiteral("History")},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("../x"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("a/b"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("a\\b"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral(".hidden"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("tab\there"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("what?"), {}, refused},
        {DlgSelectTemplate::kCreateNew, QStringLiteral("c:d"), {}, refused},
        {DlgSelectTemplate::kSelectExisting, {}, QStringLiteral("../up"), refused},
    };
    for (const Case &c : cases) {
        const auto verdict = DlgSelectTemplate::Check(c.mode, c.typed, c.selected, kLists);
        const std::string what = (c.typed + u'|' + c.selected).toStdString();
        EXPECT_EQ(verdict.refusal, c.box) << what;
        EXPECT_EQ(verdict.name, c.name) << what;
        EXPECT_EQ(verdict.existing, c.existing) << what;
    }
}

TEST(SelectTemplate, ARefusedNameKeepsTheDialogOpenAndCancelGivesNoName)
{
    platform::ScopedRecordingUi ui;
    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".hidden"),
                               QStringLiteral("bell\x07")}) {
        // The refusals may share one text, so the record is emptied each round; otherwise a box
        // left from the round before could satisfy the check.
        ui->clear();
        DlgSelectTemplate dialog(kLists, 0);
        dialog.show();
        dialog.NewName()->setFocus();
        dialog.SetMode(DlgSelectTemplate::kCreateNew);
        dialog.NewName()->setText(bad);
        dialog.onApply();
        EXPECT_EQ(ui->lastBoxText(), templatefiles::listNameRefusal(bad)) << bad.toStdString();
        EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Select Template List"));
        EXPECT_TRUE(dialog.isVisible()) << bad.toStdString();
        EXPECT_TRUE(dialog.chosenName().isEmpty());
        // The refused text still stands in the field when the dialog is cancelled, and it must not
        // come out as the chosen name.
        dialog.OnCancel();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.chosenName().isEmpty());
    }
    DlgSelectTemplate taken(kLists, -1);
    taken.show();
    taken.SetMode(DlgSelectTemplate::kCreateNew);
    // "hist" is only the beginning of History, yet it counts as taken. The refusal also moves the
    // list box to index 1, so the learner can switch to selecting and apply again without
    // searching for the list.
    taken.NewName()->setText(QStringLiteral("hist"));
    taken.onApply();
    EXPECT_EQ(taken.Lists()->currentIndex(), 1) << "the list the name begins is shown";
    taken.SetMode(DlgSelectTemplate::kSelectExisting);
    taken.onApply();
    EXPECT_EQ(taken.result(), QDialog::Accepted);
    EXPECT_EQ(taken.chosenName(), QStringLiteral("History"));
}

TEST(TemplateDrawings, AListFromAnotherLearnerIsReadWithinItsLimits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // File paths are made by plain appending, so the folder has to end with a slash.
    const QString folder = dir.path() + u'/';
    platform::CMetaDraw canvas;
    EXPECT_TRUE(templatefiles::Load(canvas, folder + QStringLiteral("missing.tpl"))) << "a missing list is empty";

    // An entry whose card record is over the limit is left out.
    platform::CMetaDraw source;
    source.AddObject(kTypeRectangle, 5, 5, 145, 95);
    // One character over the limit, the smallest record that must be dropped. The data goes to the
    // object just added, so each record has to be set before the next object is added.
    source.SetObjectData(templatelist::kCardXml, QString(templatelist::kMaxCardXml + 1, u'x'));
    const int kept = source.AddObject(kTypeRectangle, 5, 105, 145, 195);
    source.SetObjectData(templatelist::kCardXml, QStringLiteral("<Idea></Idea>"));
    const QString list = templatefiles::listPath(folder, QStringLiteral("Shared"));
    ASSERT_TRUE(templatefiles::Save(source, list));
    // The list is named by its file name without the folder and the extension.
    EXPECT_EQ(templatefiles::listNames(folder), QStringList{QStringLiteral("Shared")});
    ASSERT_TRUE(templatefiles::Load(canvas, list));
    ASSERT_EQ(canvas.drawing().count(), 1);
    // The two entries differ in their tops, 5 and 105, so this shows that the right one survived
    // and that it was not moved up into the gap.
    EXPECT_EQ(canvas.drawing().at(0).bounds.top, source.drawing().find(kept)->bounds.top);

    // Damaged bytes: an empty canvas, the file kept for the learner.
    QFile damaged(folder + QStringLiteral("Broken.tpl"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file begins like a drawing and then breaks off into nonsense, so a look at the first
    // bytes is not enough to refuse it.
    damaged.write("QBDRAW\r\n\xff\xff\xff garbage");
    damaged.close();
    QString error;
    EXPECT_FALSE(templatefiles::Load(canvas, damaged.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The canvas still held the entry of the shared list; a failed load must empty it and not
    // leave the old content standing.
    EXPECT_EQ(canvas.drawing().count(), 0);
    EXPECT_TRUE(QFileInfo(damaged.fileName() + QStringLiteral(".damaged")).isFile());

    // No regular file: refused before it is opened.
    const QString fifo = folder + QStringLiteral("Pipe.tpl");
    // Opening a pipe for reading waits until someone writes to it, so a Load that opened it first
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(templatefiles::Load(canvas, fifo, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not a file")));
    EXPECT_FALSE(templatefiles::Load(canvas, folder, &error));
}

// Too many objects are no reason to refuse the drawing: Read succeeds, keeps the allowed number
// and drops the five extra ones. Bytes that are no drawing make it fail and leave the canvas
// empty.
TEST(TemplateDrawings, ManyObjectsAreCappedInOnePass)
{
    platform::CMetaDraw source;
    for (int i = 0; i < templatelist::kMaxObjects + 5; ++i)
        source.AddObject(kTypeRectangle, 0, i, 10, i + 5);
    QByteArray bytes;
    // The whole drawing is made current first, so that the saved bytes hold every object and not
    // just the last one added.
    source.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(source.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    platform::CMetaDraw canvas;
    ASSERT_TRUE(templatelist::Read(canvas, bytes));
    EXPECT_EQ(canvas.drawing().count(), templatelist::kMaxObjects);
    EXPECT_FALSE(templatelist::Read(canvas, QByteArray("not a drawing")));
    EXPECT_EQ(canvas.drawing().count(), 0);
}

// A template file is rewritten after every change (an entry added or
// deleted, a default set or cleared) by the one writer: a process killed
// while it writes, or right after, leaves the old file or the new one whole,
// and after the write returned always the new one.
TEST(TemplateDrawings, AKillDuringOrAfterAChangeLeavesTheFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/Kill.tpl");
    const QString record(20000, u'r'); // a few MiB in all: long enough to be caught part way
    // Builds a list of the given length with its entries stacked 100 apart: entry 0 spans 5 to 95,
    // entry 1 spans 105 to 195. The number of entries is what later tells the old file from the
    // new one.
    auto listOf = [&](int entries) {
        auto canvas = std::make_unique<platform::CMetaDraw>();
        for (int n = 0; n < entries; ++n) {
            canvas->AddObject(kTypeRectangle, 5, 100 * n + 5, 145, 100 * n + 95);
            canvas->SetObjectData(templatelist::kTempType, templatelist::kPngOfTCard);
            canvas->SetObjectData(templatelist::kCardXml, record);
        }
        return canvas;
    };
    // (entries before, entries after): an add, a delete, a default set, a default cleared.
    const std::pair<int, int> changes[] = {{120, 121}, {121, 120}, {0, 1}, {1, 0}};
    for (const auto &[before, after] : changes) {
        // Microseconds until the kill; -1 waits for the child's word instead. The spread from 0 to
        // 30 ms lets the kill fall before, during or after the write, depending on the machine.
        for (int delayUs : {-1, 0, 300, 3000, 30000}) {
            SCOPED_TRACE(testing::Message() << before << " -> " << after << ", killed at " << delayUs);
            // Each round writes the old list again, since the round before may have left either
            // version in the file.
            ASSERT_TRUE(templatefiles::Save(*listOf(before), path));
            // Built before the child starts, so that the delay is spent on the write and not on
            // making the list.
            auto changed = listOf(after);
            testprocess::ChildProcess saver([&](const testprocess::ChildProcess::Say &say) {
                const bool saved = templatefiles::Save(*changed, path);
                // Killed right after the change returned (-1), or wherever the kill finds it.
                if (!say(saved ? 's' : 'f'))
                    return 3;
                // The child stays alive after its word, so that it really ends by the kill and
                // gets no chance to finish anything in an orderly exit.
                pause();
                return 0;
            });
            ASSERT_TRUE(saver.piped());
            ASSERT_GE(saver.pid(), 0);
            char word = 0;
            if (delayUs >= 0)
                usleep(useconds_t(delayUs));
            else
                ASSERT_EQ(saver.readWord(word), 1);
            // The child is reaped before the file is read, so nothing can still be writing to it.
            saver.killAndReap();
            if (delayUs < 0)
                EXPECT_EQ(word, 's');
            platform::CMetaDraw read;
            ASSERT_TRUE(templatefiles::Load(read, path)) << "the file is damaged";
            const int count = read.drawing().count();
            EXPECT_TRUE(count == before || count == after) << count;
            if (delayUs < 0)
                EXPECT_EQ(count, after) << "the change is in the file once the write returned";
            // Load leaves such a copy beside a file it cannot read, so its absence confirms that
            // no round met a broken file.
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
        }
    }
}

// A slot holds handle, left edge, top and height; a move holds the handle and the shift. The
// column starts at 10, 10 and leaves 10 between shapes. A shape at top 10 with height 40 ends at
// 50, so the next belongs at 60, and one standing at 120 moves by 60 - 120.
TEST(TemplateIdeaColumn, RestackingStandsTheShapesInOneColumnByTheirTops)
{
    using templatefiles::Move;
    using templatefiles::Slot;
    struct Case
    {
        const char *what;
        QList<Slot> slots;
        QList<Move> moves;
    } cases[] = {
        {"empty", {}, {}},
        {"one in place", {{11, 10, 10, 40}}, {{11, 0, 0}}},
        {"a gap closes", {{11, 10, 10, 40}, {13, 10, 120, 30}}, {{11, 0, 0}, {13, 0, 60 - 120}}},
        {"sorted by top", {{13, 30, 300, 30}, {11, 0, 50, 20}, {15, 10, 100, 50}},
         {{11, 10, -40}, {15, 0, 40 - 100}, {13, -20, 100 - 300}}},
    };
    for (const Case &c : cases) {
        const QList<Move> moves = templatefiles::restack(c.slots);
        // A shape already in place still gets its move of 0, 0, so there is one move for each
        // slot. The moves come in order of the tops, not in the order the slots were given: 13,
        // 11, 15 comes back as 11, 15, 13.
        ASSERT_EQ(moves.size(), c.moves.size()) << c.what;
        for (qsizetype i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(moves[i].handle, c.moves[i].handle) << c.what << " " << i;
            EXPECT_EQ(moves[i].dx, c.moves[i].dx) << c.what << " " << i;
            EXPECT_EQ(moves[i].dy, c.moves[i].dy) << c.what << " " << i;
        }
    }
}

} // namespace
