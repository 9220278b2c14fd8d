/*
 * Turns ideas and associations into rows of text cells, and turns the UID cells of such rows back
 * into live objects. Both directions index a card once per call and then look objects up by UID in
 * that index. The card and chapter of an object travel in its scratch: ReadBack sets them for
 * every object it returns, and buildRows uses them when both are there. Cells are placed by column
 * through cellIndex, so headers and rows share one order.
 */
#include "tools/ResultRows.h"

#include "controller/ChapterRegistry.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/CompUID.h"
#include "model/Idea.h"
#include "model/ObjectFieldWalks.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"

#include <QHash>
#include <QSet>

namespace results {

namespace {

// Puts uid1 in the upper 32 bits and uid2 in the lower, so the pair (1, 2) becomes 4294967298 and
// differs from (2, 1).
quint64 keyOf(const CompUID &uid) { return (quint64(uid.uid1) << 32) | uid.uid2; }

// One card's live objects by UID and its live associations by the idea they
// point at, made once per card and pass: looking up object by object would
// walk the card for every row.
struct CardIndex
{
    // Plain pointers into the card: the index is good only while the card keeps these objects, so
    // it must not outlive the pass that made it.
    QHash<quint64, CardObject *> live;
    QHash<QString, QList<Assoc *>> assocsTo;

    explicit CardIndex(const Card &card)
    {
        for (CardObject *object : card.Objects()) {
            if (!object || object->IsDeleted())
                continue;
            if (!live.contains(keyOf(object->GetUID()))) // the first of a UID wins, as on the card
                live.insert(keyOf(object->GetUID()), object);
            // Stands outside the test for a repeated UID, so an association whose UID was already
            // seen is still listed under its target, though find returns the first object.
            if (object->Kind() == CardObject::KindAssoc) {
                auto *assoc = static_cast<Assoc *>(object);
                assocsTo[assoc->getUIDLinkedTo()].append(assoc);
            }
        }
    }
    CardObject *find(const CompUID &uid) const { return live.value(keyOf(uid), nullptr); }
};

// Builds the index of a card when it is first asked for and returns the same one for the rest of
// the pass. Changes made to the card in between do not show in it.
class CardIndexes
{
public:
    const CardIndex &of(const Card &card)
    {
        auto found = m_indexes.find(&card);
        if (found == m_indexes.end())
            found = m_indexes.emplace(&card, std::make_shared<CardIndex>(card));
        return **found;
    }

private:
    // Held through shared_ptr so that a reference returned by of() stays valid when the hash grows
    // and moves its entries.
    QHash<const Card *, std::shared_ptr<CardIndex>> m_indexes;
};

// Puts a table's cells into the columns from `first` up to (without) `end`.
void placeCells(QStringList &cells, Column first, const QStringList &table, Column end)
{
    // The table must have exactly as many result cells as the range has columns: one from
    // kIdeaText to kIdeaUid, five from kNextTestDue to kColumnCount. Where asserts are compiled
    // out, the loop bound still keeps a longer table from writing into the columns after its
    // range.
    Q_ASSERT(table.size() == end - first);
    for (int at = 0; at < table.size() && first + at < end; ++at)
        cells[cellIndex(first + at)] = table[at];
}

QString uidElement(const CardObject &object) { return QStringLiteral("<U>%1</U>").arg(object.GetCompUID()); }

} // namespace

const QStringList &Headers()
{
    static const QStringList headers = [] {
        // Starts as kCellCount empty strings, so each text can be set at its index in any order. A
        // new column needs its own set line here, or its header stays empty.
        QStringList h(kCellCount);
        const auto set = [&h](Column column, const QString &text) { h[cellIndex(column)] = text; };
        set(kChapter, QStringLiteral("Chapter"));
        set(kChapterUid, QStringLiteral("ChapterUID"));
        set(kCard, QStringLiteral("Card"));
        set(kCardUid, QStringLiteral("CardUID"));
        set(kIdeaText, QStringLiteral("IdeaText"));
        set(kIdeaUid, QStringLiteral("IdeaUID"));
        set(kAssocUids, QStringLiteral("AssocUIDMultiple"));
        set(kType, QStringLiteral("Type"));
        set(kNextTestDue, QStringLiteral("Next Test Due"));
        set(kIntervalIndex, QStringLiteral("Interval Index\r\n(Times 'correct')"));
        set(kInterval, QStringLiteral("Interval between tests"));
        set(kWeight, QStringLiteral("Weight"));
        set(kNextTestSeconds, QStringLiteral("tNextTestUINT"));
        return h;
    }();
    return headers;
}

bool isHiddenColumn(int column)
{
    // Hiding affects only the display: buildRows fills these cells like the others, and the UIDs
    // among them are what ReadBack works from.
    switch (column) {
    case kChapterUid:
    case kCardUid:
    case kIdeaUid:
    case kAssocUids:
    case kType:
    case kNextTestSeconds:
        return true;
    default:
        return false;
    }
}

QString intervalText(std::int32_t minutes)
{
    // Minutes are dropped as soon as there is a full day: 1530 gives 1 day and 25 % 24 = 1 hour,
    // so "1 Days 1 Hours". 90 gives "1 Hours 30 Mins", and 0 gives " 0 Mins".
    const std::int32_t days = minutes / 1440;
    const std::int32_t hours = (minutes / 60) % 24;
    if (days != 0)
        return QStringLiteral("%1 Days %2 Hours").arg(days).arg(hours);
    if (hours != 0)
        return QStringLiteral("%1 Hours %2 Mins").arg(hours).arg(minutes % 60);
    return QStringLiteral(" %1 Mins").arg(minutes);
}

QList<QStringList> buildRows(const QList<CardObject *> &objects, const ChapterRegistry &chapters,
                             bool americanDates)
{
    QList<QStringList> rows;
    CardIndexes indexes;
    const fields::ResultTexts texts{
        [americanDates](std::uint32_t seconds) { return FormatDateTime(seconds, americanDates, false, false); },
        [](std::int32_t intervalIndex) { return intervalText(Assoc::intervalMinutesAt(intervalIndex)); },
    };
    for (CardObject *object : objects) {
        if (!object || object->IsDeleted())
            continue;
        auto &scratch = object->scratch();
        // Pointers already in the scratch are used without a lookup, so the caller must make sure
        // that the card and chapter they name are still open.
        if (!scratch.owningCard || !scratch.owningChapter) {
            Chapter *chapter = nullptr;
            Card *card = nullptr;
            if (!chapters.FindCardOfObject(object->GetUID(), &chapter, &card) || !chapter || !card)
                continue;
            scratch.owningCard = card;
            scratch.owningChapter = chapter;
        }
        const Card &card = *scratch.owningCard;
        const Chapter &chapter = *scratch.owningChapter;
        const CardIndex &index = indexes.of(card);

        const Idea *idea = nullptr;
        const Assoc *assoc = nullptr;
        QString assocUids;
        if (object->Kind() == CardObject::KindIdea) {
            idea = static_cast<const Idea *>(object);
            // When nothing points at the idea the loop does not run: assoc stays null, the UID
            // cell stays empty and the schedule cells are filled as empty ones below.
            for (const Assoc *incoming : index.assocsTo.value(idea->GetCompUID())) {
                assocUids += uidElement(*incoming);
                assoc = incoming;
            }
        } else if (object->Kind() == CardObject::KindAssoc) {
            assoc = static_cast<const Assoc *>(object);
            CompUID target;
            if (!ParseCompUID(assoc->getUIDLinkedTo(), target))
                continue;
            // Only the association's own card is searched, and its index leaves deleted objects
            // out. An association whose idea is deleted or on another card is therefore skipped.
            const CardObject *pointed = index.find(target);
            if (!pointed || pointed->Kind() != CardObject::KindIdea)
                continue;
            idea = static_cast<const Idea *>(pointed);
            assocUids = uidElement(*assoc);
        } else {
            continue;
        }

        QStringList cells(kCellCount);
        const auto set = [&cells](Column column, const QString &text) { cells[cellIndex(column)] = text; };
        set(kChapter, FileTitleOfPath(chapter.GetPath()));
        set(kChapterUid, chapter.GetCompUID());
        set(kCard, card.DisplayTitle());
        set(kCardUid, card.GetCompUID());
        set(kIdeaUid, idea->GetCompUID());
        set(kAssocUids, assocUids);
        set(kType, QString::number(object->Kind()));
        // The idea's table gives the cells from kIdeaText, the association's
        // (the schedule) those from kNextTestDue, each in its table's order.
        QStringList ideaCells, scheduleCells;
        fields::appendResultCells(*idea, Idea::fieldTable(), texts, ideaCells);
        if (assoc)
            fields::appendResultCells(*assoc, Assoc::fieldTable(), texts, scheduleCells);
        else
            fields::appendEmptyResultCells(Assoc::fieldTable(), scheduleCells);
        // The upper bounds matter: the UID cells set above lie right after the idea's range and
        // must not be overwritten.
        placeCells(cells, kIdeaText, ideaCells, kIdeaUid);
        placeCells(cells, kNextTestDue, scheduleCells, kColumnCount);
        rows << cells;
    }
    return rows;
}

QList<CardObject *> ReadBack(const QList<RowUids> &rows, const ChapterList &chapters)
{
    struct Place
    {
        Card *card = nullptr;
        Chapter *chapter = nullptr;
    };
    // Fresh for every read: a card remembered from an earlier one may have
    // gone with its chapter.
    QHash<QString, Place> places;
    CardIndexes indexes;
    QList<CardObject *> out;
    const auto findPlace = [&](const RowUids &row) {
        // A failed lookup is remembered too, so many rows of a closed chapter cost one search. The
        // key is the card UID alone, so the first row of a card settles the place for the later
        // ones.
        auto found = places.find(row.cardUid);
        if (found != places.end())
            return *found;
        Place place;
        CompUID chapterUid, cardUid;
        if (ParseCompUID(row.chapterUid, chapterUid) && ParseCompUID(row.cardUid, cardUid)) {
            for (const auto &chapter : chapters) {
                if (chapter && chapter->GetUID() == chapterUid) {
                    place.card = chapter->FindCardByUID(cardUid);
                    // Card and chapter are set together or not at all, so testing place.card is
                    // enough for the callers.
                    place.chapter = place.card ? chapter.get() : nullptr;
                    break;
                }
            }
        }
        places.insert(row.cardUid, place);
        return place;
    };
    // Overwrites whatever the scratch held, so pointers left from an earlier read are replaced
    // before the object is handed out.
    const auto take = [&](CardObject *object, const Place &place) {
        object->scratch().owningCard = place.card;
        object->scratch().owningChapter = place.chapter;
        out << object;
    };
    for (const RowUids &row : rows) {
        const Place place = findPlace(row);
        if (!place.card)
            continue;
        const CardIndex &index = indexes.of(*place.card);
        // A row with association UIDs never falls back to its idea, even when none of them
        // resolves. Of three UIDs with the second one gone, only the first object is returned.
        if (!row.assocUids.isEmpty()) {
            QStringView tag, value;
            qsizetype at = 0, next = 0;
            while (XmlNextElement(row.assocUids, at, tag, value, next) && tag == u"U") {
                CompUID uid;
                CardObject *object = ParseCompUID(value, uid) ? index.find(uid) : nullptr;
                if (!object || object->Kind() != CardObject::KindAssoc)
                    break;
                take(object, place);
                at = next;
            }
            continue;
        }
        CompUID uid;
        if (CardObject *object = ParseCompUID(row.ideaUid, uid) ? index.find(uid) : nullptr)
            take(object, place);
    }
    return out;
}

// Entries must not be null, since each is asked for its UID. The UIDs A, B, A leave A, B in that
// order and give true.
bool dropDuplicates(QList<CardObject *> &objects)
{
    QSet<quint64> seen;
    seen.reserve(objects.size());
    QList<CardObject *> kept;
    kept.reserve(objects.size());
    for (CardObject *object : objects) {
        if (!seen.contains(keyOf(object->GetUID()))) {
            seen.insert(keyOf(object->GetUID()));
            kept << object;
        }
    }
    // Compared before the move, because afterwards objects holds the shortened list and kept no
    // longer has it.
    const bool dropped = kept.size() != objects.size();
    objects = std::move(kept);
    return dropped;
}

} // namespace results
