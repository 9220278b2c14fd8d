// The RTF reader over any input: idea texts from chapter files, the
// clipboard and the capture tool's hand-over file. Bytes are read as Latin-1
// (so mutations of the ASCII seeds stay RTF-like), or as UTF-16 when the
// first byte is odd. The writer and a second read run over what came out.
#include "FuzzText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString text = (data[0] & 1) ? fuzzText(data + 1, size - 1)
                                       : QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    using namespace platform::richedit;
    RtfReader reader;
    std::unique_ptr<QTextDocument> doc = reader.read(QStringLiteral("{\\rtf1 ") + text);
    if (!doc)
        return 0;
    const QString out = RtfWriter(RtfWriter::Mode::Storage).write(*doc);
    if (!reader.read(out))
        __builtin_trap(); // the writer's own output must always read
    QTextCursor cursor(doc.get());
    cursor.setPosition(doc->characterCount() / 2);
    reader.insert(cursor, QStringLiteral("{\\rtf1 ") + text);
    RtfWriter(RtfWriter::Mode::Interchange).write(*doc);
    return 0;
}
