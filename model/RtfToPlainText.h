#pragma once
// The plain text of an idea's RTF, as Rich Edit writes it. This is not an RTF
// parser: it is a fixed sequence of text replacements tuned to that control's
// output (destination groups dropped, the header line and the closing brace
// cut, escapes resolved, control words removed through the blank after them;
// RTF on one line, with no header line, loses only its opening brace),
// and every caller relies on exactly that result. It runs in time linear in
// the length of the text.
#include <QString>
#include <QStringView>

// The smallest position at or after `start` holding any character of `tokens`,
// with that character in `token`; -1 when none occurs (`token` is then left
// alone). A negative start counts as 0.
qsizetype FindFirstOfTokens(QStringView text, QStringView tokens, QChar &token, qsizetype start);

// The plain text; paragraph breaks stay as " \r\n". Never fails: text that is
// not RTF goes through the same steps.
QString RtfToPlainText(const QString &rtf);
