#pragma once
// A template card: a card that also keeps the body of its own "<Card>"
// record, so that the Template Cards window can store it with a template and
// paste it into another card later.
#include "model/Card.h"

class TCard : public Card
{
public:
    TCard() = default;

    // Keeps `body`, then reads it as a card does.
    bool ReadXml(QStringView body, LoadReport *report = nullptr) override;
    // Writes as a card does, then keeps the card body of the whole output
    // (from its first "<Card>" on, even when `out` held text before).
    void WriteXml(QString &out) override;
    // Becomes a copy of `card`: its UID pair, objects, picture, view and
    // title; the kept text is the card's body exactly.
    void CopyFromCard(Card &card);

    const QString &CardText() const { return m_cardText; }

private:
    QString m_cardText;
};

// Cuts `text` to what lies after the first "<Card>" and before the first
// "</Card>" that follows; a missing tag cuts nothing on its side.
void StripToCardBody(QString &text);
