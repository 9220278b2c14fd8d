// The RTF reader over any input: idea texts from chapter files, the
// clipboard and the capture tool's hand-over file. The first byte picks the
// entry: even, the rest are bytes as pasted (so mutations of the ASCII seeds
// stay RTF-like); odd, UTF-16 text as stored. The writer and a second read
// run over what came out, then the input goes in again as a fragment.
//
// One application and one pair of documents live across inputs, and the
// documents are plain ones that nothing lays out: the time goes into our
// parsing and Qt's insertion, not into layout or start-up.
#include "FuzzText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextDocument *g_doc = nullptr;
QTextDocument *g_again = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static QTextDocument doc, again;
    doc.setUndoRedoEnabled(false);
    again.setUndoRedoEnabled(false);
    g_doc = &doc;
    g_again = &again;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    using namespace platform::richedit;
    RtfReader reader;
    const bool text = data[0] & 1;
    const QString asText = text ? QStringLiteral("{\\rtf1 ") + fuzzText(data + 1, size - 1) : QString();
    const QByteArray asBytes = text ? QByteArray() : QByteArray("{\\rtf1 ") + QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool read = text ? reader.readInto(*g_doc, asText) : reader.readInto(*g_doc, asBytes);
    if (!read)
        __builtin_trap(); // it begins with {\rtf, so it must read
    const QString out = RtfWriter(RtfWriter::Mode::Storage).write(*g_doc);
    if (!reader.readInto(*g_again, out))
        __builtin_trap(); // the writer's own output must always read
    QTextCursor cursor(g_doc);
    cursor.setPosition(g_doc->characterCount() / 2);
    if (text)
        reader.insert(cursor, asText);
    else
        reader.insert(cursor, asBytes);
    RtfWriter(RtfWriter::Mode::Interchange).write(*g_doc);
    return 0;
}
