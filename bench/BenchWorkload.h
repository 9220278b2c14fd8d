#pragma once
// Cards as the program makes them, for the benchmarks: ideas with texts drawn
// by the idea text capture, arrows between them and an enhancer, all made
// through the card model on a canvas whose drawing the card then stores.
// Needs a QApplication (the capture renders rich text), the model services
// and an installed idea text renderer.
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Enhancer.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

// The ideas of card `variant`: each a short sentence, as learners write them.
inline QString ideaText(int variant, int i)
{
    static const char *const kWords[] = {"photosynthesis", "chlorophyll", "light", "glucose", "carbon dioxide",
                                         "oxygen", "stomata", "water", "energy", "leaf"};
    return QStringLiteral("%1 %2: %3 and %4").arg(i + 1).arg(QLatin1String(kWords[(variant + i) % 10]),
                                                             QLatin1String(kWords[(variant * 3 + i) % 10]),
                                                             QLatin1String(kWords[(variant + 7 * i) % 10]));
}

// The end of every built card: an enhancer icon at `icon` on the first idea,
// the drawing stored in the card as the card window stores it, its first
// idea's plain text and its title. False when the canvas failed.
inline bool finishCard(Card &card, platform::CMetaDraw &canvas, Idea &first, platform::canvas::Bounds icon,
                       const QString &plain, const QString &title)
{
    const int handle = canvas.AddObject(platform::canvas::kTypeRectangle, icon.left, icon.top, icon.right, icon.bottom);
    auto enhancer = std::make_unique<Enhancer>();
    if (!enhancer->CreateForParent(canvas, handle, first.GetCompUID()))
        return false;
    card.AddObject(std::move(enhancer));
    canvas.drawing().selectAll(false);
    QByteArray drawing;
    if (!canvas.SaveObjects(drawing, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing))
        return false;
    card.setPictureBytes(drawing);
    card.setPlainTextFirstIdea(plain);
    card.SetTitle(title);
    return true;
}

// Fills the empty `card` through the model: `ideas` ideas in a grid of
// `columns` columns 260 apart and rows 160 apart, an arrow from each idea to
// the next, an enhancer on the first idea; then the canvas drawing goes into
// the card. False when the canvas failed.
inline bool buildCard(Card &card, platform::CMetaDraw &canvas, int variant, int ideas = 10, int columns = 4)
{
    std::vector<Idea *> made;
    for (int i = 0; i < ideas; ++i) {
        auto idea = std::make_unique<Idea>();
        const QString text = ideaText(variant, i);
        if (!idea->CreateOnCanvas(canvas, 40 + (i % columns) * 260, 40 + (i / columns) * 160, &text, false))
            return false;
        made.push_back(static_cast<Idea *>(card.AddObject(std::move(idea))));
    }
    for (int i = 0; i + 1 < ideas; ++i) {
        auto assoc = std::make_unique<Assoc>();
        if (!assoc->CreateBetween(canvas, *made[std::size_t(i)], *made[std::size_t(i) + 1]))
            return false;
        card.AddObject(std::move(assoc));
    }
    return finishCard(card, canvas, *made.front(), {10, 10, 26, 26}, ideaText(variant, 0),
                      QStringLiteral("Card %1").arg(variant));
}

// The card of `record`, a chapter's card record as Card::WriteXml writes it,
// read back as a chapter reads it, its drawing still encoded; the caller owns
// it. A record that does not read ends the benchmark.
inline std::unique_ptr<Card> readCard(const QString &record)
{
    const qsizetype open = record.indexOf(u"<Card>") + 6;
    auto card = std::make_unique<Card>();
    if (!card->ReadXml(QStringView(record).sliced(open, record.lastIndexOf(u"</Card>") - open))) {
        std::fprintf(stderr, "could not read the card back\n");
        std::exit(1);
    }
    return card;
}

// As buildCard, with the ideas' `texts` (one idea each) in a grid of
// `columns` columns `dx` apart and rows `dy` apart from (10, 10): a card laid
// out to fit a view. False when the canvas failed.
inline bool buildCardGrid(Card &card, platform::CMetaDraw &canvas, const std::vector<QString> &texts, int columns,
                          int dx, int dy)
{
    std::vector<Idea *> made;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto idea = std::make_unique<Idea>();
        const int column = int(i) % columns, row = int(i) / columns;
        if (!idea->CreateOnCanvas(canvas, 10 + column * dx, 10 + row * dy, &texts[i], false))
            return false;
        made.push_back(static_cast<Idea *>(card.AddObject(std::move(idea))));
    }
    for (std::size_t i = 0; i + 1 < made.size(); ++i) {
        auto assoc = std::make_unique<Assoc>();
        if (!assoc->CreateBetween(canvas, *made[i], *made[i + 1]))
            return false;
        card.AddObject(std::move(assoc));
    }
    return !made.empty() && finishCard(card, canvas, *made.front(), {2, 2, 8, 8}, texts.front(), QStringLiteral("Grid card"));
}

} // namespace bench
