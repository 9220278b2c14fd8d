#pragma once
// The own clipboard of canvas objects: a copy of selected card objects that
// survives between cards, in memory or in "cb.ocx" of the program folder.
// The system clipboard is only emptied. The program controller owns one; a
// window that copies and pastes objects takes this alone.
#include "platform/canvas/CMetaDraw.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

class Card;
class MessageNotifier;

class CanvasClipboard
{
public:
    // `programFolder` ends in "/"; `notifier` is not owned and outlives this.
    CanvasClipboard(const QString &programFolder, MessageNotifier &notifier);
    CanvasClipboard(const CanvasClipboard &) = delete;
    CanvasClipboard &operator=(const CanvasClipboard &) = delete;

    // Copies the selection. With a card, the objects carry the card data
    // while they are saved; the canvas's events and its objects' named data
    // are as they were afterwards, whatever happens. A selected canvas object
    // that belongs to no object of the card is deleted ("Found unknown
    // object - deleting"). False after "Clipboard write error", or "Cannot
    // open the Clipboard" when there is no system clipboard to empty.
    bool CopyObjectsToClipboard(platform::CMetaDraw &canvas, Card *card, bool toFile);
    // Inserts the clipboard's objects selected, their top-left moved to
    // `at`. Nothing to paste is no failure; a damaged copy gives false after
    // "Failed Paste of Clipboard".
    bool PasteObjectsFromClipboard(platform::CMetaDraw &canvas, const QPoint &at, bool fromFile);
    // The same two steps without the clipboard, for windows that move
    // objects between their own canvases and must keep what the learner
    // copied: the selection's bytes (empty when nothing is selected; false
    // when they could not be made), and bytes inserted selected with their
    // top-left at `at` (false when they cannot be read).
    bool copySelectedObjects(platform::CMetaDraw &canvas, Card *card, QByteArray &out);
    bool pasteObjects(platform::CMetaDraw &canvas, const QByteArray &bytes, const QPoint &at);
    QString clipboardFile() const { return m_programFolder + QStringLiteral("cb.ocx"); }

private:
    QString m_programFolder;
    MessageNotifier &m_notifier;
    QByteArray m_clipboardBytes;
};
