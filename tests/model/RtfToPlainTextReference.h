#pragma once
// The conversion exactly as its steps read, searching again from the start
// after every removal. Quadratic, but plainly right: the tests and the fuzz
// target hold the fast conversion to it.
#include "model/RtfToPlainText.h"

#include <QString>

namespace testref {

inline QString referenceRtfToPlain(QString t)
{
    int depth = -1;
    qsizetype start = 0;
    qsizetype pos = 0;
    QChar token;
    while ((pos = FindFirstOfTokens(t, u"{}", token, pos)) != -1) {
        if (pos > 0 && t[pos - 1] == u'\\') {
            ++pos;
            continue;
        }
        if (token == u'{') {
            if (pos + 1 < t.size() && t[pos + 1] == u'\\') {
                if (depth == 0)
                    start = pos;
                ++depth;
            }
        } else if (depth >= 1) {
            --depth;
            if (depth == 0) {
                t.remove(start, pos - start + 1);
                pos = 0;
            }
        }
        ++pos;
    }
    const qsizetype crlf = t.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        t.remove(0, crlf + 2);
    else if (t.startsWith(u'{'))
        t.remove(0, 1); // one line: only the document's opening brace goes
    const qsizetype last = t.lastIndexOf(u'}');
    if (last >= 0)
        t.truncate(last);
    const QString ph = QStringLiteral(" !!###%%%%^^^^^&&&&&&&");
    t.replace(QStringLiteral("\\\\"), ph);
    t.replace(QStringLiteral("\\}"), QStringLiteral("}"));
    t.replace(QStringLiteral("\\{"), QStringLiteral("{"));
    t.replace(QStringLiteral("\\par\r\n"), QStringLiteral(" \r\n"));
    for (;;) {
        const qsizetype slash = t.indexOf(u'\\');
        if (slash < 0)
            break;
        const qsizetype blank = t.indexOf(u' ', slash);
        if (blank < 0)
            break;
        t.remove(slash, blank - slash + 1);
    }
    if (t.startsWith(QStringLiteral("\r\n")))
        t.remove(0, 2);
    t.replace(ph, QStringLiteral("\\"));
    return t;
}

} // namespace testref
