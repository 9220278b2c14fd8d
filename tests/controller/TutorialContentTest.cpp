// The example content the program ships for its tutorial: the chapter
// "Hands_On_Tutorial.chp" and the layout "Tutorial_Layout.qlx" that opens it.
// The checks read the shipped files; the builder below wrote them, through
// the card model and the canvas, and writes them again when run by hand:
//   test_controller --gtest_also_run_disabled_tests \
//     --gtest_filter='TutorialContent.DISABLED_WriteTheShippedFiles'
#include "controller/LayoutFile.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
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
const QString kWebPage = QStringLiteral("https://www.quillarbor.org/");

QString shipped(const QString &name) { return QStringLiteral(QB_SOURCE_DIR "/resources/") + name; }

// One card of the tour: its title, its parent's title, and its ideas; the
// first idea is the card's question, and every other idea hangs from the one
// before it by an association.
struct TourCard
{
    const char *title;
    const char *parent;
    QStringList ideas;
    enum Extra { None, Enhancer, WebLink, TemplateIdea } extra = None;
};

const TourCard kTour[] = {
    {"Welcome to Quillarbor", nullptr,
     {"What is this chapter?", "A short tour you can click through", "Each page of it is a card"}},
    {"Ideas", "Welcome to Quillarbor",
     {"What is an idea?", "A box that holds a few words or a picture", "Double click an idea to edit its text"}},
    {"Associations", "Ideas",
     {"What joins two ideas?", "An association: the arrow between them",
      "Every association keeps its own revision schedule"}},
    {"Enhancers", "Ideas",
     {"What is an enhancer?", "A line, shape or picture that belongs to an idea"},
     TourCard::Enhancer},
    {"Hyperlinks", "Ideas",
     {"Where can a hyperlink lead?", "To a web page, or as a wormhole to another card"},
     TourCard::WebLink},
    {"Template ideas", "Ideas",
     {"How do I reuse a look I like?", "Save an idea as a template idea and draw new ones from it"},
     TourCard::TemplateIdea},
    {"Testing yourself", "Welcome to Quillarbor",
     {"How does test mode work?", "The card is hidden and revealed step by step",
      "Try to recall each idea before it shows"}},
    {"Marking what you recalled", "Testing yourself",
     {"What do my marks do?", "Remembered ideas come back later, forgotten ones sooner"}},
    {"The Revision and Testing window", "Testing yourself",
     {"What is due now?", "The window counts what is due and leads you to the next card"}},
    {"Finding your way", "Welcome to Quillarbor",
     {"How do I move between cards?", "Use the Knowledge Tree, Back and Forward, and wormholes"}},
    {"The Knowledge Tree", "Finding your way",
     {"What does the tree show?", "Every open chapter with its cards; drag rows to reorder them"}},
    {"Saving and layouts", "Finding your way",
     {"Is my work kept?", "Chapters are saved automatically every few minutes",
      "A layout remembers your open chapters and cards"}},
};

QString rtf(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 %1}").arg(text);
}

// Draws one card of the tour on a canvas and stores the drawing in the card,
// as the card window does.
void drawCard(Card &card, const TourCard &tour, platform::CMetaDraw *templateCanvas)
{
    platform::CMetaDraw canvas;
    QList<Idea *> ideas;
    for (int i = 0; i < tour.ideas.size(); ++i) {
        const QString text = rtf(tour.ideas[i]);
        const bool fromTemplate = tour.extra == TourCard::TemplateIdea && i == tour.ideas.size() - 1;
        Idea *idea = card.AddIdea(canvas, QPoint(8060 + 260 * i, 8060 + 140 * (i % 2)), &text, fromTemplate);
        ASSERT_NE(idea, nullptr) << tour.title;
        ideas << idea;
        if (i > 0)
            ASSERT_NE(card.AddAssociation(canvas, ideas[i - 1], idea), nullptr) << tour.title;
    }
    card.SetFirstObject(ideas.first());
    Idea &last = *ideas.last();
    if (tour.extra == TourCard::Enhancer) {
        int l = 0, t = 0, r = 0, b = 0;
        canvas.SetCurrentHandle(last.CanvasHandle(1));
        canvas.GetObjectBounds(l, t, r, b);
        const int handle = canvas.AddObject(kTypeEllipse, l - 30, t - 20, r + 30, b + 20);
        canvas.SetFillStyle(kFillHollow);
        canvas.SetLineColor(platform::rgb(0xd0, 0x60, 0x20));
        canvas.SetLineWidth(3);
        ASSERT_NE(card.AddEnhancer(canvas, handle, last), nullptr);
    } else if (tour.extra == TourCard::WebLink) {
        auto *link = static_cast<Hyperlink *>(card.AddHyperlink(canvas, last));
        ASSERT_NE(link, nullptr);
        link->SetChapterFileORWebpageName(kWebPage);
        link->SetCardUID({});
        link->SetChapterUID({});
        link->SetWormHoleExitType(0);
    }
    card.SetIdeaPictureType(canvas);
    QByteArray bytes;
    canvas.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(canvas.SaveObjects(bytes, kSaveAll, 10));
    card.SetPictureBytes(bytes);
    card.SetPlainTextFirstIdea(tour.ideas.first());
}

struct TutorialContent : WorkspaceFixture
{
    ScopedCardServices cardServices;
};

} // namespace

TEST_F(TutorialContent, DISABLED_WriteTheShippedFiles)
{
    ScopedIdeaTextCapture capture;
    // The template idea: a rounded, sea-green box.
    platform::CMetaDraw templateCanvas;
    {
        Idea model;
        const QString text = rtf(QStringLiteral("Template"));
        ASSERT_TRUE(model.CreateOnCanvas(templateCanvas, 8000, 8000, &text, false));
        templateCanvas.SetCurrentHandle(model.CanvasHandle(1));
        templateCanvas.SetFillColor(platform::rgb(0xb8, 0xe8, 0xd8));
    }
    services->templateCanvas = &templateCanvas;
    // The hyperlink's icon, a small dark hole.
    QImage hole(40, 20, QImage::Format_RGB32);
    hole.fill(Qt::white);
    {
        QPainter p(&hole);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x20, 0x20, 0x40));
        p.drawEllipse(QRect(2, 2, 36, 16));
    }
    services->settings.HyperlinkWormhole = folder + QStringLiteral("hole.bmp");
    ASSERT_TRUE(hole.save(services->settings.HyperlinkWormhole, "BMP"));

    const QString path = folder + kChapterFile;
    Chapter chapter;
    chapter.SetPath(path);
    for (const TourCard &tour : kTour) {
        auto card = chapter.NewCard();
        card->SetTitle(QString::fromUtf8(tour.title));
        drawCard(*card, tour, &templateCanvas);
        if (tour.parent)
            card->SetParentUID(testchapters::findCard(chapter, QString::fromUtf8(tour.parent))->GetUID());
        ASSERT_TRUE(chapter.InsertCard(card, nullptr, 2));
    }
    // Nothing is scheduled yet: the learner's own study starts it.
    chapter.UnscheduleAllItems();
    chapter.SetModified(true);
    ASSERT_TRUE(chapter.ChooseNameAndCreate(true));
    QFile::remove(shipped(kChapterFile));
    ASSERT_TRUE(QFile::copy(path, shipped(kChapterFile)));

    // The layout: the built-in arrangement (as a learner first sees it) with
    // the welcome card open and the chapter's row expanded.
    Card *welcome = chapter.CardAt(0);
    platform::DockLayoutReader reader;
    std::optional<platform::DockLayout> arrangement = reader.read(testenv::builtInLayout());
    ASSERT_TRUE(arrangement);
    arrangement->documents.append({welcome->GetCompUID(), welcome->DisplayTitle()});
    arrangement->activeDocument = welcome->GetCompUID();
    LayoutFile layout(pc, shipped(kLayoutFile));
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
    chapter.SetPath(shipped(kChapterFile));
    ASSERT_TRUE(chapter.Load()) << chapter.LastError().toStdString();
    EXPECT_TRUE(chapter.GetLoadReport().isEmpty()) << chapter.GetLoadReport().lines().join(u'\n').toStdString();
    EXPECT_EQ(chapter.KeptRecordCount(), 0);
    EXPECT_EQ(services->repairs, 1); // the usual check on loading, which found nothing to say
    ASSERT_EQ(chapter.CardCount(), int(std::size(kTour)));

    QSet<int> kinds;
    int templateIdeas = 0, scheduled = 0;
    bool webLink = false;
    for (int i = 0; i < chapter.CardCount(); ++i) {
        Card &card = *chapter.CardAt(i);
        EXPECT_EQ(card.Title(), QString::fromUtf8(kTour[i].title));
        const Card *parent = card.GetParentUID().isNull() ? nullptr : chapter.FindCardByUID(card.GetParentUID());
        EXPECT_EQ(parent ? parent->Title() : QString(), QString::fromUtf8(kTour[i].parent ? kTour[i].parent : ""));
        for (CardObject *object : card.Objects()) {
            kinds.insert(object->Kind());
            if (object->Kind() == CardObject::KindAssoc)
                scheduled += static_cast<Assoc *>(object)->NextTest() != 0;
            if (object->Kind() == CardObject::KindHyperlink)
                webLink = webLink || static_cast<Hyperlink *>(object)->GetChapterFileORWebpageName() == kWebPage;
        }
        // Every card's drawing and objects agree: the canvas check finds nothing to mend.
        platform::CMetaDraw canvas;
        ASSERT_TRUE(card.ShowOnCanvas(canvas, 0, true)) << card.Title().toStdString();
        EXPECT_TRUE(card.CheckErrors(canvas, false)) << card.Title().toStdString();
        if (kTour[i].extra == TourCard::TemplateIdea) {
            // Drawn from the template: its sea-green fill, not the plain one.
            int position = -1;
            const CardObject *last = nullptr;
            while (const CardObject *idea = card.NextObjectOfKind(position, CardObject::KindIdea))
                last = idea;
            canvas.SetCurrentHandle(last->CanvasHandle(1));
            templateIdeas += canvas.GetFillColor() == platform::rgb(0xb8, 0xe8, 0xd8);
        }
    }
    EXPECT_EQ(kinds, (QSet<int>{CardObject::KindIdea, CardObject::KindAssoc, CardObject::KindHyperlink,
                                CardObject::KindEnhancer}));
    EXPECT_TRUE(webLink);
    EXPECT_EQ(templateIdeas, 1);
    EXPECT_EQ(scheduled, 0); // the learner's own study starts the schedule
}

TEST_F(TutorialContent, TheLayoutOpensTheChapterFromTheProgramFolder)
{
    ASSERT_TRUE(QFile::copy(shipped(kChapterFile), home + kChapterFile));
    ASSERT_TRUE(layouts.LoadLayoutFile(shipped(kLayoutFile)));
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(chapterPaths(), QStringList{home + kChapterFile});
    ASSERT_EQ(windows.open.size(), 1);
    EXPECT_EQ(windows.open[0], pc.Chapters()[0]->CardAt(0)->GetCompUID());
    EXPECT_EQ(dock.documentAt(1)->caption(), QStringLiteral("Welcome to Quillarbor"));
    EXPECT_TRUE(tree().List().isExpanded(0));
    EXPECT_TRUE(tree().List().isExpanded(1));
    EXPECT_TRUE(pc.Chapters()[0]->GetLoadReport().isEmpty());

    tree().resize(320, 420);
    for (int row : {0, 1, 2, 7, 10})
        tree().ExpandRow(row);
    tree().MarkCurrentRow(3, 0);
    tree().SetRowPicture(2, DlgKnowledgeTree::kSecondStatePicture);
    for (qreal ratio : {1.0, 2.0})
        testenv::saveScreenshot(tree(), QStringLiteral("knowledge-tree-%1x").arg(ratio), ratio);
}
