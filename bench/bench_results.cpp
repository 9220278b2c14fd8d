// The search box and Results and Operations over 10,000 ideas in two open
// chapters. The baseline is one RtfToPlainText pass over the same idea
// texts, the work a search without its plain-text cache repeats every time:
// a cold search costs about that, a warm one (texts unchanged) must cost a
// small part of it. FillResults lists 5,000 objects (ideas and the
// associations pointing at them) with its read-back of every row, against
// the same baseline for those objects' texts.
#include "BenchRatio.h"
#include "controller/ProgramController.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "model/RtfToPlainText.h"
#include "model/WordSearch.h"
#include "platform/treelist/CTList.h"
#include "tools/DlgResultsAndOperations.h"
#include "tools/IdeaSearch.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int kChapters = 2;
constexpr int kCardsPerChapter = 50;
constexpr int kIdeasPerCard = 100; // 10,000 ideas, every second one the target of an association

QString ideaRtf(int n)
{
    static const char *const kWords[] = {"photosynthesis", "chlorophyll", "light", "glucose", "carbon",
                                         "oxygen", "stomata", "water", "energy", "leaf", "root", "stem"};
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                          "\\viewkind4\\uc1\\pard\\f0\\fs20 %1 \\b %2\\b0  turns into %3 in the %4 number %5\\par\r\n}")
        .arg(QLatin1String(kWords[n % 12]), QLatin1String(kWords[(n / 12) % 12]), QLatin1String(kWords[(n / 7) % 12]),
             QLatin1String(kWords[(n / 3) % 12]))
        .arg(n);
}

QList<CardObject *> fill(ProgramController &pc)
{
    QList<CardObject *> listed;
    int n = 0;
    for (int h = 0; h < kChapters; ++h) {
        auto chapter = std::make_unique<Chapter>();
        chapter->SetPath(QStringLiteral("/bench/chapter%1.chp").arg(h));
        Chapter *held = pc.AddChapter(std::move(chapter));
        for (int c = 0; c < kCardsPerChapter; ++c) {
            auto card = held->NewCard();
            card->SetTitle(QStringLiteral("Card %1").arg(c));
            for (int i = 0; i < kIdeasPerCard; ++i) {
                auto idea = std::make_unique<Idea>();
                idea->AssignNewUID(false);
                idea->SetText(ideaRtf(n++));
                auto *made = static_cast<Idea *>(card->AddObject(std::move(idea)));
                if (i % 2 == 1) {
                    auto assoc = std::make_unique<Assoc>();
                    assoc->AssignNewUID(false);
                    assoc->SetUIDLinkedTo(made->GetCompUID());
                    listed << card->AddObject(std::move(assoc));
                } else if (listed.size() < 5000) {
                    listed << made;
                }
            }
            held->InsertCard(card, nullptr, 2);
        }
    }
    return listed.mid(0, 5000);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramController pc(dir.path() + QStringLiteral("/"));
    pc.InstallModelServices();
    const QList<CardObject *> listed = fill(pc);

    QList<const Idea *> ideas;
    for (const auto &chapter : pc.Chapters())
        for (Card *card : chapter->Cards())
            for (CardObject *object : card->Objects())
                if (object->Kind() == CardObject::KindIdea)
                    ideas << static_cast<const Idea *>(object);
    std::printf("%lld ideas in %d chapters; %lld objects to list\n", static_cast<long long>(ideas.size()), kChapters,
                static_cast<long long>(listed.size()));

    volatile qsizetype sink = 0;
    const double baseline = medianMs([&] {
        for (const Idea *idea : ideas)
            sink = sink + RtfToPlainText(idea->GetText()).size();
    });
    printRatio("baseline: RtfToPlainText of every idea", baseline, baseline);

    const CWordList words(QStringLiteral("glucose leaf"));
    double cold = 0;
    {
        ideasearch::PlainTextCache cache;
        cold = medianMs([&] { sink = sink + ideasearch::FindIdeas(pc.Chapters(), words, true, cache).size(); }, 1);
    }
    printRatio("search, first time (cache empty)", cold, baseline);
    ideasearch::PlainTextCache cache;
    ideasearch::FindIdeas(pc.Chapters(), words, true, cache);
    const double warm =
        medianMs([&] { sink = sink + ideasearch::FindIdeas(pc.Chapters(), words, true, cache).size(); }, 9);
    printRatio("search again, texts unchanged", warm, baseline);

    const double listedBaseline = medianMs([&] {
        for (CardObject *object : listed)
            if (object->Kind() == CardObject::KindIdea)
                sink = sink + RtfToPlainText(static_cast<Idea *>(object)->GetText()).size();
    });
    printRatio("baseline: RtfToPlainText of the listed ideas", listedBaseline, listedBaseline);
    DlgResultsAndOperations results(pc);
    results.resize(980, 430);
    const double fillMs = medianMs([&] {
        results.FillResults(listed, DlgResultsAndOperations::kReplace);
        sink = sink + results.List().rowCount();
    });
    printRatio("FillResults of 5,000 objects with read-back", fillMs, listedBaseline);
    std::printf("rows listed: %d\n", results.List().rowCount());
    pc.CloseAllChapters();
    return 0;
}
