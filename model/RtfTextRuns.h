#pragma once
// Replacing words in the text of an idea's RTF without touching its control
// words, groups or escapes: a template idea's own words ("Capital") are
// swapped for the new idea's ("Paris") wherever they stand in its text runs,
// while "\pard", "\f0" or a font table holding the same letters stay as they
// are. The text runs are those RtfToPlainText reads: outside the groups it
// removes and inside the document's own braces.
#include <QString>

// `rtf` with every occurrence of `plain` in its text replaced by `given`.
// `plain` and `given` are plain text; `given` is written as RTF (backslash
// and braces escaped, characters beyond ASCII as \u). A match may run over
// control words between its letters (a word half bold): the replacement goes
// where the match begins and the control words stay. A text that does not
// begin with "{" is not RTF and is replaced as it stands. An empty `plain`
// replaces nothing. Linear in the length of `rtf`; never fails.
QString replaceInRtfText(const QString &rtf, const QString &plain, const QString &given);
