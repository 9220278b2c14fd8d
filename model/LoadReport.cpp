#include "model/LoadReport.h"

#include "platform/system/Numbers.h"

void LoadReport::note(const QString &what)
{
    for (auto &item : m_items) {
        if (item.first == what) {
            ++item.second;
            return;
        }
    }
    // A hostile file can raise any number of cases but only a handful of
    // distinct texts, so the list stays small.
    m_items.emplace_back(what, 1);
}

QStringList LoadReport::lines() const
{
    QStringList out;
    for (const auto &[text, n] : m_items)
        out << (n == 1 ? text : text + QStringLiteral(" (") + platform::num::fromInt(n) + QStringLiteral(" times)"));
    return out;
}
