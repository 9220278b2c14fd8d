/*
 * Sorts a file dropped on a card into one of three verdicts, cheapest test first: regular and
 * readable, then kind, then size. Only the two refusals show a message here; a large file the
 * learner turns down comes back as Declined.
 */
#include "editor/DroppedFile.h"

#include "model/ComplexEnhancer.h"
#include "model/RegularFile.h"
#include "platform/canvas/DrawingFormat.h"
#include "platform/system/UiServices.h"

#include <QFile>
#include <QImageReader>

namespace droppedfile {

namespace {

constexpr qint64 kHeaderBytes = 64;

bool isPicture(QFile &file)
{
    // The image reader starts at the device's current position, so the file is rewound first.
    if (!file.seek(0))
        return false;
    QImageReader reader(&file);
    // The content decides, not the extension, so a PNG named "a.txt" still counts as a picture.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

} // namespace

Verdict Check(const QString &path)
{
    QFile file(path);
    if (!checkRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        platform::ui().message(QStringLiteral("Unable to access file required to add"));
        return Verdict::Refused;
    }
    // Peeking leaves the read position at the start; a file shorter than this just gives fewer
    // bytes.
    const QByteArray head = file.peek(kHeaderBytes);
    if (!platform::canvas::drawingformat::hasMagic(head) && !isPicture(file)) {
        platform::ui().message(QStringLiteral("'%1' is neither a picture nor a drawing of this program, "
                                              "so it cannot be added to the card.")
                                   .arg(path));
        return Verdict::Refused;
    }
    const qint64 size = file.size();
    file.close();
    return ComplexEnhancer::confirmLargeFile(size) ? Verdict::Accept : Verdict::Declined;
}

} // namespace droppedfile
