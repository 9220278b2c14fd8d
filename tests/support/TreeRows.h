#pragma once
// The Knowledge Tree's rows as "parent:text" lines, from the list and from
// the controller's chapters, so a test can ask that the two agree; and the
// learner's selection of rows in a tree list.
#include "controller/ProgramController.h"
#include "platform/treelist/CTList.h"

#include <QStringList>

#include <initializer_list>

namespace testenv {

inline QStringList treeRows(const platform::CTList &list)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << QStringLiteral("%1:%2").arg(list.parentRow(row)).arg(list.rowText(row));
    return out;
}

inline QStringList chapterRows(ProgramController &pc)
{
    QStringList out;
    for (const auto &row : pc.chapters().knowledgeTreeRows())
        out << QStringLiteral("%1:%2").arg(row.parent).arg(row.text);
    return out;
}

// Exactly `rows` selected, as a learner's clicks with Ctrl leave them.
inline void selectRows(platform::CTList &list, std::initializer_list<int> rows)
{
    list.clearSelection();
    for (int row : rows)
        list.setSelected(row, true);
}

} // namespace testenv
