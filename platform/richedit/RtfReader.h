#pragma once
// Reads RTF into a QTextDocument: the RTF that Rich Edit writes for idea
// texts, and what other programs put on the clipboard. Unknown control words
// and destinations are skipped; pictures are shown (within size limits) and
// keep their bytes; embedded objects keep their whole group and show their
// result picture. Copes with any input: no crash, no hang, bounded growth.
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace platform::richedit {

class RtfReader
{
public:
    // Reads a whole RTF text. The caller owns the document (a
    // RichTextDocument). Nothing, with errorString() set, when the text is
    // not RTF.
    std::unique_ptr<QTextDocument> read(const QString &rtf);
    // Replaces the whole content (and pictures) of `doc` by the RTF text. False, with errorString() set and `doc` unchanged, when
    // the text is not RTF.
    bool readInto(QTextDocument &doc, const QString &rtf);
    // Reads an RTF text into `cursor`'s document at the cursor, replacing its
    // selection (a fragment: the last paragraph joins the text after the
    // caret). False, with errorString() set and nothing inserted, when the
    // text is not RTF.
    bool insert(QTextCursor &cursor, const QString &rtf);

    QString errorString() const { return m_error; }

    // True when the text starts (after blanks) with "{\rtf".
    static bool looksLikeRtf(const QString &text);

private:
    // Clears the error; sets it and gives false when `rtf` is not RTF.
    bool acceptable(const QString &rtf);

    QString m_error;
};

} // namespace platform::richedit
