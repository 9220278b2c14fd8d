/*
 * Runs a pane with two canvases, a column of ideas and one default idea, each loaded from its own
 * file in the program folder. An idea is two neighbouring objects in the list's drawing order, the
 * shape at an even index and its text picture right after it, and selecting, deleting and
 * restacking all rely on that pairing. New ideas arrive through DefineTemplate, which copies them
 * from a card window and pushes the column down. Whatever changes the column or the default ends
 * in saveFiles, which writes both canvases together.
 */
#include "tools/DlgTemplateIdeas.h"
#include "controller/CanvasOperations.h"

#include "controller/CanvasClipboard.h"
#include "controller/ProgramFlags.h"
#include "editor/CImageButton.h"
#include "editor/DlgChild.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "tools/TemplateFiles.h"

#include <QResizeEvent>

using namespace platform::canvas;
using platform::CMetaDraw;

namespace {

constexpr int kPlacePairs = 136;
constexpr int kPlaceClearDefault = 360;
constexpr int kPlaceResize = 364;
constexpr int kPlaceDoubleClick = 137;
constexpr int kPlaceKeys = 148;
constexpr int kPlaceDragBegin = 361;
constexpr int kPlaceDragEnd = 362;
constexpr int kPlaceCommand = 365;

// The other half of the idea whose shape or text picture is at `index`:
// shapes stand at odd object numbers (1-based), their pictures right after.
int partnerIndex(int index) { return (index + 1) % 2 == 1 ? index + 1 : index - 1; }

} // namespace

DlgTemplateIdeas::DlgTemplateIdeas(const ProgramJobs &jobs, CardWindowFinder findCardWindow, QWidget *parent)
    : TemplateColumnPane(jobs, std::move(findCardWindow),
                         Parts{QStringLiteral("1000"), QStringLiteral("1002"), QStringLiteral("Clear Default\r\nIdea"),
                               QStringLiteral("Remove default idea"),
                               QStringLiteral("The default idea: every new idea takes its look"), kPlaceDragBegin,
                               kPlaceDragEnd, kPlaceDoubleClick, kPlaceKeys, false, &ProgramFlags::defaultIdeaCanvas,
                               &ProgramFlags::setDefaultIdeaCanvas, QSize(280, 420)},
                         parent)
{
    setWindowTitle(kDockName);
    setUpCanvases();
    // The canvases are set up before the files are read, and ObjectChanged is connected only
    // afterwards, so nothing the loading reports can reach selectPairs.
    templatefiles::Load(*m_list, ProgramFolder() + kListFile);
    templatefiles::Load(*m_default, ProgramFolder() + kDefaultFile);
    m_default->SetEventMask(kEventMaskNone);

    connect(m_clear, &QPushButton::clicked, this, [this] { clearDefaultIdea(); });
    connect(m_list.get(), &CMetaDraw::ObjectChanged, this, [this](int kind) {
        if (kind == kChangeClicked)
            platform::guarded(kPlacePairs, [&] { selectPairs(); });
    });

    finishSetUp();
}

void DlgTemplateIdeas::setUpCanvases()
{
    CMetaDraw &l = *m_list;
    l.SetDrawTool(kToolPointer);
    l.PutProperty31(20);
    l.PutProperty21(0);
    l.SetDrawingWidth(5000.0f);
    l.SetDrawingHeight(5000.0f);
    l.SetZoom(0.7f);
    setTemplateCanvasArea(l, 0, 5000, 5000);
    l.PutProperty33(2);
    l.SetDragMode(1);
    l.SetDropMode(2);

    CMetaDraw &d = *m_default;
    d.SetDrawTool(kToolNone);
    d.PutProperty21(0);
    d.SetDrawingWidth(1000.0f);
    d.SetDrawingHeight(1000.0f);
    d.SetZoom(1.0f);
    d.SetScrollX(0);
    d.SetScrollY(0);
    d.SetExtentRight(1000);
    d.SetExtentBottom(1000);
}

void DlgTemplateIdeas::saveFiles()
{
    // Both files, after every change: a crash keeps the column as it was shown.
    for (const auto &[canvas, name] : {std::pair{m_list.get(), kListFile}, std::pair{m_default.get(), kDefaultFile}})
        saveCanvas(*canvas, ProgramFolder() + name, QStringLiteral("The template ideas could not be saved."));
}

// --- the template commands

void DlgTemplateIdeas::DefineTemplate(Use use, const QString &cardUid)
{
    platform::guarded(kPlaceCommand, [&] {
        DlgChild *child = cardWindowOf(cardUid);
        if (!child)
            return;
        Card *card = child->GetCard();
        CMetaDraw &source = child->GetCanvas();
        QByteArray bytes;
        Bounds shape;
        {
            // This batch covers the card's canvas alone and ends with the block, before the list
            // canvas is touched. What is needed later, the bytes and the shape's bounds, is
            // therefore held outside it.
            platform::CanvasBatch quiet(source);
            const QList<int> selected = source.drawing().selection();
            // Only a selection of exactly two objects can be an idea. The first must be the idea's
            // shape and the second its text picture; the test below checks both handles in that
            // order.
            const CardObject *idea = selected.size() == 2 ? card->FindObjectByDrawNumber(selected[0], false) : nullptr;
            const CanvasObject *drawn = idea ? source.drawing().find(selected[0]) : nullptr;
            if (!drawn || idea->Kind() != CardObject::KindIdea || idea->canvasHandle(1) != selected[0]
                || idea->canvasHandle(2) != selected[1]) {
                platform::ui().message(kNeedAnIdea);
                return;
            }
            // The bounds are copied because the height is still needed after the block ends.
            shape = drawn->bounds;
            m_jobs.clipboard.copySelectedObjects(source, card, bytes);
            source.drawing().selectAll(false);
        }
        // An empty copy stops here, before the column has moved or a file has been written.
        if (bytes.isEmpty())
            return;
        platform::CanvasBatch batch(*m_list);
        Drawing &d = m_list->drawing();
        // The handles are collected before the paste, so only the older ideas move down. With a
        // shape 50 high they move by 50 + 20 = 70: an idea at y = 10 goes to y = 80, clear of the
        // new one pasted at 10.
        const QList<int> column = d.allHandles();
        d.moveObjects(column, 0, shape.height() + kGap);
        d.selectAll(false);
        m_jobs.clipboard.pasteObjects(*m_list, bytes, QPoint(10, 10));
        CanvasOperations::ActOnTypeZeroObjects(*m_list);
        if (use == Use::ForNew)
            makeSelectedDefault();
        // The selection is dropped only after makeSelectedDefault has had its turn, and the files
        // are written last so that they hold the new default too.
        d.selectAll(false);
        saveFiles();
    });
}

// --- the list

void DlgTemplateIdeas::selectPairs()
{
    platform::CanvasBatch batch(*m_list);
    Drawing &d = m_list->drawing();
    const QList<int> selected = d.selection();
    // Objects at indices 2 and 3 pass, since partnerIndex(2) is 3. Indices 1 and 2 belong to
    // different ideas (the partner of 1 is 0), so that selection is cleared below.
    if (selected.size() == 2 && partnerIndex(d.indexOf(selected[0])) == d.indexOf(selected[1]))
        return; // a whole idea, as a drag needs it
    if (selected.size() != 1) {
        d.selectAll(false);
        return;
    }
    d.setCurrent(selected[0]);
    // A click on index 3 gives partner 2, and one on 2 gives 3. A shape left alone at the end,
    // index 4 of 5 objects, gives partner 5, which the range test rejects, and an object with a
    // reserved handle is not joined either.
    const int partner = partnerIndex(d.indexOf(selected[0]));
    if (partner >= 0 && partner < d.count() && d.at(partner).handle > kLastReservedHandle)
        d.setSelected(d.at(partner).handle, true);
}

void DlgTemplateIdeas::emptyDefault() { m_default->drawing().clear(); }

void DlgTemplateIdeas::saveAfterNewDefault() { saveFiles(); }

void DlgTemplateIdeas::clearDefaultIdea()
{
    platform::guarded(kPlaceClearDefault, [&] {
        platform::CanvasBatch batch(*m_default);
        // With no default there is nothing to clear, and the files are not rewritten.
        if (m_default->drawing().count() == 0)
            return;
        m_default->drawing().clear();
        saveFiles();
    });
}

void DlgTemplateIdeas::deleteOnKey() { DeleteSelection(); }

void DlgTemplateIdeas::DeleteSelection()
{
    platform::CanvasBatch batch(*m_list);
    Drawing &d = m_list->drawing();
    if (d.selectedCount() == 0)
        return;
    // Both halves must go together, as selectPairs leaves them selected. Removing one half alone
    // would shift the later indices by one and pair shapes with the wrong pictures.
    d.removeMany(d.selection());
    // The column closes up before the save, so the file holds the final positions.
    restack();
    saveFiles();
}

void DlgTemplateIdeas::restack()
{
    Drawing &d = m_list->drawing();
    QList<templatefiles::Slot> slots;
    // Steps over the pictures: only the shapes at even indices are measured, and their height
    // alone decides the spacing.
    for (int i = 0; i < d.count(); i += 2) {
        const CanvasObject &shape = d.at(i);
        slots.append({shape.handle, shape.bounds.left, shape.bounds.top, shape.bounds.height()});
    }
    for (const templatefiles::Move &move : templatefiles::restack(slots)) {
        const int index = d.indexOf(move.handle);
        // The picture gets the same offset as its shape and so keeps its place on it. If a 40 high
        // shape stands at y = 10 and the next at y = 130, the second belongs at 10 + 40 + 10 = 60,
        // and both its halves move by -70. A last shape without a picture moves alone.
        QList<int> pair{move.handle};
        if (index + 1 < d.count())
            pair.append(d.at(index + 1).handle);
        d.moveObjects(pair, move.dx, move.dy);
    }
}

// --- layout

void DlgTemplateIdeas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::guarded(kPlaceResize, [&] {
        const int w = width(), h = height();
        // The default idea gets two thirds of the width and the button the rest, so rounding
        // leaves no gap: 280 splits into 186 and 94.
        const int left = (2 * w) / 3;
        placeDefaultRow(QRect(0, 0, left, kDefaultHeight), QRect(left, 0, w - left, kDefaultHeight));
        // The list keeps a height of at least 1 even when the pane is no taller than the default
        // row.
        m_listView->setGeometry(0, kDefaultHeight, w, std::max(1, h - kDefaultHeight));
    });
}
