/*
 * Checks typed list names, moves template drawings between a canvas and disk, computes how the
 * idea shapes stack, and switches the program-wide state of a template drag. Load and Save answer
 * with a bool and fill `error` when one is given, while restack touches no canvas and leaves
 * applying its moves to the caller. A drag runs from beginDrag to endDrag, both of which change
 * jobs.flags before they send their request.
 */
#include "tools/TemplateFiles.h"

#include "controller/ProgramController.h"
#include "controller/ProgramFlags.h"
#include "controller/ProgramJobs.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/DamagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace templatefiles {

namespace {

// Template lists travel between learners: a few MiB is a long list already.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;

bool forbiddenCharacter(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c);
}

} // namespace

QString listNameRefusal(const QString &name)
{
    // An empty name passes both tests, so it brings no refusal.
    const bool bad = name.startsWith(u'.') || std::any_of(name.begin(), name.end(), forbiddenCharacter);
    if (!bad)
        return {};
    return QStringLiteral("  A template list name cannot start with a dot or hold any of  / \\ : * ? \" < > |  "
                          "or a control character. Please choose another name.  ");
}

QString listPath(const QString &folder, const QString &name)
{
    // The parts are joined as they stand: `folder` has to end in a separator.
    return folder + name + QLatin1Char('.') + kListExtension;
}

QStringList listNames(const QString &folder)
{
    QStringList names;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.") + kListExtension}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        QString name = file.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0)
            name.truncate(dot);
        names.append(name);
    }
    return names;
}

bool Load(platform::CMetaDraw &canvas, const QString &path, QString *error)
{
    canvas.Clear();
    const QFileInfo info(path);
    // A link whose target is gone does not exist for QFileInfo, yet it is no missing file: it goes
    // on and fails the isFile test.
    if (!info.exists() && !info.isSymLink())
        return true;
    QString reason;
    if (!info.isFile())
        reason = QStringLiteral("\"%1\" is not a file.").arg(path);
    else if (info.size() > kMaxFileBytes)
        reason = QStringLiteral("\"%1\" is too large for a template file.").arg(path);
    else if (QFile file(path); !file.open(QIODevice::ReadOnly))
        reason = QStringLiteral("\"%1\" cannot be opened.").arg(path);
    else
        templatelist::Read(canvas, file.read(kMaxFileBytes), &reason);
    if (reason.isEmpty())
        return true;
    // A read that fails part way must not leave half a drawing behind.
    canvas.Clear();
    if (info.isFile())
        platform::keepDamagedFile(path, platform::KeepDamaged::Copy);
    if (error)
        *error = reason;
    return false;
}

bool Save(platform::CMetaDraw &canvas, const QString &path, QString *error)
{
    ProgramController::EnsureDirectory(QFileInfo(path).absolutePath());
    // The current handle is switched to the whole drawing for the save and put back even when the
    // save fails.
    const int current = canvas.GetCurrentHandle();
    canvas.SetCurrentHandle(platform::canvas::kWholeDrawing);
    const bool saved = canvas.SaveObjects(path, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing);
    canvas.SetCurrentHandle(current);
    if (!saved && error)
        *error = canvas.LastError();
    return saved;
}

QList<Move> restack(QList<Slot> slots)
{
    // Shapes with equal tops keep the order they came in.
    std::stable_sort(slots.begin(), slots.end(), [](const Slot &a, const Slot &b) { return a.top < b.top; });
    QList<Move> moves;
    moves.reserve(slots.size());
    int y = 10;
    for (const Slot &slot : slots) {
        // For shapes (left 30, top 50, height 40) and (left 10, top 5, height 20), the second
        // moves by (0, 5) and y becomes 40, then the first moves by (-20, -10).
        moves.append({slot.handle, 10 - slot.left, y - slot.top});
        y += slot.height + 10;
    }
    return moves;
}

void beginDrag(const ProgramJobs &jobs)
{
    jobs.flags.noteTemplateDrop();
    jobs.flags.setTemplateDragActive(true);
    jobs.requests.Send(toRequest(requests::DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce{}));
}

void endDrag(const ProgramJobs &jobs)
{
    // Read before the drag flag changes; a drop no longer pending is not noted again, but the
    // request goes out either way.
    const bool pending = jobs.flags.TemplateDropPending();
    jobs.flags.setTemplateDragActive(false);
    if (pending)
        jobs.flags.noteTemplateDrop(); // the drop's time counts from here
    jobs.requests.Send(toRequest(requests::DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce{}));
}

void forgetReturnedDrop(const ProgramJobs &jobs)
{
    if (jobs.flags.templateDropWaiting())
        jobs.flags.forgetTemplateDrop();
}

} // namespace templatefiles
