#include "model/Idea.h"

#include "model/ObjectFieldWalks.h"
#include "model/RtfTextRuns.h"

Idea::Idea() : TabledObject(KindIdea) { fields::setInitial(*this, fieldTable()); }

fields::Table<Idea> Idea::fieldTable()
{
    using namespace fields;
    // In record order.
    static constexpr Field<Idea> kFields[] = {
        // Rich text; Results shows it as plain text.
        {.tag = u"Text",
         .kind = Kind::Text,
         .where = InFile | InCanvasData | InResults,
         .text = &Idea::m_text,
         .canvasAt = 0,
         .results = {{Shown::PlainText, 0, u""}}},
        // The text area as the editor or the measuring last set it. Any value
        // is kept: 0 or 1 means not measured yet, and the sign of Right is a
        // flag the idea editor keeps.
        {.tag = u"Right", .kind = Kind::Int, .where = InFile | InCanvasData, .i32 = &Idea::m_right, .canvasAt = 1},
        {.tag = u"Bottom", .kind = Kind::Int, .where = InFile | InCanvasData, .i32 = &Idea::m_bottom, .canvasAt = 2},
    };
    static_assert(wellFormed(kFields));
    return kFields;
}


void Idea::SetText(const QString &text) { setStored(m_text, text); }

void Idea::setTextArea(std::int32_t right, std::int32_t bottom)
{
    setStored(m_right, right);
    setStored(m_bottom, bottom);
}

QString Idea::fillTemplateText(const QString &templateText, const QString &placeholder, const QString &given)
{
    // Only the words of the text change: the same letters in a control word
    // or the font table are part of the template's formatting.
    QString text = replaceInRtfText(templateText, placeholder, given);
    if (!text.contains(promptQuestionText()) && !text.contains(promptDataText()))
        text += promptDataText();
    return text;
}
