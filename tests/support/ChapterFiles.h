#pragma once
// Small chapters made through the model for the window and command tests:
// one card per title, each with one idea, so that every card reads back as a
// card. "a>b" makes card a a child of card b (named earlier). Beside them,
// the pieces of a card drawn idea by idea: a question with its answers and
// the drawing kept as the card's picture.
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <memory>
#include <utility>

namespace testchapters {

inline Card *findCard(const Chapter &chapter, const QString &title)
{
    for (Card *card : chapter.Cards())
        if (card && card->Title() == title)
            return card;
    return nullptr;
}

// The cards of a chapter without a file; unmodified.
inline std::unique_ptr<Chapter> make(const QString &path, const QStringList &cards)
{
    auto chapter = std::make_unique<Chapter>();
    chapter->SetPath(path);
    for (const QString &line : cards) {
        auto card = chapter->NewCard();
        card->SetTitle(line.section(u'>', 0, 0));
        auto idea = std::make_unique<Idea>();
        idea->SetText(QStringLiteral("{\\rtf1 %1}").arg(card->Title()));
        card->SetFirstObject(card->AddObject(std::move(idea)));
        if (line.contains(u'>'))
            card->setParentUID(findCard(*chapter, line.section(u'>', 1))->GetUID());
        chapter->InsertCard(card, nullptr, 2);
    }
    chapter->SetModified(false);
    return chapter;
}

// The same, written to a new file at `path` and holding it locked; null when
// the file cannot be made.
inline std::unique_ptr<Chapter> create(const QString &path, const QStringList &cards)
{
    auto chapter = make(path, cards);
    chapter->SetModified(true);
    return chapter->ChooseNameAndCreate(true) ? std::move(chapter) : nullptr;
}

// The titles of the chapter's live cards in list order, each with its
// parent's title ("b<a", "a<-").
inline QStringList shape(const Chapter &chapter)
{
    QStringList out;
    for (Card *card : chapter.Cards()) {
        if (!card || card->IsDeleted())
            continue;
        const Card *parent = card->GetParentUID().isNull() ? nullptr : chapter.FindCardByUID(card->GetParentUID());
        out << card->Title() + u'<' + (parent ? parent->Title() : QStringLiteral("-"));
    }
    return out;
}

// The card's ideas that are not deleted, in the card's order.
inline QList<Idea *> liveIdeas(const Card &card)
{
    QList<Idea *> out;
    for (CardObject *o : card.Objects())
        if (o->Kind() == CardObject::KindIdea && !o->IsDeleted())
            out.append(static_cast<Idea *>(o));
    return out;
}

// The stored texts of the card's live ideas, sorted.
inline QStringList liveIdeaTexts(const Card &card)
{
    QStringList texts;
    for (const Idea *idea : liveIdeas(card))
        texts << idea->GetText();
    texts.sort();
    return texts;
}

// The ideas of a question drawn on `drawing` for `card`: the question, the
// card's first idea, at (120, 120), then each answer at its place; in that
// order.
inline QList<Idea *> addQuestion(Card &card, platform::CMetaDraw &drawing, const QString &question,
                                 const QList<std::pair<QString, QPoint>> &answers)
{
    QList<Idea *> ideas{card.AddIdea(drawing, QPoint(120, 120), &question, false)};
    for (const auto &[text, at] : answers)
        ideas.append(card.AddIdea(drawing, at, &text, false));
    card.SetFirstObject(ideas.front());
    return ideas;
}

// The capital of France, answered by Paris and, further down, by the river.
inline QList<Idea *> addFranceQuestion(Card &card, platform::CMetaDraw &drawing)
{
    return addQuestion(card, drawing, QStringLiteral("Capital of France?"),
                       {{QStringLiteral("Paris"), QPoint(460, 80)}, {QStringLiteral("on the Seine"), QPoint(460, 300)}});
}

// The drawing the card's objects were made on becomes the card's stored
// picture; false when the drawing could not be saved.
inline bool keepDrawing(Card &card, platform::CMetaDraw &drawing)
{
    QByteArray bytes;
    drawing.SetCurrentHandle(platform::canvas::kWholeDrawing);
    const bool saved = drawing.SaveObjects(bytes, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing);
    card.setPictureBytes(bytes);
    return saved;
}

} // namespace testchapters
