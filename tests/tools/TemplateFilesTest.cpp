// The rules of the template windows that need no main window: the list
// name the learner types, the Select Template List dialog, reading a
// template drawing someone else made, and the template idea column's
// restacking.
#include "model/TemplateList.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/AppPaths.h"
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

#include <sys/stat.h>

namespace {

using namespace platform::canvas;
using Mode = DlgSelectTemplate::Mode;

const QStringList kLists{QStringLiteral("Geography"), QStringLiteral("History")};

TEST(SelectTemplate, EachChoiceIsCheckedAsTheLearnerIsTold)
{
    const QString refused = templatefiles::ListNameRefusal(QStringLiteral("a/b"));
    ASSERT_FALSE(refused.isEmpty());
    struct Case
    {
        Mode mode;
        QString typed, selected;
        QString box, name;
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
        ui->clear();
        DlgSelectTemplate dialog(kLists, 0);
        dialog.show();
        dialog.NewName()->setFocus();
        dialog.SetMode(DlgSelectTemplate::kCreateNew);
        dialog.NewName()->setText(bad);
        dialog.OnApply();
        EXPECT_EQ(ui->lastBoxText(), templatefiles::ListNameRefusal(bad)) << bad.toStdString();
        EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Select Template List"));
        EXPECT_TRUE(dialog.isVisible()) << bad.toStdString();
        EXPECT_TRUE(dialog.ChosenName().isEmpty());
        dialog.OnCancel();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.ChosenName().isEmpty());
    }
    DlgSelectTemplate taken(kLists, -1);
    taken.show();
    taken.SetMode(DlgSelectTemplate::kCreateNew);
    taken.NewName()->setText(QStringLiteral("hist"));
    taken.OnApply();
    EXPECT_EQ(taken.Lists()->currentIndex(), 1) << "the list the name begins is shown";
    taken.SetMode(DlgSelectTemplate::kSelectExisting);
    taken.OnApply();
    EXPECT_EQ(taken.result(), QDialog::Accepted);
    EXPECT_EQ(taken.ChosenName(), QStringLiteral("History"));
}

TEST(TemplateDrawings, AListFromAnotherLearnerIsReadWithinItsLimits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    platform::CMetaDraw canvas;
    EXPECT_TRUE(templatefiles::Load(canvas, folder + QStringLiteral("missing.tpl"))) << "a missing list is empty";

    // An entry whose card record is over the limit is left out.
    platform::CMetaDraw source;
    source.AddObject(kTypeRectangle, 5, 5, 145, 95);
    source.SetObjectData(templatelist::kCardXml, QString(templatelist::kMaxCardXml + 1, u'x'));
    const int kept = source.AddObject(kTypeRectangle, 5, 105, 145, 195);
    source.SetObjectData(templatelist::kCardXml, QStringLiteral("<Idea></Idea>"));
    const QString list = templatefiles::ListPath(folder, QStringLiteral("Shared"));
    ASSERT_TRUE(templatefiles::Save(source, list));
    EXPECT_EQ(templatefiles::ListNames(folder), QStringList{QStringLiteral("Shared")});
    ASSERT_TRUE(templatefiles::Load(canvas, list));
    ASSERT_EQ(canvas.drawing().count(), 1);
    EXPECT_EQ(canvas.drawing().at(0).bounds.top, source.drawing().find(kept)->bounds.top);

    // Damaged bytes: an empty canvas, the file kept for the learner.
    QFile damaged(folder + QStringLiteral("Broken.tpl"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("QBDRAW\r\n\xff\xff\xff garbage");
    damaged.close();
    QString error;
    EXPECT_FALSE(templatefiles::Load(canvas, damaged.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(canvas.drawing().count(), 0);
    EXPECT_TRUE(QFileInfo(damaged.fileName() + QStringLiteral(".damaged")).isFile());

    // No regular file: refused before it is opened.
    const QString fifo = folder + QStringLiteral("Pipe.tpl");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(templatefiles::Load(canvas, fifo, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not a file")));
    EXPECT_FALSE(templatefiles::Load(canvas, folder, &error));
}

TEST(TemplateDrawings, ManyObjectsAreCappedInOnePass)
{
    platform::CMetaDraw source;
    for (int i = 0; i < templatelist::kMaxObjects + 5; ++i)
        source.AddObject(kTypeRectangle, 0, i, 10, i + 5);
    QByteArray bytes;
    source.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(source.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    platform::CMetaDraw canvas;
    ASSERT_TRUE(templatelist::Read(canvas, bytes));
    EXPECT_EQ(canvas.drawing().count(), templatelist::kMaxObjects);
    EXPECT_FALSE(templatelist::Read(canvas, QByteArray("not a drawing")));
    EXPECT_EQ(canvas.drawing().count(), 0);
}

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
        const QList<Move> moves = templatefiles::Restack(c.slots);
        ASSERT_EQ(moves.size(), c.moves.size()) << c.what;
        for (qsizetype i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(moves[i].handle, c.moves[i].handle) << c.what << " " << i;
            EXPECT_EQ(moves[i].dx, c.moves[i].dx) << c.what << " " << i;
            EXPECT_EQ(moves[i].dy, c.moves[i].dy) << c.what << " " << i;
        }
    }
}

} // namespace
