#pragma once
// The records of the card hand-over file, which the capture tool writes and
// the study program reads: one CapturedCardRecord per card, its ideas as
// CapturedIdeaRecords, in tag text. In the file the text is UTF-8 with CR LF
// for every line feed; ChapterName and RTF are escaped (so a "</RTF>" in a
// pasted text cannot end the element) and every number is a 32-bit one.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>
#include <vector>

struct CapturedIdeaRecord {
    std::int32_t ideaId = 0;
    std::int32_t childId = 0;
    std::int32_t brotherId = 0;
    std::int32_t parentId = 0;
    std::int32_t xPos = 0;
    std::int32_t yPos = 0;
    QString rtf;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct CapturedCardRecord {
    QString chapterName;
    std::int32_t time = 0;
    std::int32_t maxCx = 0;
    std::int32_t maxCy = 0;
    std::vector<CapturedIdeaRecord> ideas;

    // The record's tag text, Count being the number of ideas.
    QString toText() const;
    // The record as the file holds it (UTF-8, CR LF).
    QByteArray toFileBytes() const;
};

// One card of a hand-over text, laid out for the import: where each idea
// stands on the card and which ideas the associations join.
struct CapturedCardPlan {
    QString chapterPath;
    std::vector<QString> rtfs;        // in writing order; the first is the question
    std::vector<QPoint> positions;     // the same order, inside the card's drawing
    std::vector<std::pair<int, int>> associations; // (parent, child) indexes, by IdeaID
    qint64 columnStep = 0;
    qint64 rowStep = 0;
    QByteArray fileBytes;             // the record as it stood in the file
};

struct CapturedCardParse {
    std::vector<CapturedCardPlan> cards;
    // Records that cannot be used as they stand (cut, without a Count or with
    // two, an Idea before the Count, too large, too many ideas), as bytes.
    QByteArray damaged;
};

namespace capturedcard {

constexpr qint64 kMaxFileBytes = qint64(64) << 20;
constexpr qint64 kMaxRecordBytes = qint64(16) << 20;
constexpr int kMaxIdeas = 10000;
// The point of a new card's first idea, and the card drawing's size.
constexpr int kGridOrigin = 8030;
constexpr int kCardDrawingSize = 20000;

// Reads every record of `fileBytes` in one linear pass. Never fails: what
// cannot be used goes to `damaged`.
CapturedCardParse parse(const QByteArray &fileBytes);

} // namespace capturedcard
