#pragma once
// The text of a layout file (".qlx"): UTF-16LE tag-text without byte-order
// mark, in this order:
//   <QWR Top>t</QWR Top><QWR Left>l</QWR Left><QWR Bottom>b</QWR Bottom>
//   <QWR Right>r</QWR Right>\r\n<DSL>encoded stream</DSL>\r\n
//   <chpt>path</chpt>...<OpenCard>uid</OpenCard>...
//   [<ExpandedTreeItems><E>uid</E>...\r\n</ExpandedTreeItems>]
// Paths and keys are escaped ("&" as "&a", "<" as "&l") and read back
// unescaped; the docking stream goes through the binary encoding untouched.
// Apart from the windows, so the reader can be fuzzed on its own.
#include "controller/StartupRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

struct LayoutContents
{
    // Limits that keep a hostile file from opening without end.
    static constexpr int kMaxChapters = 1000;
    static constexpr int kMaxOpenCards = 5000;
    static constexpr int kMaxExpandedItems = 200000;
    static constexpr qsizetype kMaxDockingBytes = 4 * 1024 * 1024;

    startup::WinRect rect;
    QByteArray docking;
    QStringList chapterPaths;
    QStringList openCards;
    QString expandedItems; // <E>key</E> elements, escaped

    // The contents as the layout file holds them, within the limits above
    // (the first kMaxChapters chapters and kMaxOpenCards cards), so that
    // fromText reads back whatever was written.
    QString ToText() const;
    // Reads `text` in place of the contents; false, changing nothing, when
    // it breaks a limit (`error` says which). One pass over the elements.
    bool fromText(QStringView text, QString *error = nullptr);
    // The keys of the expanded items, unescaped, in order (at most
    // kMaxExpandedItems).
    QStringList expandedKeys() const;
};
