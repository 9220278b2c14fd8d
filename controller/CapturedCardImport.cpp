/*
 * Turns waiting hand-over records into chapter cards and gives back the ones it could not place.
 * Run keeps to one import at a time; importWaiting claims the records, parses them and passes each
 * plan to importCard, which finds or opens the chapter, picks the card to follow, has buildCard
 * make the new card and inserts it. The outcome decides a record's fate: Unused ones return their
 * bytes through finishClaim, Made and Dropped ones do not. Saving the changed chapters, ending the
 * claim and showing the last card must stay in that order.
 */
#include "controller/CapturedCardImport.h"

#include "controller/ChapterRegistry.h"
#include "model/CapturedCard.h"
#include "model/CapturedCardFile.h"
#include "model/Card.h"
#include "model/CardDrawing.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <sys/stat.h>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

constexpr int kPlaceImport = 1189;
constexpr int kNoticeMs = 5000;
constexpr int kUndoLevels = 30;
// A claim file left by a crash, then what waits in the hand-over file.
constexpr int kClaimsPerRun = 2;

// A folder, or a path stat cannot reach, gives false; a symbolic link is judged by its target.
bool isRegularFile(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Switches the canvas's events and screen updating off while the ideas go
// in, and puts it back into its editing state however the filling ends.
class QuietCanvas
{
public:
    explicit QuietCanvas(platform::CMetaDraw &canvas)
        : m_canvas(canvas)
    {
        m_canvas.SetEventMask(0);
        m_canvas.SetRedraw(false);
    }
    ~QuietCanvas()
    {
        // The earlier mask is not remembered: -1 sets every bit, whatever was set before.
        m_canvas.SetEventMask(-1);
        m_canvas.SetRedraw(true);
        m_canvas.SetUndoLevels(kUndoLevels);
    }

private:
    platform::CMetaDraw &m_canvas;
};

} // namespace

const QString CapturedCardImport::kOpenFailed = QStringLiteral("Fail to open chapter. Skip operation.");

QString CapturedCardImport::openQuestion(const QString &path)
{
    return QStringLiteral("Do you want to open chapter '") + path + QStringLiteral("' to add the new card from Pickwell?");
}

QString CapturedCardImport::missingChapterNotice(const QString &path)
{
    return QStringLiteral("A card from Pickwell was left out: its chapter %1 no longer exists.").arg(path);
}

QString CapturedCardImport::setAsideNotice(const QString &keptAs)
{
    return QStringLiteral("Cards from Pickwell could not be read. They are kept in %1.").arg(keptAs);
}

CapturedCardImport::CapturedCardImport(ChapterRegistry &chapters, CapturedCardTarget &target, QString handOverPath)
    : m_chapters(chapters)
    , m_target(target)
    , m_path(std::move(handOverPath))
{
}

Chapter *CapturedCardImport::findOpenChapter(const ChapterRegistry &chapters, const QString &path)
{
    if (Chapter *exact = chapters.FindChapterByPath(path))
        return exact;
    // Without this, an empty path would match an open chapter whose own path is empty.
    if (path.isEmpty())
        return nullptr;
    for (const auto &chapter : chapters.Chapters())
        if (chapter->GetPath().compare(path, Qt::CaseInsensitive) == 0)
            return chapter.get();
    return nullptr;
}

void CapturedCardImport::Run()
{
    // Requests made during an import collapse into one flag, so three of them still cause a single
    // further pass.
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    do {
        // Cleared before the pass, not after it, so that a request arriving during importWaiting
        // is still seen by the loop condition.
        m_again = false;
        importWaiting();
    } while (m_again);
    m_running = false;
}

void CapturedCardImport::importWaiting()
{
    for (int round = 0; round < kClaimsPerRun; ++round) {
        capturedcard::Claim claim = capturedcard::claim(m_path);
        if (claim.state == capturedcard::Claim::State::SetAside) {
            if (!claim.keptAs.isEmpty())
                platform::ui().notice(setAsideNotice(claim.keptAs), kNoticeMs);
            // A claim set aside uses up one round; the next may still find readable records.
            continue;
        }
        if (claim.state != capturedcard::Claim::State::Claimed)
            return;
        const CapturedCardParse parsed = capturedcard::parse(claim.bytes);
        claim.bytes.clear();
        // Damaged records are kept apart from the readable ones, which are still imported below.
        if (!parsed.damaged.isEmpty()) {
            const QString kept = capturedcard::keepDamagedRecords(m_path, parsed.damaged);
            if (!kept.isEmpty())
                platform::ui().notice(setAsideNotice(kept), kNoticeMs);
        }
        QByteArray unused;
        std::vector<Chapter *> changed;
        QString lastMadeUid;
        // These are plain pointers into chapters, so they are kept for one claim only and gathered
        // afresh for the next.
        m_lastMade.clear();
        for (const CapturedCardPlan &plan : parsed.cards) {
            // Unused until importCard returns, so a record whose import is cut short goes back
            // instead of being lost.
            Outcome outcome = Outcome::Unused;
            Chapter *madeIn = nullptr;
            QString madeUid;
            platform::guarded(kPlaceImport, [&] { outcome = importCard(plan, madeIn, madeUid); });
            if (outcome == Outcome::Unused)
                unused += plan.fileBytes;
            if (!madeUid.isEmpty())
                lastMadeUid = madeUid;
            // A chapter that got several cards is listed, and so saved, once.
            if (madeIn && std::find(changed.begin(), changed.end(), madeIn) == changed.end())
                changed.push_back(madeIn);
        }
        // The new cards reach their files before the claim that holds them
        // goes; a chapter that cannot be saved keeps them open in the program.
        for (Chapter *chapter : changed)
            platform::guarded(kPlaceImport, [&] { m_target.saveChapter(*chapter); });
        capturedcard::finishClaim(m_path, unused);
        // Shown once saved, so the save has no window drawing to store again:
        // the claim's last card, as after capturing it by hand. Opening every
        // card of a long claim in turn cost the learner a window each.
        if (!lastMadeUid.isEmpty())
            platform::guarded(kPlaceImport, [&] { m_target.ShowCard(lastMadeUid); });
        // Another round now would claim the records just put back and could ask the learner the
        // same question again.
        if (!unused.isEmpty())
            return; // they wait for the next message or start
    }
}

// Sets `madeIn` and `madeUid` only when it returns Made; on the other paths they stay null and
// empty.
CapturedCardImport::Outcome CapturedCardImport::importCard(const CapturedCardPlan &plan, Chapter *&madeIn,
                                                            QString &madeUid)
{
    Chapter *chapter = findOpenChapter(m_chapters, plan.chapterPath);
    if (!chapter) {
        if (!isRegularFile(plan.chapterPath)) {
            platform::ui().notice(missingChapterNotice(plan.chapterPath), kNoticeMs);
            return Outcome::Dropped;
        }
        if (platform::ui().messageBox(openQuestion(plan.chapterPath), QString(), platform::MsgButtons::YesNo)
            != platform::MsgResult::Yes)
            return Outcome::Dropped;
        // Success is judged by looking the chapter up again, which also yields the pointer needed
        // below.
        m_target.OpenChapter(plan.chapterPath);
        chapter = findOpenChapter(m_chapters, plan.chapterPath);
        if (!chapter) {
            platform::ui().messageBox(kOpenFailed);
            return Outcome::Unused;
        }
    }
    // The card made last in this claim comes first, then the current card, then the chapter's
    // last. With cards 1 to 5, card 2 current and three records, the order becomes 1, 2, new 1,
    // new 2, new 3, 3, 4, 5; in a chapter that is not active the three follow card 5.
    Card *reference = nullptr;
    const auto last = std::find_if(m_lastMade.begin(), m_lastMade.end(),
                                   [chapter](const auto &made) { return made.first == chapter; });
    if (last != m_lastMade.end())
        reference = last->second;
    else if (chapter->GetPath().compare(m_target.CurrentChapterPath(), Qt::CaseInsensitive) == 0)
        reference = m_target.currentCardOf(*chapter);
    // Another chapter's card goes after its last card, and so does one whose
    // current card is not to be found.
    if (!reference && chapter->CardCount() > 0)
        reference = chapter->CardAt(chapter->CardCount() - 1);
    // A chapter without cards offers nothing to insert after, so its record goes back.
    if (!reference)
        return Outcome::Unused;
    std::unique_ptr<Card> card = buildCard(*chapter, plan);
    if (!card)
        return Outcome::Unused;
    // Uid and plain pointer are taken first because a successful insertion takes the card out of
    // `card`.
    const QString uid = card->GetCompUID();
    Card *const inserted = card.get();
    if (!m_target.insertCardAfter(*chapter, card, *reference))
        return Outcome::Unused;
    // `last` is still valid here: a Run called from a message box meanwhile only sets m_again and
    // leaves m_lastMade alone.
    if (last != m_lastMade.end())
        last->second = inserted;
    else
        m_lastMade.emplace_back(chapter, inserted);
    madeIn = chapter;
    madeUid = uid;
    return Outcome::Made;
}

std::unique_ptr<Card> CapturedCardImport::buildCard(Chapter &chapter, const CapturedCardPlan &plan)
{
    std::unique_ptr<Card> card = chapter.NewCard();
    card->SetModified(true);
    // Declared after `card`, so on a failed store the drawing is destroyed before the card it
    // refers to.
    CardDrawing drawing(*card);
    placeIdeas(*card, drawing.Canvas(), plan);
    QString problem;
    const bool stored = drawing.Store(problem);
    // A problem text alone does not reject the card; only `stored` does.
    if (!problem.isEmpty())
        platform::ui().messageBox(problem);
    if (!stored)
        return nullptr;
    return card;
}

void CapturedCardImport::placeIdeas(Card &card, platform::CMetaDraw &canvas, const CapturedCardPlan &plan)
{
    QuietCanvas quiet(canvas);
    // One slot per text, null where no idea was made, so the indices in `associations` stay right.
    // `positions` needs an entry for each text.
    std::vector<Idea *> ideas(plan.rtfs.size(), nullptr);
    for (size_t i = 0; i < plan.rtfs.size(); ++i) {
        ideas[i] = card.AddIdea(canvas, plan.positions[i], &plan.rtfs[i], false);
        if (i == 0 && ideas[i])
            card.SetFirstObject(ideas[i]);
    }
    // With pairs 0-1 and 0-2 and no idea 1, only 0-2 is linked.
    for (const auto &[parent, child] : plan.associations)
        if (ideas[size_t(parent)] && ideas[size_t(child)])
            card.AddAssociation(canvas, ideas[size_t(parent)], ideas[size_t(child)]);
    // Still under `quiet`, so the redraw too runs with the canvas's events off.
    card.RedrawIdeaTexts(canvas, true);
}
