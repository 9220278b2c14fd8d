#pragma once
// The Knowledge Tree's shape at scale, for the tree list: `chapters`
// chapters of 100 cards each, every tenth card at the top of its chapter and
// each other one under the card before it, each chapter expanded and its
// first card selected. The tree list's work test and its benchmark fill the
// same rows, so the two measure one thing.
#include "platform/treelist/CTList.h"

#include <QString>

namespace testenv {

inline void addChapterRows(platform::CTList &list, int chapters)
{
    for (int chapter = 0; chapter < chapters; ++chapter) {
        const int ch = list.addRow(QStringLiteral("Chapter %1").arg(chapter));
        int parent = ch;
        for (int card = 0; card < 100; ++card)
            parent = list.addRow(QStringLiteral("Card %1").arg(card), card % 10 == 0 ? ch : parent);
        list.setExpanded(ch, true);
        list.setSelected(ch + 1, true);
    }
}

} // namespace testenv
