#pragma once
// The tree most cases start from, and a one-line picture of any tree:
// every row in flat order as text(parent text), so one comparison checks the
// order, the parents and the texts at once.
#include "platform/treelist/TreeListModel.h"

#include <QStringList>

namespace treelisttest {

// Ch0 { A { A1 }, B }, Ch1 { C } as flat rows 0..5.
inline void fillStandardTree(platform::TreeListModel &m)
{
    const int ch0 = m.appendChild(-1, QStringLiteral("Ch0"));
    const int a = m.appendChild(ch0, QStringLiteral("A"));
    m.appendChild(a, QStringLiteral("A1"));
    m.appendChild(ch0, QStringLiteral("B"));
    const int ch1 = m.appendChild(-1, QStringLiteral("Ch1"));
    m.appendChild(ch1, QStringLiteral("C"));
}

inline QString describe(const platform::TreeListModel &m)
{
    QStringList parts;
    for (int row = 0; row < m.size(); ++row) {
        const int parent = m.parentOf(row);
        parts << QStringLiteral("%1(%2)").arg(m.text(row), parent < 0 ? QString() : m.text(parent));
    }
    return parts.join(u' ');
}

inline int rowNamed(const platform::TreeListModel &m, const QString &text)
{
    for (int row = 0; row < m.size(); ++row)
        if (m.text(row) == text)
            return row;
    return -1;
}

} // namespace treelisttest
