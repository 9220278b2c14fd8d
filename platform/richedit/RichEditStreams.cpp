/*
 * Moves text between callers and a rich-edit control. Insertions work on a copy of the control's
 * text cursor, which is then set back so that the caret follows; replacing the whole content with
 * RTF goes through SetRtf() instead.
 */
#include "platform/richedit/RichEditStreams.h"

#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QTextCursor>

namespace platform {

bool StreamInRtf(CIdeaRichEdit &control, const QString &rtf, bool replaceSelection)
{
    if (!replaceSelection)
        return control.SetRtf(rtf);
    QTextCursor cursor = control.textCursor();
    if (!richedit::RtfReader().insert(cursor, rtf))
        return false;
    control.setTextCursor(cursor);
    return true;
}

bool StreamInUnicodeText(CIdeaRichEdit &control, const QString &text, bool replaceSelection)
{
    QString plain = text;
    // Pairs go first: the other way round, "\r\n" would become two paragraph ends.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QTextCursor cursor = control.textCursor();
    // insertText() replaces the cursor's selection, so selecting the document replaces all of it.
    if (!replaceSelection)
        cursor.select(QTextCursor::Document);
    cursor.insertText(plain);
    control.setTextCursor(cursor);
    return true;
}

QString StreamOutRtf(const CIdeaRichEdit &control, bool selectionOnly)
{
    const richedit::RtfWriter writer(richedit::RtfWriter::Mode::Storage);
    // Without a selection the result is an empty string, not an empty RTF document.
    if (selectionOnly)
        return control.textCursor().hasSelection() ? writer.write(control.textCursor()) : QString();
    return writer.write(*control.document());
}

} // namespace platform
