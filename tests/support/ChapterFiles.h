#pragma once
// Small chapters made through the model for the window and command tests:
// one card per title, each with one idea, so that every card reads back as a
// card. "a>b" makes card a a child of card b (named earlier).
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"

#include <QStringList>
#include <memory>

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
            card->SetParentUID(findCard(*chapter, line.section(u'>', 1))->GetUID());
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

} // namespace testchapters
