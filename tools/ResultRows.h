#pragma once
// The rows of Results and Operations, without the window: what a listed idea
// or association shows (its chapter, card, text and schedule), and the way
// back from rows to the live objects of the open chapters.
//
// A row names its objects only by composite UID text, never by address, so
// rows outlive closed chapters and deleted cards: every read-back resolves
// the UIDs afresh among the chapters open at that moment, and a row whose
// objects are gone gives nothing. Cells are kept as a list, so no text the
// learner typed ("^", "&", "<", line breaks) can shift a cell.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class Card;
class CardObject;
class Chapter;
class ChapterRegistry;
using ChapterList = std::vector<std::unique_ptr<Chapter>>;

namespace results {

// The list's columns, in their order. kSpacer is the narrow spacer without
// a cell; the cells fill kChapter to the last column, so a column added here
// moves every later one along by itself.
enum Column : int {
    kSpacer = 0,
    kChapter,
    kChapterUid,
    kCard,
    kCardUid,
    kIdeaText,
    kIdeaUid,
    kAssocUids,
    kType,
    kNextTestDue,
    kIntervalIndex,
    kInterval,
    kWeight,
    kNextTestSeconds,
    kColumnCount
};
constexpr int kCellCount = kColumnCount - kChapter;
// The place of `column`'s cell in a row (and of its header in Headers()).
constexpr int cellIndex(int column) { return column - kChapter; }

// The headers of the columns with cells, each at its cellIndex, and whether
// a column is hidden.
const QStringList &Headers();
bool isHiddenColumn(int column);

// "%d Days %d Hours", else "%d Hours %d Mins", else " %d Mins".
QString intervalText(std::int32_t minutes);

// The rows of `objects` in their order, kCellCount cells each, each at its
// column's cellIndex. Deleted objects, kinds
// other than ideas and associations, and associations that point at no live
// idea give no row. An object's card and chapter come from its scratch when
// both are set, else from the open chapters (and are stored there). An idea
// row lists every live association of its card that points at it; the last
// of them gives the schedule cells. Linear in the objects and their cards.
QList<QStringList> buildRows(const QList<CardObject *> &objects, const ChapterRegistry &chapters,
                             bool americanDates);

// The UID cells of one row, as the read-back needs them.
struct RowUids
{
    QString chapterUid;
    QString cardUid;
    QString ideaUid;
    QString assocUids; // "<U>uid</U>..." or empty
};

// The live objects the rows name, in row order, each told its card and
// chapter in its scratch: an association row gives its associations (up to
// the first that is missing or no association), a row without any gives its
// idea. Chapters are looked up among `chapters` only, so a row of a chapter
// closed since it was filled gives nothing. Nothing is remembered between
// calls. Linear in the rows and the cards they name.
QList<CardObject *> ReadBack(const QList<RowUids> &rows, const ChapterList &chapters);

// Removes every entry whose UID pair an earlier entry has, keeping the first;
// true when anything went. Linear.
bool dropDuplicates(QList<CardObject *> &objects);

} // namespace results
