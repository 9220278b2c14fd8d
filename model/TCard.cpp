/*
 * Keeps a card's record text beside the card itself, refreshed whenever the card is read, written
 * or copied from another.
 */
#include "model/TCard.h"

bool TCard::ReadXml(QStringView body, LoadReport *report)
{
    m_cardText = body.toString();
    return Card::ReadXml(body, report);
}

void TCard::WriteXml(QString &out)
{
    Card::WriteXml(out);
    m_cardText = out;
    StripToCardBody(m_cardText);
}

void TCard::CopyFromCard(Card &card)
{
    QString text;
    card.WriteXml(text);
    StripToCardBody(text);
    ReadXml(text);
}

void StripToCardBody(QString &text)
{
    static const QString open = QStringLiteral("<Card>");
    static const QString close = QStringLiteral("</Card>");
    const qsizetype start = text.indexOf(open);
    if (start >= 0)
        text.remove(0, start + open.size());
    // The front is already cut, so a closing tag that stood before the opening one cannot end the
    // body.
    const qsizetype end = text.indexOf(close);
    if (end >= 0)
        text.truncate(end);
}
