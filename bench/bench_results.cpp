// The search box and Results and Operations over 10,000 ideas in two open
// chapters, each beside a baseline measured in the same run:
// - the search, first time (its plain-text cache empty) and again (texts
//   unchanged), against a plain strip-and-search of the same texts: one pass
//   over each idea's RTF that drops control words, groups and braces, then
//   each word looked for in the lower-cased rest. The program's own
//   RtfToPlainText pass over the texts is printed too, as the part of a first
//   search that the cache saves later;
// - FillResults of 5,000 objects (ideas and the associations pointing at
//   them), rows built, listed and read back, in the shown window, against a
//   shown QTreeWidget of the same size given the same rows' cells (made
//   before the timing) and painted once, as the window is.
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

#include "tools/ResultRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>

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
        Chapter *held = pc.chapters().AddChapter(std::move(chapter));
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
                    assoc->setUIDLinkedTo(made->GetCompUID());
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

// The baseline's search of one text: one pass over the RTF that keeps the
// text outside control words, braces and groups opened by a control word
// (the font and colour tables), lower-cased into `buffer`, then each word
// looked for in it. True when every word is there.
bool stripAndSearch(const QString &rtf, const QStringList &words, QString &buffer)
{
    const qsizetype n = rtf.size();
    if (buffer.size() < n)
        buffer.resize(n);
    const char16_t *in = reinterpret_cast<const char16_t *>(rtf.constData());
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    qsizetype kept = 0;
    int depth = 0;
    int skippedDepth = 0; // the depth of the group being dropped, 0 for none
    const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == u'{') {
            ++depth;
            if (!skippedDepth && depth > 1 && i + 1 < n && in[i + 1] == u'\\')
                skippedDepth = depth;
        } else if (c == u'}') {
            if (depth == skippedDepth)
                skippedDepth = 0;
            --depth;
        } else if (c == u'\\') {
            if (i + 1 < n && letter(in[i + 1])) {
                ++i;
                while (i + 1 < n && letter(in[i + 1]))
                    ++i;
                if (i + 1 < n && in[i + 1] == u'-')
                    ++i;
                while (i + 1 < n && in[i + 1] >= u'0' && in[i + 1] <= u'9')
                    ++i;
                if (i + 1 < n && in[i + 1] == u' ')
                    ++i;
            } else if (i + 1 < n) {
                ++i;
                if (!skippedDepth)
                    out[kept++] = in[i];
            }
        } else if (!skippedDepth && c != u'\r' && c != u'\n') {
            out[kept++] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
    }
    const QStringView text(buffer.constData(), kept);
    for (const QString &word : words)
        if (!text.contains(word))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramController pc(dir.path() + QStringLiteral("/"));
    pc.installModelServices();
    const QList<CardObject *> listed = fill(pc);

    QList<const Idea *> ideas;
    for (const auto &chapter : pc.chapters().Chapters())
        for (Card *card : chapter->Cards())
            for (CardObject *object : card->Objects())
                if (object->Kind() == CardObject::KindIdea)
                    ideas << static_cast<const Idea *>(object);
    std::printf("%lld ideas in %d chapters; %lld objects to list\n", static_cast<long long>(ideas.size()), kChapters,
                static_cast<long long>(listed.size()));

    volatile qsizetype sink = 0;
    const QStringList plainWords{QStringLiteral("glucose"), QStringLiteral("leaf")};
    QString buffer;
    const double baseline = medianMs([&] {
        for (const Idea *idea : ideas)
            sink = sink + stripAndSearch(idea->GetText(), plainWords, buffer);
    });
    const char *const base = "plain strip-and-search of every idea";
    std::printf("baseline: %s (one pass drops RTF words and groups, then each word is looked for): %.2f ms\n", base,
                baseline);

    const CWordList words(QStringLiteral("glucose leaf"));
    double cold = 0;
    {
        ideasearch::PlainTextCache cache;
        cold = medianMs([&] { sink = sink + ideasearch::findIdeas(pc.chapters().Chapters(), words, true, cache).size(); }, 1);
    }
    printRatio("search, first time (cache empty) / strip-and-search", cold, baseline);
    ideasearch::PlainTextCache cache;
    ideasearch::findIdeas(pc.chapters().Chapters(), words, true, cache);
    const double warm =
        medianMs([&] { sink = sink + ideasearch::findIdeas(pc.chapters().Chapters(), words, true, cache).size(); }, 9);
    printRatio("search again, texts unchanged / strip-and-search", warm, baseline);
    const double ownPass = medianMs([&] {
        for (const Idea *idea : ideas)
            sink = sink + RtfToPlainText(idea->GetText()).size();
    });
    printRatio("  part: RtfToPlainText of every idea / strip-and-search", ownPass, baseline);
    const double matching = medianMs([&] {
        for (const Idea *idea : ideas)
            sink = sink + words.Matches(cache.plainTextOf(*idea), true);
    });
    printRatio("  part: matching the cached plain texts / strip-and-search", matching, baseline);

    // The window and the plain tree, both shown at the same size and each
    // painted once after its fill.
    DlgResultsAndOperations results(pc.jobs());
    results.resize(980, 430);
    results.show();
    const QList<QStringList> rows = results::buildRows(listed, pc.chapters(), false);
    QTreeWidget tree;
    tree.setColumnCount(results::kColumnCount);
    QStringList headers{QString()};
    headers += results::Headers();
    tree.setHeaderLabels(headers);
    for (int c = 1; c < results::kColumnCount; ++c)
        tree.setColumnHidden(c, results::isHiddenColumn(c));
    tree.resize(results.List().size());
    tree.show();
    QApplication::processEvents();
    const double treeMs = medianMs([&] {
        tree.clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(rows.size());
        for (const QStringList &cells : rows) {
            auto *item = new QTreeWidgetItem;
            for (int c = 0; c < cells.size(); ++c)
                item->setText(c + 1, cells[c]);
            items << item;
        }
        tree.addTopLevelItems(items);
        QApplication::processEvents();
        sink = sink + tree.topLevelItemCount();
    });
    std::printf("baseline: a shown QTreeWidget given the same %lld rows' cells and painted: %.2f ms\n",
                static_cast<long long>(rows.size()), treeMs);
    const double fillMs = medianMs([&] {
        results.FillResults(listed, DlgResultsAndOperations::kReplace);
        QApplication::processEvents();
        sink = sink + results.List().rowCount();
    });
    printRatio("FillResults of 5,000 objects, shown / QTreeWidget", fillMs, treeMs);
    const double buildMs = medianMs([&] { sink = sink + results::buildRows(listed, pc.chapters(), false).size(); });
    printRatio("  part: building the rows' cells / QTreeWidget", buildMs, treeMs);
    std::printf("rows listed: %d\n", results.List().rowCount());
    pc.chapters().CloseAllChapters();
    return 0;
}
