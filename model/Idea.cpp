#include "model/Idea.h"

#include "model/RtfTextRuns.h"
#include "model/TagText.h"

void Idea::WriteOwnElements(QString &out) const
{
    XmlWriteText(QStringLiteral("Text"), m_text, out);
    XmlWriteInt(QStringLiteral("Right"), m_right, out);
    XmlWriteInt(QStringLiteral("Bottom"), m_bottom, out);
}

void Idea::ReadElement(QStringView tag, QStringView value, LoadReport *)
{
    if (tag == u"Text")
        m_text = Unescaped(value);
    else if (tag == u"Right")
        m_right = ReadInt(value);
    else if (tag == u"Bottom")
        m_bottom = ReadInt(value);
}

void Idea::SetText(const QString &text)
{
    m_text = text;
    SetModified(true);
}

void Idea::SetTextArea(std::int32_t right, std::int32_t bottom)
{
    m_right = right;
    m_bottom = bottom;
    SetModified(true);
}

QString Idea::FillTemplateText(const QString &templateText, const QString &placeholder, const QString &given)
{
    // Only the words of the text change: the same letters in a control word
    // or the font table are part of the template's formatting.
    QString text = ReplaceInRtfText(templateText, placeholder, given);
    if (!text.contains(PromptQuestionText()) && !text.contains(PromptDataText()))
        text += PromptDataText();
    return text;
}
