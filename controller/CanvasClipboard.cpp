/*
 * Copies the selected canvas objects as drawing-format bytes and pastes such bytes at a given
 * point, keeping them in either a member buffer or a file. The public methods pick the store and
 * report failures through the notifier; the private ones do the canvas work and return a bool.
 * When a card is given, CopyStateGuard snapshots the objects' named data before the card objects
 * write theirs, and puts it back once the bytes are made.
 */
#include "controller/CanvasClipboard.h"

#include "controller/CanvasOperations.h"
#include "controller/MessageNotifier.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <optional>

namespace {

constexpr int kSelectionHandle = 2;
// Far above any copy of card objects; a larger "cb.ocx" is not ours.
constexpr qint64 kMaxClipboardBytes = qint64(256) << 20;

// A copy stores card data in the canvas objects' named data with the canvas's
// events off. Both must come back on every way out, or the card window gets
// no change events and later edits never reach the card.
class CopyStateGuard
{
public:
    explicit CopyStateGuard(platform::CMetaDraw &canvas) : m_canvas(&canvas), m_batch(canvas)
    {
        for (const auto &object : canvas.drawing().objects())
            m_data.insert(object.handle, object.data);
    }
    ~CopyStateGuard()
    {
        // This body runs before m_batch is destroyed, so the data goes back while events are still
        // off.
        if (m_canvas)
            platform::guarded(306, [this] { restoreData(); });
    }
    CopyStateGuard(const CopyStateGuard &) = delete;
    CopyStateGuard &operator=(const CopyStateGuard &) = delete;

private:
    void restoreData()
    {
        // The loop below moves the current handle to reach each object, so the handle found here
        // is put back at the end.
        const int current = m_canvas->GetCurrentHandle();
        std::vector<std::pair<int, QList<platform::canvas::NamedValue>>> changed;
        // Changes are collected first and applied in a second loop, so the object list is not
        // modified while it is walked. Objects deleted during the copy no longer appear in it, and
        // ones without a snapshot are passed over.
        for (const auto &object : m_canvas->drawing().objects()) {
            const auto before = m_data.constFind(object.handle);
            if (before != m_data.constEnd() && *before != object.data)
                changed.emplace_back(object.handle, object.data);
        }
        for (const auto &[handle, now] : changed) {
            m_canvas->SetCurrentHandle(handle);
            // With A=1 before and A=2, B=3 now, A and B are both set to an empty value and then A
            // to 1. Without this step B, which has no old value to write back, would keep 3.
            for (const auto &value : now)
                m_canvas->SetObjectData(value.name, QVariant());
            for (const auto &value : m_data.value(handle))
                m_canvas->SetObjectData(value.name, value.value);
        }
        m_canvas->SetCurrentHandle(current);
    }

    QPointer<platform::CMetaDraw> m_canvas;
    platform::CanvasBatch m_batch; // events and redraw, restored after the data
    QHash<int, QList<platform::canvas::NamedValue>> m_data;
};

} // namespace

CanvasClipboard::CanvasClipboard(const QString &programFolder, MessageNotifier &notifier)
    : m_programFolder(programFolder), m_notifier(notifier)
{
}

bool CanvasClipboard::CopyObjectsToClipboard(platform::CMetaDraw &canvas, Card *card, bool toFile)
{
    if (toFile) {
        QClipboard *system = QGuiApplication::clipboard();
        if (!system) {
            platform::ui().message(QStringLiteral("Cannot open the Clipboard"));
            return false;
        }
        // Happens before anything is copied, so the system clipboard ends up empty even when
        // nothing is selected.
        system->clear();
    }
    QByteArray bytes;
    bool ok = copySelectedObjects(canvas, card, bytes);
    // An empty selection is a success that writes nothing, so the previous copy stays in the file
    // or buffer.
    if (ok && !bytes.isEmpty()) {
        if (toFile) {
            QString error;
            ok = platform::saveAtomically(clipboardFile(), bytes, &error);
        } else {
            m_clipboardBytes = bytes;
        }
    }
    if (!ok) {
        m_notifier.ShowMessageBoxes(QStringLiteral("Clipboard write error"));
        return false;
    }
    return true;
}

bool CanvasClipboard::copySelectedObjects(platform::CMetaDraw &canvas, Card *card, QByteArray &out)
{
    out.clear();
    bool ok = false;
    const bool finished = platform::guarded(130, [&] {
        // Filled only with a card, as only then is object data written. Being local to this block,
        // it restores the data after SaveObjects has run and also on the early return.
        std::optional<CopyStateGuard> state;
        if (card) {
            state.emplace(canvas);
            CanvasOperations::forEachObject(canvas, true, [&] {
                if (CardObject *object = card->FindObjectByDrawNumber(canvas.GetCurrentHandle(), false)) {
                    // Puts the card's data into the canvas object, so that SaveObjects takes it
                    // along in the bytes.
                    object->StoreInCanvas(canvas);
                } else {
                    m_notifier.ShowMessageBoxes(QStringLiteral("Found unknown object - deleting"));
                    canvas.DeleteObject(4);
                }
            });
        }
        canvas.SetCurrentHandle(kSelectionHandle);
        if (canvas.CountObjects(4) == 0) {
            ok = true;
            return;
        }
        ok = canvas.SaveObjects(out, platform::canvas::kSaveSelected, platform::canvas::kFormatDrawing);
    });
    // Both are needed: `finished` tells whether the block ran through, `ok` whether the save
    // succeeded.
    return finished && ok;
}

bool CanvasClipboard::PasteObjectsFromClipboard(platform::CMetaDraw &canvas, const QPoint &at, bool fromFile)
{
    // Starts true so that a missing file or an empty buffer pastes nothing and still counts as
    // success.
    bool ok = true;
    QByteArray bytes;
    const bool finished = platform::guarded(306, [&] {
        if (fromFile) {
            const QFileInfo file(clipboardFile());
            if (!file.exists())
                return;
            // Never read through a pipe or a folder of that name.
            ok = file.isFile() && file.size() <= kMaxClipboardBytes;
            QFile in(clipboardFile());
            if (ok && in.open(QIODevice::ReadOnly))
                bytes = in.readAll();
            // A file that exists but is empty or cannot be opened is a failure, unlike a missing
            // one.
            ok = ok && !bytes.isEmpty();
        } else {
            bytes = m_clipboardBytes;
        }
    });
    if (finished && ok && !bytes.isEmpty())
        ok = pasteObjects(canvas, bytes, at);
    if (!finished || !ok) {
        m_notifier.ShowMessageBoxes(QStringLiteral("Failed Paste of Clipboard"));
        return false;
    }
    return true;
}

bool CanvasClipboard::pasteObjects(platform::CMetaDraw &canvas, const QByteArray &bytes, const QPoint &at)
{
    bool ok = true;
    const bool finished = platform::guarded(306, [&] {
        canvas.SetCurrentHandle(kSelectionHandle);
        if (bytes.isEmpty())
            return;
        // The move below acts on the selection, so the load mode has to leave the new objects
        // selected.
        ok = canvas.LoadObjects(bytes, platform::canvas::kLoadInsertSelected, platform::canvas::kFormatDrawing) != 0;
        if (!ok || canvas.CountObjects(2) <= 0)
            return;
        canvas.SetCurrentHandle(kSelectionHandle);
        if (canvas.CountObjects(4) <= 0)
            return;
        int left = 0, top = 0, right = 0, bottom = 0;
        canvas.GetObjectBounds(left, top, right, bottom);
        // The shift takes the upper left corner of the selection's bounds to `at`: bounds starting
        // at 40,30 and a target of 100,50 give 60,20. The whole selection gets the same shift,
        // which keeps its objects' arrangement.
        int dx = at.x() - left;
        int dy = at.y() - top;
        canvas.MoveSelection(dx, dy, 4096);
        canvas.SetCurrentHandle(kSelectionHandle);
    });
    return finished && ok;
}
