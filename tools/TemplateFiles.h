#pragma once
// The files of the template windows and the rules they share: the name of a
// template list the learner types, reading and writing a template drawing
// ("<list>.tpl", "TempCardDefault.ocx", "TempIdeas.ocx",
// "TempIdeasDefault.ocx") and the restacking of the template idea column.
// A list may come from another learner, so reading caps what it keeps.
#include "model/TemplateList.h"

#include <QList>
#include <QString>

struct ProgramJobs;
namespace platform {
class CMetaDraw;
}

namespace templatefiles {

inline const QString kListExtension = QStringLiteral("tpl");

// Why `name` cannot name a list file in the program folder (a path
// separator, a character no file name should hold, a leading dot, or a
// control character), as the box the learner sees; empty when it can.
QString listNameRefusal(const QString &name);

// "<folder><name>.tpl".
QString listPath(const QString &folder, const QString &name);
// The list names of the folder's "*.tpl" files, sorted; a name cut at its
// last dot unless that is the first character.
QStringList listNames(const QString &folder);

// Replaces the canvas's objects with the drawing at `path`. A missing file
// leaves the canvas empty and is no failure. Anything else that cannot be
// read (no regular file, damaged bytes) leaves the canvas empty, keeps the
// file as "<path>.damaged" so that the next save loses nothing, and gives
// false with the reason in `error`. What templatelist::Read caps is left
// out.
bool Load(platform::CMetaDraw &canvas, const QString &path, QString *error = nullptr);
// Writes every object of the canvas to `path` atomically, making the
// folder first; false with the reason in `error`.
bool Save(platform::CMetaDraw &canvas, const QString &path, QString *error = nullptr);

// One shape of the template idea column.
struct Slot
{
    int handle = 0;
    int left = 0, top = 0, height = 0;
};
struct Move
{
    int handle = 0;
    int dx = 0, dy = 0;
};
// The moves that stand the shapes in one column at x = 10, in the order of
// their tops, from y = 10 with gaps of 10. Pure; O(n log n).
QList<Move> restack(QList<Slot> slots);

// The program-wide drag state of both template windows: a drag out of a
// template canvas begins (the card windows take drops meanwhile) and ends
// (the drop waits for the card window under it); a mouse move over a
// template canvas after a drag forgets a drop that came back there.
void beginDrag(const ProgramJobs &jobs);
void endDrag(const ProgramJobs &jobs);
void forgetReturnedDrop(const ProgramJobs &jobs);

} // namespace templatefiles
