// The example content the program ships for its tutorial: the chapter
// "Hands_On_Tutorial.chp" and the layout "Tutorial_Layout.qlx" that opens it.
// The checks read the shippedResource files; the builder below wrote them, through
// the card model and the canvas, and writes them again when run by hand:
//   test_controller --gtest_also_run_disabled_tests \
//     --gtest_filter='TutorialContent.DISABLED_WriteTheShippedFiles'
#include "controller/LayoutFile.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/RtfToPlainText.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockLayoutStream.h"
#include "tests/controller/WorkspaceFixture.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestIdeaTextRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>

using namespace platform::canvas;

namespace {

const QString kChapterFile = QStringLiteral("Hands_On_Tutorial.chp");
const QString kLayoutFile = QStringLiteral("Tutorial_Layout.qlx");

QString shippedResource(const QString &name) { return QStringLiteral(QB_SOURCE_DIR "/resources/") + name; }

// One card of the tour: its title, its parent's title, and its ideas; the
// first idea is the card's question, and every other idea hangs from the one
// before it by an association, so a test reveals them in reading order.
struct TourCard
{
    const char *title;
    const char *parent;
    QStringList ideas;
    enum Extra { None, Enhancer, Wormhole } extra = None;
    const char *leadsTo = nullptr; // the card a wormhole beside the last idea opens
};

const TourCard kTour[] = {
    {"Welcome to Quillarbor", nullptr,
     {"Where do I start?", "Each page of this chapter is a card: read them in the Knowledge Tree's order",
      "Try each step yourself on the last card, \"Practice here\"",
      "In about ten minutes these cards fall due: then take your first test",
      "Click the dark hole beside this idea to jump to the next card"},
     TourCard::Wormhole, "Making an idea"},
    {"Making an idea", "Welcome to Quillarbor",
     {"How do I add an idea?", "Double click an empty spot of the card",
      "A new box appears there, ready for your words"}},
    {"Typing into an idea", "Making an idea",
     {"How do I put words into an idea?", "Just type after the double click: your words replace the prompt",
      "Click an idea once to change its words later", "Click the empty background when you are done"}},
    {"Joining two ideas", "Making an idea",
     {"How do I join two ideas?", "Click one idea, then within a second click the other",
      "An arrow now leads from the first to the second",
      "Every arrow is one thing Quillarbor will ask you again"}},
    {"Moving ideas", "Making an idea",
     {"How do I move an idea?", "Press on the idea and drag it to its new place", "Its arrows follow it"}},
    {"Colours and shapes", "Making an idea",
     {"How do I change an idea's look?", "Click the idea, then Idea > Idea Colour and pick a swatch",
      "Idea > Idea Shape and Idea > Idea Fill give other shapes and gradients",
      "Ctrl+Z takes back a change you did not want"}},
    {"Enhancers", "Making an idea",
     {"What is an enhancer?", "A line, shape or picture drawn for one idea",
      "Click the idea, pick Oval on the toolbar and draw around it",
      "Double click the background to finish drawing"},
     TourCard::Enhancer},
    {"Links between cards", "Welcome to Quillarbor",
     {"How do I go from one card to another?", "Click a dark hole beside an idea: it is a wormhole",
      "It opens the card it leads to, right here, with no browser",
      "Back (Alt+Left) returns to the card you came from", "Try it: this hole leads to \"Taking a test\""},
     TourCard::Wormhole, "Taking a test"},
    {"Taking a test", "Welcome to Quillarbor",
     {"How do I test myself?", "Press TEST Next Due in the Revision and Testing window",
      "The card that is due opens with the ideas to recall hidden",
      "Right click to show the next hidden part, one step at a time",
      "Try to recall each idea before it shows"}},
    {"Marking yourself", "Taking a test",
     {"How do I mark what I forgot?", "When all is shown, right click each idea you had forgotten",
      "One right click marks it partly forgotten, a second fully forgotten",
      "Ideas left unmarked count as remembered and come back later",
      "Double click the background to finish the test"}},
    {"The Revision and Testing window", "Taking a test",
     {"What does the Revision and Testing window tell me?",
      "No Items to Revise: how many arrows are due now",
      "Ideas Created and Items Revised: your work today and since the last reset",
      "Green, Orange and Red: how well you recalled what you revised",
      "The graph shows when your next tests fall due"}},
    {"Practice here", "Welcome to Quillarbor",
     {"What does a plant need?", "Light", "Water"}},
};

// The looks of a card: its question in a rounded box with a gradient, its
// answers in rounded boxes of one soft colour with an outline to match.
struct CardLook
{
    platform::COLORREF questionTop, questionBottom, questionEdge, answerFill, answerEdge;
};
constexpr CardLook kLooks[] = {
    {platform::rgb(0x4a, 0x90, 0xd9), platform::rgb(0xc9, 0xe2, 0xfb), platform::rgb(0x1f, 0x4e, 0x8c),
     platform::rgb(0xee, 0xf5, 0xfd), platform::rgb(0x6f, 0x9f, 0xd8)},
    {platform::rgb(0x3c, 0xa8, 0x6b), platform::rgb(0xcf, 0xf0, 0xdc), platform::rgb(0x1e, 0x6b, 0x3f),
     platform::rgb(0xee, 0xfa, 0xf2), platform::rgb(0x6c, 0xbf, 0x8e)},
    {platform::rgb(0xf0, 0x9a, 0x3e), platform::rgb(0xfd, 0xe5, 0xc8), platform::rgb(0x9c, 0x55, 0x12),
     platform::rgb(0xff, 0xf6, 0xec), platform::rgb(0xe3, 0xa4, 0x62)},
    {platform::rgb(0x8e, 0x6b, 0xc9), platform::rgb(0xe7, 0xdc, 0xf7), platform::rgb(0x4f, 0x32, 0x80),
     platform::rgb(0xf6, 0xf1, 0xfc), platform::rgb(0xa8, 0x8c, 0xd8)},
};

QString rtf(const QString &text, bool question)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0%1 %2}")
        .arg(question ? QStringLiteral("\\b\\fs28") : QStringLiteral("\\fs24"), text);
}

const QString kHolePicture = QStringLiteral(QB_SOURCE_DIR "/resources/program/Hole.bmp");

// Draws one card of the tour on a canvas and stores the drawing in the card,
// as the card window does; a wormhole's target is found in `chapter`.
void drawCard(Card &card, const TourCard &tour, const CardLook &look, const Chapter &chapter,
              ModelSettings &settings)
{
    platform::CMetaDraw canvas;
    QList<Idea *> ideas;
    for (int i = 0; i < tour.ideas.size(); ++i) {
        const bool question = i == 0;
        settings.IdeaFillStyle = question ? kFillGradient : kFillSolid;
        settings.IdeaBGFillColor = question ? look.questionTop : look.answerFill;
        settings.IdeaBGColor = question ? look.questionBottom : look.answerFill;
        settings.IdeaEdgeColor = question ? look.questionEdge : look.answerEdge;
        settings.IdeaEdgeWidth = 2;
        const QString text = rtf(tour.ideas[i], question);
        const QPoint at = question ? QPoint(8060, 8060) : QPoint(8100 + 40 * (i - 1), 8060 + 75 * i);
        Idea *idea = card.AddIdea(canvas, at, &text, false);
        ASSERT_NE(idea, nullptr) << tour.title;
        idea->SetShape(canvas, QStringLiteral("RoundedRectangle"));
        ideas << idea;
        if (i > 0)
            ASSERT_NE(card.AddAssociation(canvas, ideas[i - 1], idea), nullptr) << tour.title;
    }
    card.SetFirstObject(ideas.first());
    Idea &last = *ideas.last();
    if (tour.extra == TourCard::Enhancer) {
        int l = 0, t = 0, r = 0, b = 0;
        canvas.SetCurrentHandle(last.canvasHandle(1));
        canvas.GetObjectBounds(l, t, r, b);
        const int handle = canvas.AddObject(kTypeEllipse, l - 30, t - 18, r + 30, b + 18);
        canvas.SetFillStyle(kFillHollow);
        canvas.SetLineColor(look.questionEdge);
        canvas.SetLineWidth(3);
        ASSERT_NE(card.AddEnhancer(canvas, handle, last), nullptr);
    } else if (tour.extra == TourCard::Wormhole) {
        const Card *target = testchapters::findCard(chapter, QString::fromUtf8(tour.leadsTo));
        ASSERT_NE(target, nullptr) << tour.leadsTo;
        auto *link = static_cast<Hyperlink *>(card.AddHyperlink(canvas, last));
        ASSERT_NE(link, nullptr);
        link->setCardUID(target->GetUID());
        link->setChapterUID(chapter.GetUID());
        link->setChapterFileORWebpageName(kChapterFile);
        // The target card shows from the top left of its question.
        link->SetPoint(8030, 8030);
        link->setWormHoleExitType(2);
    }
    card.SetIdeaPictureType(canvas);
    QByteArray bytes;
    canvas.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(canvas.SaveObjects(bytes, kSaveAll, 10));
    card.setPictureBytes(bytes);
    card.setPlainTextFirstIdea(tour.ideas.first());
}

struct TutorialContent : WorkspaceFixture
{
    ScopedCardServices cardServices;
};

} // namespace

TEST_F(TutorialContent, DISABLED_WriteTheShippedFiles)
{
    ScopedIdeaTextCapture capture;
    services->settings.HyperlinkWormhole = kHolePicture;

    const QString path = folder + kChapterFile;
    Chapter chapter;
    chapter.SetPath(path);
    // Every card first, so that a wormhole can name a card drawn later.
    for (const TourCard &tour : kTour) {
        auto card = chapter.NewCard();
        card->SetTitle(QString::fromUtf8(tour.title));
        if (tour.parent)
            card->setParentUID(testchapters::findCard(chapter, QString::fromUtf8(tour.parent))->GetUID());
        ASSERT_TRUE(chapter.InsertCard(card, nullptr, 2));
    }
    const ModelSettings plain = services->settings;
    for (int i = 0; i < chapter.CardCount(); ++i)
        drawCard(*chapter.CardAt(i), kTour[i], kLooks[i % std::size(kLooks)], chapter, services->settings);
    services->settings = plain;
    // Nothing is scheduled yet: the learner's own study starts it.
    chapter.UnscheduleAllItems();
    chapter.SetModified(true);
    ASSERT_TRUE(chapter.ChooseNameAndCreate(true));
    QFile::remove(shippedResource(kChapterFile));
    ASSERT_TRUE(QFile::copy(path, shippedResource(kChapterFile)));

    // The layout: the built-in arrangement (as a learner first sees it) with
    // the welcome card open and the chapter's row expanded.
    Card *welcome = chapter.CardAt(0);
    platform::DockLayoutReader reader;
    std::optional<platform::DockLayout> arrangement = reader.read(testenv::builtInLayout());
    ASSERT_TRUE(arrangement);
    arrangement->documents.append({welcome->GetCompUID(), welcome->DisplayTitle()});
    arrangement->activeDocument = welcome->GetCompUID();
    LayoutFile layout(pc, shippedResource(kLayoutFile));
    layout.docking = platform::writeDockLayout(*arrangement);
    layout.chapterPaths = {kChapterFile};
    layout.openCards = {welcome->GetCompUID()};
    XmlWriteText(QStringLiteral("E"), chapter.GetCompUID(), layout.expandedItems);
    XmlWriteText(QStringLiteral("E"), welcome->GetCompUID(), layout.expandedItems);
    ASSERT_TRUE(layout.Write());
}

TEST_F(TutorialContent, TheChapterLoadsCleanAndShowsEveryKindOfObject)
{
    ScopedTestRenderer renderer;
    Chapter chapter;
    chapter.SetPath(shippedResource(kChapterFile));
    ASSERT_TRUE(chapter.Load()) << chapter.LastError().toStdString();
    EXPECT_TRUE(chapter.getLoadReport().isEmpty()) << chapter.getLoadReport().lines().join(u'\n').toStdString();
    EXPECT_EQ(chapter.keptRecordCount(), 0);
    EXPECT_EQ(services->repairs, 1); // the usual check on loading, which found nothing to say
    ASSERT_EQ(chapter.CardCount(), int(std::size(kTour)));

    QSet<int> kinds;
    int scheduled = 0, wormholes = 0;
    for (int i = 0; i < chapter.CardCount(); ++i) {
        Card &card = *chapter.CardAt(i);
        SCOPED_TRACE(card.Title().toStdString());
        EXPECT_EQ(card.Title(), QString::fromUtf8(kTour[i].title));
        const Card *parent = card.GetParentUID().isNull() ? nullptr : chapter.FindCardByUID(card.GetParentUID());
        EXPECT_EQ(parent ? parent->Title() : QString(), QString::fromUtf8(kTour[i].parent ? kTour[i].parent : ""));
        for (CardObject *object : card.Objects()) {
            kinds.insert(object->Kind());
            if (object->Kind() == CardObject::KindAssoc)
                scheduled += static_cast<Assoc *>(object)->getNextTest() != 0;
            if (object->Kind() == CardObject::KindHyperlink) {
                // A wormhole to a card of this chapter, which the program
                // follows itself.
                const auto *link = static_cast<Hyperlink *>(object);
                const Card *target = chapter.FindCardByUID(link->getCardUID());
                ASSERT_NE(target, nullptr);
                EXPECT_EQ(target->Title(), QString::fromUtf8(kTour[i].leadsTo));
                EXPECT_EQ(link->getChapterUID(), chapter.GetUID());
                ++wormholes;
            }
        }
        // Every card's drawing and objects agree: the canvas check finds nothing to mend.
        platform::CMetaDraw canvas;
        ASSERT_TRUE(card.ShowOnCanvas(canvas, 0, true));
        EXPECT_TRUE(card.CheckErrors(canvas, false));
        // Its ideas are rounded boxes; the question has a gradient, the
        // answers a colour of their own, not the plain white.
        int position = -1;
        bool first = true;
        int ideaIndex = 0;
        while (const CardObject *idea = card.NextObjectOfKind(position, CardObject::KindIdea)) {
            // Results, search and the tree show each idea's plain text: the
            // tour's words, nothing of the rich text around them.
            if (ideaIndex < kTour[i].ideas.size())
                EXPECT_EQ(RtfToPlainText(static_cast<const Idea *>(idea)->GetText()), kTour[i].ideas[ideaIndex]);
            ++ideaIndex;
            canvas.SetCurrentHandle(idea->canvasHandle(1));
            EXPECT_EQ(canvas.GetObjectType(), kTypeRoundedRectangle);
            EXPECT_EQ(canvas.GetFillStyle(), first ? kFillGradient : kFillSolid);
            EXPECT_NE(canvas.GetFillColor(), platform::rgb(255, 255, 255));
            first = false;
        }
        EXPECT_EQ(ideaIndex, kTour[i].ideas.size());
    }
    EXPECT_EQ(kinds, (QSet<int>{CardObject::KindIdea, CardObject::KindAssoc, CardObject::KindHyperlink,
                                CardObject::KindEnhancer}));
    EXPECT_EQ(wormholes, 2);
    EXPECT_EQ(scheduled, 0); // scheduled when the learner's copy is made
}

// What the program reads it writes back unchanged: loading and saving the
// shippedResource chapter gives the same bytes.
TEST_F(TutorialContent, TheChapterSavesBackByteForByte)
{
    const QString copy = folder + kChapterFile;
    ASSERT_TRUE(QFile::copy(shippedResource(kChapterFile), copy));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    {
        Chapter chapter;
        chapter.SetPath(copy);
        ASSERT_TRUE(chapter.Load()) << chapter.LastError().toStdString();
        EXPECT_TRUE(chapter.getLoadReport().isEmpty());
        ASSERT_TRUE(chapter.Save());
    }
    QFile original(shippedResource(kChapterFile)), saved(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(original.readAll() == saved.readAll());
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
}

TEST_F(TutorialContent, TheLayoutOpensTheChapterFromTheProgramFolder)
{
    ASSERT_TRUE(QFile::copy(shippedResource(kChapterFile), home + kChapterFile));
    ASSERT_TRUE(layouts.LoadLayoutFile(shippedResource(kLayoutFile)));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(chapterPaths(), QStringList{home + kChapterFile});
    ASSERT_EQ(windows.open.size(), 1);
    EXPECT_EQ(windows.open[0], pc.chapters().Chapters()[0]->CardAt(0)->GetCompUID());
    EXPECT_EQ(dock.documentAt(1)->caption(), QStringLiteral("Welcome to Quillarbor"));
    EXPECT_TRUE(tree().List().isExpanded(0));
    EXPECT_TRUE(tree().List().isExpanded(1));
    EXPECT_TRUE(pc.chapters().Chapters()[0]->getLoadReport().isEmpty());

    tree().resize(320, 420);
    for (int row : {0, 1, 2, 7, 10})
        tree().ExpandRow(row);
    tree().MarkCurrentRow(3, 0);
    tree().SetRowPicture(2, DlgKnowledgeTree::kSecondStatePicture);
    for (qreal ratio : {1.0, 2.0})
        testenv::saveScreenshot(tree(), QStringLiteral("knowledge-tree-%1x").arg(ratio), ratio);
}
