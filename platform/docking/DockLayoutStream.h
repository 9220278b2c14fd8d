#pragma once
// The docking frame's layout stream ("DSLLatest.dsl", the docking bytes of a
// layout file, the built-in layout): our own versioned text. The first line is
// the magic "QuillarborDockLayout", a tab and the format version; then one
// record a line, fields separated by tabs, with "\\", "\t", "\n" and "\r"
// escaped by a backslash. Lines starting with "#" and empty lines are
// comments. Records:
//   tool      name kind caption shortcut popup icon   kind: button check combo list popup;
//             icon: a name of the desktop's icon theme ("document-open"), or empty
//   item      tool key caption                   an item of a combo or list tool
//   select    tool index                         1-based selected item
//   band      name kind caption area visible break   kind: menubar toolbar menu
//   entry     band kind ref                      kind: tool separator menu toolwindows
//   window    name caption area visible size tabwith x y width height
//   popup     name caption width height
//   document  key caption
//   mode      1 (tabbed) or 2 (windowed)
//   active    key
// A record names only tools and bands defined above it, except that an entry
// may name a menu defined further down. Unknown record kinds are passed over,
// so a later version 1 writer may add records.
#include "platform/docking/DockLayout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

class DockLayoutReader
{
public:
    static constexpr int kVersion = 1;
    // Limits that keep a hostile stream from growing without bound.
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxRecords = 100000;
    static constexpr int kMaxFieldChars = 4096;

    // The layout in `bytes`, or nothing (see errorString()) when they are not
    // a layout stream of a known version or break its rules. Linear in the
    // size of the input.
    std::optional<DockLayout> read(QByteArrayView bytes);
    // The same for a file; refuses anything that is not a regular file or is
    // larger than kMaxBytes before reading it.
    std::optional<DockLayout> readFile(const QString &path);

    // Why the last read failed, for the user.
    const QString &errorString() const { return m_error; }

private:
    std::optional<DockLayout> fail(const QString &error);
    QString m_error;
};

// The stream of `layout`; reading it back gives an equal layout.
QByteArray writeDockLayout(const DockLayout &layout);

} // namespace platform
