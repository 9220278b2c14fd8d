#pragma once
// What a reader of outside bytes mended or left out while reading, so that
// the caller can tell the learner. Each distinct text is kept once, with the
// number of times it happened; the reader itself never shows anything.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class LoadReport
{
public:
    // Counts one more case of `what`.
    void note(const QString &what);
    bool isEmpty() const { return m_items.empty(); }
    // One line per distinct text in the order first noted: the text, or
    // "text (n times)" when it happened more than once.
    QStringList lines() const;
    void clear() { m_items.clear(); }

private:
    std::vector<std::pair<QString, int>> m_items;
};
