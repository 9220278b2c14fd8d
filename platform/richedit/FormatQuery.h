#pragma once
// Between QTextCharFormat and the control's CharFormat record: reading one
// format, reading a selection with the "agrees everywhere" mask, and writing
// the given fields of a record into a format.
#include "platform/richedit/CharFormat.h"

class QTextCharFormat;
class QTextCursor;

namespace platform::richedit {

class FormatQuery
{
public:
    // Every field of one format, all mask bits set.
    static CharFormat read(const QTextCharFormat &format, qreal defaultPoints);
    // The selection's formats: a mask bit stays set only where every run of
    // the selection agrees, the fields are those of its first run. Without a
    // selection, the format at the caret.
    static CharFormat over(const QTextCursor &selection, qreal defaultPoints);
    // Writes the fields that `record.dwMask` names into `format`.
    static void apply(const CharFormat &record, QTextCharFormat &format, qreal defaultPoints);
};

} // namespace platform::richedit
