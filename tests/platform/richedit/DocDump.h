#pragma once
// A plain-text description of a QTextDocument: every block with its
// paragraph format and every fragment with its character format. Two
// documents are equivalent when their descriptions are equal.
#include <QString>

class QTextDocument;

namespace richedittest {

QString dump(const QTextDocument &doc);

} // namespace richedittest
