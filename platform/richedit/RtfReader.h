#pragma once
// Reads RTF into a QTextDocument: the RTF that Rich Edit writes for idea
// texts, and what other programs put on the clipboard. Unknown control words
// and destinations are skipped; pictures are shown (within size limits and a
// pixel budget for the whole text) and keep their bytes; embedded objects
// keep their whole group and show their result picture. Copes with any
// input: no crash, no hang, bounded growth, time linear in the text.
//
// Texts come in two kinds. A QString is text already decoded (stored idea
// texts are UTF-16): a character of U+0100 or more stands for itself, while
// one of U+0080 to U+00FF is a byte, as in a text widened from the bytes one
// by one. A QByteArray is RTF as it came from the clipboard or a file. In
// both, a byte of 0x80 or more is a character of the code page of the font
// in force (or of \ansicpg), as \'xx would be.
#include <QByteArray>
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace platform::richedit {

class RtfReader
{
public:
    // Pictures decoded in one read share this many pixels; those past it
    // show a placeholder and keep their bytes.
    static constexpr qint64 kPixelBudget = 64 * 1024 * 1024;

    // Reads a whole RTF text. The caller owns the document (a
    // RichTextDocument). Nothing, with errorString() set, when the text is
    // not RTF.
    std::unique_ptr<QTextDocument> read(const QString &rtf);
    std::unique_ptr<QTextDocument> read(const QByteArray &rtf);
    // Replaces the whole content (and pictures) of `doc` by the RTF text.
    // False, with errorString() set and `doc` unchanged, when the text is
    // not RTF.
    bool readInto(QTextDocument &doc, const QString &rtf);
    bool readInto(QTextDocument &doc, const QByteArray &rtf);
    // Reads an RTF text into `cursor`'s document at the cursor, replacing its
    // selection (a fragment: the last paragraph joins the text after the
    // caret). False, with errorString() set and nothing inserted, when the
    // text is not RTF.
    bool insert(QTextCursor &cursor, const QString &rtf);
    bool insert(QTextCursor &cursor, const QByteArray &rtf);

    // The pixels the pictures of each later read may decode together.
    void setPixelBudget(qint64 pixels) { m_pixelBudget = pixels; }

    QString errorString() const { return m_error; }

    // True when the text starts (after blanks) with "{\rtf".
    static bool looksLikeRtf(const QString &text);

private:
    // Clears the error; sets it and gives false when `rtf` is not RTF.
    bool acceptable(const QString &rtf);

    QString m_error;
    qint64 m_pixelBudget = kPixelBudget;
};

} // namespace platform::richedit
