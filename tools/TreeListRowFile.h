#pragma once
// The row file of a tree list ("LLTree.ini" of the Layout Library): its rows
// in flat order as tag-text, raw UTF-16LE without byte-order mark, like the
// program's other files:
//   <TreeListRows>1</TreeListRows>\r\n
//   <R><P>parent</P><T>text</T><C1>cell</C1>...<D>data</D><X>0|1</X></R>\r\n ...
// Texts are escaped with the tag-text escape. Columns, widths, icons and the
// selection are not stored: the caller sets up its columns before loading.
//
// It sits above the model because it writes with the model's tag-text
// functions, while the list itself depends on Qt only.
#include "platform/treelist/TreeListModel.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {
class CTList;
}

namespace treelistrowfile {

// Files above this size are refused before they are read.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxRows = 200000;

QString write(const platform::TreeListRows &rows);
// The rows of a row file's text, cells past `columns` - 1 dropped; nothing,
// with `error` set, when any part of it is not a row file.
std::optional<platform::TreeListRows> read(QStringView text, int columns, QString *error = nullptr);

// Saves every row atomically; false (the old file whole) on any error.
bool save(const platform::CTList &list, const QString &path, QString *error = nullptr);
// Replaces the rows only when the whole file reads; otherwise false with the
// rows unchanged. Refuses what is not a regular file or is too large.
bool load(platform::CTList &list, const QString &path, QString *error = nullptr);

} // namespace treelistrowfile
