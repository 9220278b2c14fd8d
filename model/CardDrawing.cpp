#include "model/CardDrawing.h"

#include "model/Card.h"
#include "model/CardCanvasIndex.h"
#include "model/CardDrawingCache.h"
#include "model/CardObject.h"
#include "model/CompUID.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/SquareDrawing.h"
#include "platform/system/AtomicFile.h"

#include <QFile>
#include <QHash>

using namespace platform::canvas;
using cardindex::KeepCurrent;

namespace {

constexpr int kCanvasSize = 20000;

// The card's bytes: the drawing `full` with every live idea's text picture
// turned into a plain box, made on a copy. Objects keep their order on a
// load, so the copy's n-th object is the live canvas's n-th.
bool cardBytesFrom(const Card &card, const platform::CMetaDraw &canvas, const QByteArray &full, QByteArray &cardBytes)
{
    platform::CMetaDraw copy;
    if (copy.LoadObjects(full, kLoadReplace, kFormatDrawing) != 1)
        return false;
    const QList<int> live = canvas.drawing().allHandles();
    const QList<int> copied = copy.drawing().allHandles();
    if (live.size() != copied.size())
        return false;
    QHash<int, int> position;
    position.reserve(live.size());
    for (int i = 0; i < live.size(); ++i)
        position.insert(live[i], i);
    for (const CardObject *object : card.Objects()) {
        if (object->IsDeleted() || object->Kind() != CardObject::KindIdea)
            continue;
        const auto at = position.constFind(object->canvasHandle(2));
        if (at == position.constEnd())
            continue;
        copy.SetCurrentHandle(copied[*at]);
        copy.SetObjectType(kTypeRectangle);
    }
    copy.SetCurrentHandle(kWholeDrawing);
    return copy.SaveObjects(cardBytes, kSaveAll, kFormatDrawing);
}

} // namespace

void CardDrawing::setUpCanvas(platform::CMetaDraw &canvas, const Card *card)
{
    canvas.SetUndoLevels(0);
    canvas.SetDrawTool(kToolPointer);
    canvas.PutProperty31(20);
    setUpSquareDrawing(canvas, kCanvasSize);
    if (card) {
        canvas.SetScrollX(card->getPicXOffs());
        canvas.SetScrollY(card->getPicYOffs());
    }
    canvas.SetUndoLevels(0);
    canvas.SetColorTableEntry(1, 0xFFFFFF);
    canvas.SetColorTableEntry(2, 0xFFFFFF);
    canvas.SetColorTableEntry(4, canvas.GetColorTableEntry(3));
    canvas.PutProperty33(2);
    canvas.SetUndoRecording(true);
    if ((canvas.GetProperty17() & 0x100) == 0)
        canvas.PutProperty17(canvas.GetProperty17() | 0x100);
}

// The whole drawing is serialised first; the card's bytes come from a copy
// whose text pictures are plain boxes, so the live canvas is never stripped
// and never reloaded. The cache file is only a shortcut for showing the card
// again: when it cannot be written the card's bytes still change, or the
// learner's edit would be lost while the save that follows reports success.
// The old cache file then belongs to bytes the card no longer has and is
// never read again; it goes when the new one replaces it.
bool CardDrawing::storeInto(Card &card, platform::CMetaDraw &canvas, QString &problem)
{
    problem.clear();
    platform::CanvasBatch batch(canvas);
    card.SetView(canvas.GetScrollX(), canvas.GetScrollY(), canvas.GetZoom());
    QByteArray full;
    QByteArray cardBytes;
    {
        KeepCurrent current(canvas);
        canvas.SetCurrentHandle(kWholeDrawing);
        if (!canvas.SaveObjects(full, kSaveAll, kFormatDrawing) || !cardBytesFrom(card, canvas, full, cardBytes)) {
            problem = QStringLiteral("Problem 254");
            return false;
        }
    }
    card.setPictureBytes(cardBytes);
    const QString folder = CardDrawingCache::Folder();
    const QString name = QStringLiteral("mdf") + FormatCompUID(newModelUID()) + card.GetCompUID();
    if (folder.isEmpty()
        || !platform::saveAtomically(folder + name + QStringLiteral(".qcd"), CardDrawingCache::Encode(cardBytes, full))) {
        problem = QStringLiteral("Problem 252");
        return true;
    }
    const QString previous = card.getLastSavedFullPictureFilename();
    card.setLastSavedFullPictureFilename(name);
    if (previous != name && CardDrawingCache::isOwnName(card, previous))
        QFile::remove(folder + previous + QStringLiteral(".qcd"));
    return true;
}

CardDrawing::CardDrawing(Card &card)
    : m_card(card)
    , m_canvas(std::make_unique<platform::CMetaDraw>())
{
    platform::CMetaDraw &canvas = *m_canvas;
    setUpCanvas(canvas, &m_card);
    m_card.ShowOnCanvas(canvas, 0, true);
    canvas.SetUndoLevels(kUndoLevels);
    canvas.SetEventMask(kEventMaskAll);
    canvas.SetRedraw(true);
}

CardDrawing::~CardDrawing() = default;

bool CardDrawing::Store(QString &problem) { return storeInto(m_card, *m_canvas, problem); }
