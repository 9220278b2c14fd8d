// The card on a headless canvas: binding by tag, synchronisation after paste
// and delete, the drawing cache, editing with the card's rules and repair.
#include "model/CardDrawingCache.h"
#include "model/Enhancer.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/AppPaths.h"
#include "tests/model/CardFixture.h"
#include "tests/support/TestPictures.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using cardtest::PromptAnswerFixture;
using namespace platform::canvas;

// A PDF without what changes from one print to the next: the time it was made.
QByteArray withoutDate(const QByteArray &pdf)
{
    static const QRegularExpression made(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    return QString::fromLatin1(pdf).replace(made, QStringLiteral("/CreationDate ()")).toLatin1();
}

class CardCanvasTest : public PromptAnswerFixture
{
protected:
    QByteArray drawing()
    {
        QByteArray bytes;
        canvas.SetCurrentHandle(kWholeDrawing);
        EXPECT_TRUE(canvas.SaveObjects(bytes, kSaveAll, 10));
        return bytes;
    }
    CardObject *enhancerOf(CardObject &parent)
    {
        canvas.AddObject(kTypeRectangle, 500, 100, 540, 140);
        return card.AddEnhancer(canvas, canvas.GetCurrentHandle(), parent);
    }
    // Shows `shown` on the fresh canvas `c` and brings it up to date from
    // there: all six objects of the stored drawing show, and each binds.
    static void expectShownAndBound(Card &shown, platform::CMetaDraw &c)
    {
        ASSERT_TRUE(shown.ShowOnCanvas(c, 0, true));
        EXPECT_EQ(c.drawing().count(), 6);
        bool unbound = true;
        shown.SyncFromCanvas(c, unbound);
        EXPECT_FALSE(unbound);
    }
    // The object's canvas objects join the canvas's selection.
    void select(const CardObject &object)
    {
        for (int which : {1, 2}) {
            if (object.canvasHandle(which)) {
                canvas.SetCurrentHandle(object.canvasHandle(which));
                canvas.SetSelected(true);
            }
        }
    }
    // The selection copied with its named data and pasted back, as the
    // learner's copy and paste does, then the card brought up to date:
    // `before` is its object count before the sync.
    void pasteSelection(int &before, bool &unbound)
    {
        QByteArray copied;
        canvas.SetCurrentHandle(kSelection);
        ASSERT_TRUE(canvas.SaveObjects(copied, kSaveSelected, 10));
        ASSERT_EQ(canvas.LoadObjects(copied, 2, 10), 1);
        before = card.ObjectCount();
        unbound = false;
        card.SyncFromCanvas(canvas, unbound);
    }
};

TEST_F(CardCanvasTest, ShownCardBindsEveryObjectAndDropsUntaggedOnes)
{
    canvas.AddObject(kTypeRectangle, 0, 500, 10, 510); // temporary, untagged
    card.setPictureBytes(drawing());
    platform::CMetaDraw shown;
    ASSERT_NO_FATAL_FAILURE(expectShownAndBound(card, shown));
    for (const CardObject *object : card.Objects()) {
        EXPECT_TRUE(object->scratch().bound1 && object->scratch().bound2);
        EXPECT_FALSE(object->IsDeleted());
    }
}

// A card read from its record keeps the drawing encoded until it is asked
// for; showing the card asks for it. Before, such a card showed nothing.
TEST_F(CardCanvasTest, ACardReadFromItsRecordShowsItsDrawing)
{
    card.setPictureBytes(drawing());
    QString record;
    card.WriteXml(record);
    const qsizetype open = record.indexOf(u"<Card>") + 6;
    Card read;
    ASSERT_TRUE(read.ReadXml(QStringView(record).sliced(open, record.lastIndexOf(u"</Card>") - open)));
    platform::CMetaDraw shown;
    expectShownAndBound(read, shown);
}

// A shown card owes its canvas the idea text pictures until they are first
// painted, and its embedded pictures stay encoded until they are drawn;
// saving, exporting and printing make or decode what they need first, so a
// card whose ideas and pictures were never drawn stores, exports and prints
// the same bytes as one whose ideas and pictures all were.
TEST_F(CardCanvasTest, IdeaTextsAndPicturesNeverDrawnStoreExportAndPrintTheSame)
{
    // Stored as a card window stores it: the text pictures as plain boxes.
    for (const Idea *shown : {prompt, answer}) {
        canvas.SetCurrentHandle(shown->canvasHandle(2));
        canvas.SetObjectType(kTypeRectangle);
    }
    // Pictures the learner dropped beside the prompt: a photograph kept as
    // its PNG, one at twice the scale, one stored as JPEG and one whose
    // pixels are damaged (a placeholder, drawn or not).
    QImage photo(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 5, y * 7, (x ^ y) * 4));
    ASSERT_EQ(canvas.LoadObjects(pictureformat::encodePng(photo), kLoadInsert, kFormatPng), 1);
    QList<int> pictures{canvas.AddObject(kAddPicture, 0, 200, 0, 200)};
    pictures.append(canvas.AddObject(kTypeRectangle, 60, 200, 61, 201));
    QImage fine = photo.scaled(96, 64);
    fine.setDevicePixelRatio(2);
    canvas.SetObjectPicture(fine);
    std::vector<CanvasObject> stored(2);
    stored[0].picture = Picture::deferred(pictureformat::encodeJpeg(photo), photo.size(), 1);
    stored[1].picture = Picture::deferred(testpictures::damagedPng(48, 32), photo.size(), 1);
    for (int i = 0; i < 2; ++i) {
        stored[size_t(i)].type = kTypePicture;
        stored[size_t(i)].bounds = {120 + 60 * i, 200, 168 + 60 * i, 232};
    }
    const auto inserted = canvas.drawing().insert(std::move(stored), false);
    ASSERT_TRUE(inserted);
    pictures += *inserted;
    for (int h : pictures) {
        canvas.SetCurrentHandle(h);
        ASSERT_NE(card.AddEnhancer(canvas, h, *prompt), nullptr);
    }
    canvas.drawing().selectAll(false);
    card.setPictureBytes(drawing());
    std::unique_ptr<Card> cards[3] = {reloaded(), reloaded(), reloaded()};
    platform::CMetaDraw drawn, neverDrawn, printed;
    platform::CMetaDraw *canvases[3] = {&drawn, &neverDrawn, &printed};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cards[i]->ShowOnCanvas(*canvases[i], 0, true));
        canvases[i]->SetUndoLevels(30);
        EXPECT_TRUE(canvases[i]->OwesPictures());
    }

    // A paint of the prompt's corner makes the prompt's picture alone, with
    // no undo step and the learner's selection kept.
    drawn.SetCurrentHandle(drawn.drawing().allHandles().last());
    drawn.SetSelected(true);
    const QList<int> selected = drawn.drawing().selection();
    drawn.MakeOwedPictures(Bounds{0, 0, 5, 5});
    EXPECT_TRUE(drawn.OwesPictures());
    EXPECT_EQ(drawn.drawing().find(cards[0]->objectAt(0)->canvasHandle(2))->type, kTypePicture);
    drawn.MakeOwedPictures(Bounds{-100000, -100000, 100000, 100000});
    EXPECT_FALSE(drawn.OwesPictures());
    EXPECT_EQ(drawn.Undo(0), 0);
    EXPECT_EQ(drawn.drawing().selection(), selected);
    drawn.drawing().selectAll(false);
    // The view draws every picture.
    QImage frame(400, 300, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&frame);
        RenderOptions options;
        options.source = {-50, -50, 350, 250};
        Renderer::render(drawn.drawing(), painter, options);
    }
    auto decoded = [](const platform::CMetaDraw &canvas) {
        const auto &objects = canvas.drawing().objects();
        return std::count_if(objects.begin(), objects.end(), [](const CanvasObject &o) { return o.picture.isDecoded(); });
    };
    EXPECT_EQ(decoded(drawn), 5) << "two idea texts and all pictures but the damaged one";
    EXPECT_EQ(decoded(neverDrawn), 0);

    QTemporaryDir folder;
    auto print = [&](platform::CMetaDraw &canvas, const QString &name) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(name));
        canvas.SetPrinter(&printer);
        canvas.Print(-1);
        canvas.SetPrinter(nullptr);
        QFile pdf(folder.filePath(name));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        return pdf.readAll();
    };
    const QByteArray printedFirst = print(printed, QStringLiteral("printed.pdf"));
    EXPECT_FALSE(printed.OwesPictures());

    for (int format : {kFormatDrawing, kFormatPng, kFormatJpeg}) {
        QByteArray bytes[3];
        for (int i = 0; i < 3; ++i) {
            canvases[i]->SetCurrentHandle(kWholeDrawing);
            ASSERT_TRUE(canvases[i]->SaveObjects(bytes[i], kSaveAll, format));
        }
        EXPECT_EQ(bytes[1], bytes[0]) << "format " << format;
        EXPECT_EQ(bytes[2], bytes[0]) << "format " << format;
    }
    EXPECT_FALSE(neverDrawn.OwesPictures());
    EXPECT_EQ(withoutDate(printedFirst), withoutDate(print(drawn, QStringLiteral("drawn.pdf"))));
}

TEST_F(CardCanvasTest, ADroppedTemplateCardCountsAsArrived)
{
    // The picture a template card is dragged as; its text here makes no
    // card, yet the drop is taken and its picture leaves the canvas.
    canvas.AddObject(kTypeRectangle, 700, 700, 800, 760);
    const int dropped = canvas.GetCurrentHandle();
    canvas.SetObjectData(QStringLiteral("TempType"), QStringLiteral("PNGOfTCard"));
    bool unbound = false;
    ASSERT_TRUE(card.SyncFromCanvas(canvas, unbound));
    EXPECT_TRUE(unbound);
    EXPECT_EQ(canvas.drawing().find(dropped), nullptr);
    // With nothing dropped, a bound card reports nothing new.
    ASSERT_TRUE(card.SyncFromCanvas(canvas, unbound));
    EXPECT_FALSE(unbound);
}

TEST_F(CardCanvasTest, PastedIdeaGroupIsAdoptedWithItsEnhancer)
{
    CardObject *extra = enhancerOf(*answer);
    ASSERT_NE(extra, nullptr);
    // Copy the answer and its enhancer, with their named data, and paste.
    canvas.drawing().selectAll(false);
    for (CardObject *object : {static_cast<CardObject *>(answer), extra}) {
        object->StoreInCanvas(canvas);
        select(*object);
    }
    int before = 0;
    bool unbound = false;
    ASSERT_NO_FATAL_FAILURE(pasteSelection(before, unbound));
    EXPECT_TRUE(unbound);
    ASSERT_EQ(card.ObjectCount(), before + 2);
    auto *copy = card.objectAt(before);
    auto *copiedEnhancer = card.objectAt(before + 1);
    EXPECT_EQ(copy->Kind(), CardObject::KindIdea);
    EXPECT_NE(copy->GetUID(), answer->GetUID());
    EXPECT_EQ(copiedEnhancer->GetParentUID(), copy->GetUID());
}

TEST_F(CardCanvasTest, VanishedObjectsAreDeletedButNeverTheLastIdea)
{
    CardObject *extra = enhancerOf(*answer);
    Card::DeleteCanvasObjectIfPresent(canvas, answer->canvasHandle(1));
    Card::DeleteCanvasObjectIfPresent(canvas, answer->canvasHandle(2));
    bool unbound = false;
    card.SyncFromCanvas(canvas, unbound);
    EXPECT_TRUE(answer->IsDeleted());
    EXPECT_TRUE(toAnswer->IsDeleted()); // its connector went with the shape
    // The orphaned enhancer now belongs to the first idea.
    EXPECT_EQ(extra->GetParentUID(), prompt->GetUID());
    EXPECT_EQ(ui->lastBoxText(),
              QStringLiteral("Selected Objects do not have parents. Allocated initial Question Idea as parent"));

    Card::DeleteCanvasObjectIfPresent(canvas, prompt->canvasHandle(1));
    Card::DeleteCanvasObjectIfPresent(canvas, prompt->canvasHandle(2));
    card.SyncFromCanvas(canvas, unbound);
    EXPECT_FALSE(prompt->IsDeleted());
    EXPECT_EQ(card.GetFirstObject(), prompt);
    EXPECT_EQ(ui->lastBoxText(),
              QStringLiteral("Am trying to delete an object which was the first text, when there is no alternative"));
}

TEST_F(CardCanvasTest, ArrowsRefitAndKeepTheirBend)
{
    canvas.SetCurrentHandle(toAnswer->canvasHandle(2));
    canvas.SetObjectData(Assoc::BendOffsetNames()[0], 30);
    canvas.SetObjectData(Assoc::BendOffsetNames()[1], 40);
    canvas.drawing().selectAll(false);
    canvas.SetCurrentHandle(answer->canvasHandle(1));
    canvas.SetSelected(true);
    canvas.SetCurrentHandle(answer->canvasHandle(2));
    canvas.SetSelected(true);
    int dx = 0, dy = 300;
    canvas.MoveSelection(dx, dy, 0);
    card.RefitAssocArrows(canvas);
    const auto *connector = canvas.drawing().find(toAnswer->canvasHandle(1));
    const auto *arrow = canvas.drawing().find(toAnswer->canvasHandle(2));
    ASSERT_TRUE(connector && arrow);
    // The arrow stops an outline's width short of its ends.
    EXPECT_LE((arrow->points.front() - connector->points[0]).manhattanLength(), 3);
    EXPECT_LE((arrow->points[3] - connector->points[1]).manhattanLength(), 3);
    canvas.SetCurrentHandle(toAnswer->canvasHandle(2));
    EXPECT_EQ(canvas.GetObjectData(Assoc::BendOffsetNames()[0]).toInt(), 30);
}

TEST_F(CardCanvasTest, CacheIsUsedOnlyForTheBytesItWasMadeFrom)
{
    card.setPictureBytes(drawing());
    const QString ownName = QStringLiteral("mdf17") + card.GetCompUID();
    card.setLastSavedFullPictureFilename(ownName);
    canvas.AddObject(kTypeRectangle, 900, 900, 950, 950); // only in the cache
    ASSERT_TRUE(CardDrawingCache::Store(card, canvas));
    EXPECT_TRUE(CardDrawingCache::Load(card).has_value());

    // A stale cache (other picture bytes, as after restoring a backup).
    Card other;
    other.setPictureBytes(QByteArrayLiteral("other bytes"));
    other.setLastSavedFullPictureFilename(ownName);
    EXPECT_FALSE(CardDrawingCache::Load(other).has_value());
    // A foreign file without the cache's header, names not made for this
    // card (one leaves the folder), and a FIFO.
    const QString path = CardDrawingCache::pathFor(card);
    QFile::remove(path);
    {
        QFile planted(path);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(drawing());
    }
    EXPECT_FALSE(CardDrawingCache::Load(card).has_value());
    platform::CMetaDraw shown;
    ASSERT_TRUE(card.ShowOnCanvas(shown, 0, true));
    for (const auto &object : shown.drawing().objects())
        EXPECT_NE(object.bounds.left, 900); // the card's own bytes won
    const QString uid = card.GetCompUID();
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".hidden"), QString(),
                                QStringLiteral("card1"), QStringLiteral("mdf") + uid, QStringLiteral("mdf1x") + uid,
                                QStringLiteral("../mdf1") + uid, QStringLiteral("mdf1") + uid + QStringLiteral("0")})
        EXPECT_TRUE(CardDrawingCache::pathFor(*[&] {
                        card.setLastSavedFullPictureFilename(name);
                        return &card;
                    }()).isEmpty())
            << name.toStdString();
    for (const QString &name : {uid, QStringLiteral("mdf0123") + uid})
        EXPECT_FALSE(CardDrawingCache::pathFor(*[&] {
                         card.setLastSavedFullPictureFilename(name);
                         return &card;
                     }()).isEmpty())
            << name.toStdString();
    card.setLastSavedFullPictureFilename(QStringLiteral("mdf2") + uid);
    const QString fifo = CardDrawingCache::pathFor(card);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(CardDrawingCache::Load(card).has_value());
    QFile::remove(fifo);
    QFile::remove(path);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(CardDrawingCache::Folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CardCanvasTest, RefusedDeletionOfTheOnlyIdeaLosesNothing)
{
    ASSERT_TRUE(card.DeleteObjectWithRules(canvas, *answer));
    EXPECT_TRUE(toAnswer->IsDeleted());
    CardObject *extra = enhancerOf(*prompt);
    for (const bool yes : {false, true}) {
        ui->pushAnswer(yes ? platform::MsgResult::Yes : platform::MsgResult::No);
        EXPECT_FALSE(card.DeleteObjectWithRules(canvas, *prompt));
        EXPECT_FALSE(prompt->IsDeleted());
        EXPECT_FALSE(extra->IsDeleted());
        EXPECT_NE(canvas.drawing().find(extra->canvasHandle(1)), nullptr);
        EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Would you like to delete this card?"));
        EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Delete fully?"));
    }
    EXPECT_EQ(program->requests, QStringList{QStringLiteral("<RequestType>DeleteCard</RequestType><UIDOfCard>%1"
                                                            "</UIDOfCard>")
                                                 .arg(card.GetCompUID())});
}

// A list deleted at once leaves what deleting its objects one by one leaves:
// the same objects gone and marked, the same drawing with the same current
// object, one undo step back to the start, the same first idea, and the
// same questions asked where the last idea is refused.
TEST_F(CardCanvasTest, DeletingAListAtOnceMatchesDeletingItOneByOne)
{
    Idea *third = idea(0, 400, QStringLiteral("third"));
    Assoc *toThird = link(answer, third);
    link(prompt, third);
    CardObject *promptNote = enhancerOf(*prompt);
    CardObject *thirdNote = enhancerOf(*third);
    CardObject *loose = enhancerOf(*answer);
    QList<CardObject *> all;
    for (CardObject *object : card.Objects())
        all << object;
    canvas.SetUndoLevels(10);
    const QByteArray start = drawing();

    struct Outcome
    {
        QByteArray drawing;
        int current = 0;
        QList<bool> deleted, modified;
        const CardObject *first = nullptr;
        QStringList notices, requests;
    };
    const auto run = [&](const QList<CardObject *> &list, bool atOnce) {
        for (CardObject *object : all) {
            object->SetDeleted(false);
            object->SetModified(false);
        }
        card.SetFirstObject(prompt);
        canvas.SetUndoRecording(false); // a new undo step
        canvas.SetUndoRecording(true);
        canvas.SetCurrentHandle(answer->canvasHandle(1));
        const qsizetype notices = ui->noticeTexts().size();
        const qsizetype requests = program->requests.size();
        if (atOnce) {
            card.deleteObjectsWithRules(canvas, list);
        } else {
            const CardObject *previous = nullptr;
            for (CardObject *object : list) {
                if (object != previous && !object->IsDeleted())
                    card.DeleteObjectWithRules(canvas, *object);
                previous = object;
            }
        }
        Outcome out;
        out.current = canvas.GetCurrentHandle();
        out.drawing = drawing();
        for (const CardObject *object : all) {
            out.deleted << object->IsDeleted();
            out.modified << object->IsModified();
        }
        out.first = card.GetFirstObject();
        out.notices = ui->noticeTexts().mid(notices);
        out.requests = program->requests.mid(requests);
        if (out.drawing != start)
            EXPECT_EQ(canvas.Undo(1), 1);
        EXPECT_EQ(drawing(), start);
        return out;
    };

    const struct
    {
        const char *name;
        QList<CardObject *> list;
    } cases[] = {
        {"an idea named twice, with its links and enhancer", {answer, answer}},
        {"ideas with links and enhancers", {third, answer}},
        {"an association alone", {toThird}},
        {"an enhancer alone", {promptNote}},
        {"the first idea while another stays", {prompt, loose}},
        {"the first idea, then every other: the last is refused", {prompt, answer, third}},
        {"the others, then the first idea: it is refused", {third, answer, prompt}},
        {"an enhancer of a deleted idea listed after it", {third, thirdNote, toThird}},
        {"an enhancer listed before its idea", {thirdNote, third, promptNote}},
        {"everything", all},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome single = run(c.list, false);
        const Outcome batch = run(c.list, true);
        EXPECT_NE(single.drawing, start);
        EXPECT_EQ(batch.drawing, single.drawing);
        EXPECT_EQ(batch.current, single.current);
        EXPECT_EQ(batch.deleted, single.deleted);
        EXPECT_EQ(batch.modified, single.modified);
        EXPECT_EQ(batch.first, single.first);
        EXPECT_EQ(batch.notices, single.notices);
        EXPECT_EQ(batch.requests, single.requests);
    }
}

// An idea takes what is its own when it goes, also after an earlier deletion
// on the same card: an object given to it since, an enhancer added and an
// association drawn since go with it; an object given to another idea since
// stays.
TEST_F(CardCanvasTest, AnIdeaTakesWhatIsItsOwnWhenItGoes)
{
    Idea *third = idea(0, 400, QStringLiteral("third"));
    Idea *fourth = idea(0, 600, QStringLiteral("fourth"));
    Idea *spare = idea(0, 800, QStringLiteral("spare"));
    CardObject *given = enhancerOf(*third);
    CardObject *takenAway = enhancerOf(*fourth);
    ASSERT_TRUE(card.DeleteObjectWithRules(canvas, *spare));
    given->setParentUID(fourth->GetUID());
    takenAway->setParentUID(prompt->GetUID());
    ASSERT_TRUE(card.DeleteObjectWithRules(canvas, *fourth));
    EXPECT_TRUE(given->IsDeleted());
    EXPECT_FALSE(takenAway->IsDeleted());

    CardObject *added = enhancerOf(*third);
    Assoc *drawn = link(prompt, third);
    ASSERT_TRUE(card.DeleteObjectWithRules(canvas, *third));
    EXPECT_TRUE(added->IsDeleted());
    EXPECT_TRUE(drawn->IsDeleted());
    EXPECT_EQ(canvas.drawing().find(drawn->canvasHandle(1)), nullptr);
    EXPECT_FALSE(prompt->IsDeleted());
    EXPECT_FALSE(takenAway->IsDeleted());
}

TEST_F(CardCanvasTest, ObjectsFoundByDrawNumbersAsOneByOne)
{
    CardObject *note = enhancerOf(*answer);
    QList<int> handles{0, 99999};
    for (const CardObject *object : card.Objects())
        handles << object->canvasHandle(1) << object->canvasHandle(2);
    note->SetDeleted(true);
    QList<CardObject *> expected;
    for (int handle : handles)
        expected << card.FindObjectByDrawNumber(handle, false);
    EXPECT_TRUE(expected.contains(nullptr));
    EXPECT_EQ(card.findObjectsByDrawNumbers(handles), expected);
}

TEST_F(CardCanvasTest, DuplicateAssociationAndPostponement)
{
    EXPECT_EQ(card.AddAssociation(canvas, answer, prompt), nullptr);
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Association Already Present"));
    toAnswer->setSchedule(kNow - 5, 3);
    Assoc *second = link(prompt, idea(0, 400));
    EXPECT_EQ(toAnswer->getNextTest(), kNow + interval(0));
    EXPECT_EQ(second->getNextTest(), kNow + interval(0));
}

TEST_F(CardCanvasTest, DefaultContentOfANewCard)
{
    Card fresh;
    platform::CMetaDraw empty;
    ASSERT_TRUE(fresh.CreateDefaultContent(empty));
    ASSERT_EQ(fresh.ObjectCount(), 3);
    auto *first = static_cast<Idea *>(fresh.GetFirstObject());
    EXPECT_EQ(first->GetText(), Idea::promptQuestionText());
    EXPECT_EQ(static_cast<Idea *>(fresh.objectAt(1))->GetText(), Idea::promptDataText());
    EXPECT_NEAR(cardtest::bounds(empty, first->canvasHandle(1)).l, 8030, 2);
    EXPECT_FALSE(fresh.CreateDefaultContent(empty));
}

// After a copy the selected canvas objects lose the card data stored on
// them; tags stay, an arrow keeps its bend, unselected objects keep theirs.
TEST_F(CardCanvasTest, ClearingCanvasDataOfTheSelectionKeepsTagsAndTheArrowsBend)
{
    for (CardObject *object : {static_cast<CardObject *>(prompt), static_cast<CardObject *>(answer),
                               static_cast<CardObject *>(toAnswer)})
        object->StoreInCanvas(canvas);
    const int arrow = toAnswer->canvasHandle(2);
    canvas.SetCurrentHandle(arrow);
    for (const QString &name : Assoc::BendOffsetNames())
        canvas.SetObjectData(name, 7);
    canvas.SetObjectData(QStringLiteral("Extra"), QStringLiteral("x"));
    auto dataOf = [&](int handle) { return canvas.drawing().find(handle)->data; };
    const auto answerData = dataOf(answer->canvasHandle(1));
    ASSERT_FALSE(answerData.isEmpty());

    canvas.drawing().selectAll(false);
    for (int handle : {prompt->canvasHandle(1), prompt->canvasHandle(2), toAnswer->canvasHandle(1), arrow}) {
        canvas.SetCurrentHandle(handle);
        canvas.SetSelected(true);
    }
    canvas.SetCurrentHandle(answer->canvasHandle(2));
    card.ClearCanvasObjectData(canvas);

    EXPECT_EQ(canvas.GetCurrentHandle(), answer->canvasHandle(2));
    for (int handle : {prompt->canvasHandle(1), prompt->canvasHandle(2), toAnswer->canvasHandle(1)}) {
        EXPECT_TRUE(dataOf(handle).isEmpty()) << handle;
    }
    EXPECT_EQ(canvas.drawing().find(prompt->canvasHandle(1))->tagName, prompt->GetCompUID());
    QStringList kept;
    for (const auto &value : dataOf(arrow))
        kept << value.name;
    EXPECT_EQ(kept, QStringList(std::begin(Assoc::BendOffsetNames()), std::end(Assoc::BendOffsetNames())));
    EXPECT_EQ(canvas.drawing().find(arrow)->tagName, toAnswer->GetCompUID());
    EXPECT_EQ(dataOf(answer->canvasHandle(1)), answerData);
}

TEST_F(CardCanvasTest, CheckFindsEachPlantedDefectAndRepairKeepsUids)
{
    EXPECT_TRUE(card.CheckErrors(canvas, false));
    toAnswer->setSchedule(kNow + 1234, 5);
    struct Case
    {
        const char *name;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"missing shape", [&] { Card::DeleteCanvasObjectIfPresent(canvas, answer->canvasHandle(1)); }},
        {"missing picture", [&] { Card::DeleteCanvasObjectIfPresent(canvas, prompt->canvasHandle(2)); }},
        {"untagged object", [&] { canvas.AddObject(kTypeRectangle, 0, 900, 10, 910); }},
        {"non-adjacent pair",
         [&] {
             canvas.drawing().selectAll(false);
             canvas.SetCurrentHandle(prompt->canvasHandle(2));
             canvas.SetSelected(true);
             canvas.SetCurrentHandle(kSelection);
             canvas.PutProperty77(kOpSendToBack);
             canvas.drawing().selectAll(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<CompUID> uids;
        for (const CardObject *object : card.Objects())
            uids << object->GetUID();
        c.plant();
        EXPECT_FALSE(card.CheckErrors(canvas, false));
        EXPECT_TRUE(card.Repair(canvas));
        EXPECT_TRUE(card.CheckErrors(canvas, false));
        for (int i = 0; i < uids.size(); ++i)
            EXPECT_EQ(card.objectAt(i)->GetUID(), uids[i]);
        EXPECT_FALSE(toAnswer->IsDeleted());
        EXPECT_EQ(toAnswer->getNextTest(), kNow + 1234u);
        EXPECT_EQ(toAnswer->getIntervalIndex(), 5);
        EXPECT_EQ(answer->GetText(), QStringLiteral("answer"));
    }
    // A dangling association is soft-deleted, never destroyed.
    toAnswer->setUIDLinkedTo(QStringLiteral("17000000011001"));
    EXPECT_FALSE(card.CheckErrors(canvas, false));
    const int count = card.ObjectCount();
    EXPECT_TRUE(card.Repair(canvas));
    EXPECT_TRUE(toAnswer->IsDeleted());
    EXPECT_EQ(card.ObjectCount(), count);
}

// A wormhole whose picture file cannot be read is a picture object all the
// same: the check finds nothing to repair, on the canvas it was drawn on and
// on one that shows the stored card again.
TEST_F(CardCanvasTest, AWormholeWithoutItsPictureFileIsSound)
{
    QFile::remove(platform::AppPaths::programFolder() + QStringLiteral("Hole.bmp"));
    for (const QString &setting : {QStringLiteral("Hole.bmp"), QStringLiteral("/nowhere/at/all/hole.bmp")}) {
        SCOPED_TRACE(setting.toStdString());
        model->settings.HyperlinkWormhole = setting;
        CardObject *link = card.AddHyperlink(canvas, *answer);
        ASSERT_TRUE(link);
        canvas.SetCurrentHandle(link->canvasHandle(1));
        EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
        EXPECT_TRUE(card.CheckErrors(canvas, false));

        card.setPictureBytes(drawing());
        platform::CMetaDraw again;
        ASSERT_TRUE(card.ShowOnCanvas(again, 0, true));
        EXPECT_TRUE(card.CheckErrors(again, false));
        ASSERT_TRUE(card.ShowOnCanvas(canvas, 0, true));
    }
}

TEST_F(CardCanvasTest, SyncAfterALargePasteStaysLinear)
{
    for (int i = 0; i < 250; ++i)
        idea(0, 100 * (i + 1));
    canvas.drawing().selectAll(false);
    for (const CardObject *object : card.Objects()) {
        const_cast<CardObject *>(object)->StoreInCanvas(canvas);
        if (object->Kind() == CardObject::KindIdea)
            select(*object);
    }
    int before = 0;
    bool unbound = false;
    ASSERT_NO_FATAL_FAILURE(pasteSelection(before, unbound));
    EXPECT_EQ(card.ObjectCount(), before + 252);
}

} // namespace

namespace {

// The notice that announces a long rendering goes when the card is shown,
// not when its time runs out; a small card shows none.
TEST_F(CardCanvasTest, TheGeneratingNoticeGoesWhenTheTextsAreDrawn)
{
    const QString generating = QStringLiteral("Generating Card From Data....");
    ui->clear();
    card.RedrawIdeaTexts(canvas, false); // three objects
    EXPECT_TRUE(ui->noticeTexts().isEmpty());
    EXPECT_TRUE(ui->closedNotices().isEmpty());

    link(answer, idea(400, 300, QStringLiteral("detail")));
    ui->clear();
    card.RedrawIdeaTexts(canvas, false);
    EXPECT_EQ(ui->noticeTexts(), QStringList{generating});
    EXPECT_EQ(ui->closedNotices(), QStringList{generating});
}

} // namespace
