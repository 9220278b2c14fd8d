// Loading and saving chapters of 500, 2,000 and 4,000 cards against the
// physical limits of the same machine, measured in the same process:
// - a read of the file into a buffer that is already touched (the time to
//   bring the bytes in, without the system handing out fresh pages), and for
//   comparison the same read into fresh pages, both placed where the
//   system's copy runs at its full speed;
// - a plain atomic write of the same bytes.
// The first load of each process is set against the process's first read
// into fresh pages, taken just before or just after it in turn (the
// repeated reads into fresh pages reuse the pages the read before gave
// back, which a first load never meets), the repeated load against the read
// into touched ones, and the load is
// measured once more with the program's own card-tree repair after it. The
// touched read and the loads take turns, so all of them meet the same
// neighbours on a busy machine; closing a loaded chapter is timed apart.
// Every size runs in fresh processes, so that one size does not inherit the
// pages another freed, and the page faults of each step are reported
// (getrusage): they are the machine's part of a time, the rest is the code's.
// The cards are made through the card model: ideas whose texts the idea text
// capture draws, arrows between them and an enhancer. Also checks that
// saving stays linear with thousands of card records kept unread.
#include "BenchWorkload.h"
#include "controller/CardTreeRepair.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/LargePages.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sched.h>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kVariants = 8;

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The processor time this thread has taken so far, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor's own speed at code like the card reader's: a fixed walk of
// a small text held in the first-level cache, branching on every unit. It
// takes the same work every time and touches no new memory, so what moves
// its time is the core it runs on. In a virtual machine a core that shares
// its physical core with another busy hardware thread runs such code up to
// half again as long, while the system's copy of a file (the touched read)
// barely moves: a load, mostly code, is then a larger multiple of the read.
// A process stays on the core it started on, so it shows in whole processes.
double coreProbeMs()
{
    static char16_t text[16384];
    static const bool filled = [] {
        const char16_t pattern[] = u"<UID1>1797516005</UID1><Text>1 leaf: leaf</Text>";
        for (std::size_t i = 0; i < std::size(text); ++i)
            text[i] = pattern[i % (std::size(pattern) - 1)];
        return true;
    }();
    (void)filled;
    QElapsedTimer timer;
    timer.start();
    std::uint64_t sum = 0;
    for (int round = 0; round < 300; ++round) {
        for (const char16_t unit : text) {
            if (unit >= u'0' && unit <= u'9')
                sum = sum * 10 + (unit - u'0');
            else if (unit == u'<')
                sum ^= std::uint64_t(round);
            else
                sum += 1;
        }
    }
    static volatile std::uint64_t sink;
    sink = sum;
    return double(timer.nsecsElapsed()) / 1e6;
}

// One timed step: its wall time in milliseconds and the page faults it took.
struct Step
{
    double ms = 0;
    long faults = 0;
};

Step measure(const std::function<void()> &work)
{
    const long before = pageFaults();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, pageFaults() - before};
}

// Median, least and most of `runs` steps.
struct Spread
{
    Step median;
    double least = 0, most = 0;
};

Spread spreadOf(std::vector<Step> steps)
{
    std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.ms < b.ms; });
    return {steps[steps.size() / 2], steps.front().ms, steps.back().ms};
}

Spread repeat(int runs, const std::function<void()> &work)
{
    std::vector<Step> steps;
    for (int i = 0; i < runs; ++i)
        steps.push_back(measure(work));
    return spreadOf(std::move(steps));
}

// `runs` rounds of every step in turn, so that a baseline and the steps set
// against it see the same machine: on a busy one, a baseline measured before
// them all meets other neighbours than they do.
std::vector<Spread> repeatInTurn(int runs, const std::vector<std::function<Step()>> &work)
{
    std::vector<std::vector<Step>> steps(work.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t w = 0; w < work.size(); ++w)
            steps[w].push_back(work[w]());
    }
    std::vector<Spread> spreads;
    for (std::vector<Step> &s : steps)
        spreads.push_back(spreadOf(std::move(s)));
    return spreads;
}

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Memory for a baseline read that starts half a page into a page of its
// own. The system copies a file's bytes up to three times slower on some
// processors when the place it writes lies a few bytes past the place it
// reads in their pages (16 bytes, where a heap block of this size starts),
// and a baseline is the fastest plain read there is. Its whole 2 MB pages
// are asked for as large pages, as the chapter's own text buffer is
// (TextBufferPool): in 4 KB pages both were slower by where their pages
// landed, each process its own way, and a baseline in other pages than the
// load's measured the machine and not the code.
class ReadBuffer
{
public:
    explicit ReadBuffer(qint64 size) : m_length(std::size_t(size) + 8192)
    {
        void *mapped = ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            std::fprintf(stderr, "no memory for the baseline read\n");
            std::exit(1);
        }
        m_mapped = static_cast<char *>(mapped);
        platform::adviseLargePages(m_mapped, m_length);
    }
    ~ReadBuffer() { ::munmap(m_mapped, m_length); }
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    char *data() const { return m_mapped + 2048; }

private:
    std::size_t m_length;
    char *m_mapped = nullptr;
};

// Reads the whole file into `buffer`, which is already large enough.
void readInto(const QString &path, char *buffer, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    qint64 done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = ::read(fd, buffer + done, std::size_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    if (fd >= 0)
        ::close(fd);
}

// The records of kVariants cards made through the model on a canvas.
std::vector<QString> templateRecords()
{
    ScopedIdeaTextCapture capture;
    std::vector<QString> records;
    for (int v = 0; v < kVariants; ++v) {
        platform::CMetaDraw canvas;
        Card card;
        if (!bench::buildCard(card, canvas, v)) {
            std::fprintf(stderr, "could not build a card on the canvas\n");
            std::exit(1);
        }
        QString record;
        card.WriteXml(record);
        // The body between "<Card>" and "</Card>", as ReadXml takes it.
        const qsizetype open = record.indexOf(u"<Card>") + 6;
        records.push_back(record.mid(open, record.lastIndexOf(u"</Card>") - open));
    }
    return records;
}

// The card reader reads every record the program writes, so the records kept
// unread are made by a card that writes an element of its own and read by a
// card that refuses any record holding it, as a reader refusing a record
// makes the chapter keep it as it stands.
constexpr auto kKeepTag = u"KeptUnread";

class KeptCard final : public Card
{
public:
    void WriteExtraTags(QString &out) const override
    {
        out += u"<KeptUnread>1</KeptUnread>";
    }
};

class RefusingCard final : public Card
{
public:
    bool HandleUnknownTag(const QString &tag, const QString &) override { return tag != kKeepTag; }
};

class KeepingChapter final : public Chapter
{
public:
    std::unique_ptr<Card> NewCard() override { return std::make_unique<RefusingCard>(); }
};

// A chapter of `cards` cards, each a copy of a template with its own UID, in
// a tree three levels deep; after every card `keptPerCard` records that a
// KeepingChapter keeps unread.
QString makeChapter(const std::vector<QString> &records, const QString &folder, const QString &name, int cards,
                    int keptPerCard = 0)
{
    Chapter::setChapterFolder(folder);
    Chapter chapter;
    Card *top = nullptr;
    for (int i = 0; i < cards; ++i) {
        auto card = chapter.NewCard();
        card->ReadXml(records[std::size_t(i % kVariants)]);
        card->AssignNewUID();
        Card *placed = card.get();
        if (i % 10 == 0 || !top)
            chapter.InsertCard(card, nullptr, 2);
        else
            chapter.InsertCard(card, top, 0);
        if (i % 10 == 0)
            top = placed;
        for (int k = 0; k < keptPerCard; ++k) {
            std::unique_ptr<Card> kept = std::make_unique<KeptCard>();
            kept->SetTitle(QStringLiteral("Kept %1").arg(k));
            chapter.InsertCard(kept, nullptr, 2);
        }
    }
    chapter.CreateFileWithName(name);
    return chapter.GetPath();
}

// The program's card-tree repair, as the controller runs it after a load
// (without the notice of a repaired chapter, which these never need).
class ProgramRepair final : public ChapterRepair
{
public:
    bool RepairChapter(Chapter &chapter) override
    {
        CardTreeRepair::Repair(chapter);
        return true;
    }
};

// --- one size, in a process of its own

int runChild(const QString &path, bool readFirst)
{
    const qint64 size = QFileInfo(path).size();
    const int runs = 5;
    std::vector<std::pair<QString, double>> out;
    const auto put = [&](const char *name, double value) { out.emplace_back(QString::fromLatin1(name), value); };
    const auto putSpread = [&](const char *name, const Spread &s) {
        put(name, s.median.ms);
        put(qPrintable(QStringLiteral("%1_least").arg(QLatin1String(name))), s.least);
        put(qPrintable(QStringLiteral("%1_most").arg(QLatin1String(name))), s.most);
        put(qPrintable(QStringLiteral("%1_faults").arg(QLatin1String(name))), double(s.median.faults));
    };

    // The first read of the process into fresh pages, its pages held until
    // the first load is done too. A process's first fresh pages come from
    // what the system has free, and on a virtual machine that hands free
    // memory back to its host, pages that lay free for a few seconds take
    // the host's fault on their first touch: clearing them then costs
    // several times as long, more or less from one process to the next. The
    // reads into fresh pages repeated below get the pages the read before
    // gave back, which the host still holds, so they do not show it; a first
    // load is set against this read. Whichever of the two goes second meets
    // the free memory the first left, so half the processes read first and
    // half load first.
    std::unique_ptr<ReadBuffer> firstRead;
    const auto readFresh = [&] {
        firstRead = std::make_unique<ReadBuffer>(size);
        const Step step = measure([&] { readInto(path, firstRead->data(), size); });
        put("first_read_fresh", step.ms);
        put("first_read_fresh_faults", double(step.faults));
    };
    put("read_first", readFirst ? 1 : 0);
    if (readFirst)
        readFresh();

    // The first load of the process, with its peak memory above what the
    // process held before.
    {
        const long before = statusKb("VmRSS:");
        resetPeak();
        Step first;
        {
            Chapter chapter;
            chapter.SetPath(path);
            first = measure([&] { chapter.Load(); });
            put("peak_kb", double(statusKb("VmHWM:") - before));
        }
        put("first_load", first.ms);
        put("first_load_faults", double(first.faults));
    }
    if (!readFirst)
        readFresh();
    firstRead.reset();

    const ReadBuffer touched(size);
    std::memset(touched.data(), 1, std::size_t(size));
    putSpread("read_fresh", repeat(runs, [&] {
                  const ReadBuffer fresh(size);
                  readInto(path, fresh.data(), size);
              }));

    // The other way to bring the bytes in: a private mapping with every page
    // mapped up front, given back afterwards as a chapter would on closing.
    putSpread("map", repeat(runs, [&] {
                  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
                  void *mapped = fd >= 0 ? ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
                                         : MAP_FAILED;
                  if (fd >= 0)
                      ::close(fd);
                  if (mapped != MAP_FAILED)
                      ::munmap(mapped, std::size_t(size));
              }));

    // The load ends when the chapter is read; closing it (its cards
    // destroyed) is timed on its own, as a learner meets it when closing,
    // not while a chapter opens.
    std::vector<Step> closes;
    const auto loadOnce = [&] {
        auto chapter = std::make_unique<Chapter>();
        chapter->SetPath(path);
        const Step load = measure([&] { chapter->Load(); });
        closes.push_back(measure([&] { chapter.reset(); }));
        return load;
    };
    ProgramRepair repair;
    ModelServices repaired = ModelServices::Installed();
    repaired.repair = &repair;
    const std::vector<Spread> inTurn = repeatInTurn(
        runs, {[&] { return measure([&] { readInto(path, touched.data(), size); }); }, loadOnce,
               [&] {
                   const ModelServices before = ModelServices::Install(repaired);
                   const Step load = loadOnce();
                   ModelServices::Install(before);
                   return load;
               },
               [] { return Step{coreProbeMs(), 0}; }});
    putSpread("read_touched", inTurn[0]);
    putSpread("load", inTurn[1]);
    putSpread("load_repaired", inTurn[2]);
    putSpread("core_probe", inTurn[3]);
    put("cpu", double(sched_getcpu()));
    putSpread("close", spreadOf(closes));

    const QByteArray bytes(touched.data(), qsizetype(size));
    const QString copy = path + QStringLiteral(".copy");
    putSpread("write", repeat(runs, [&] { platform::saveAtomically(copy, bytes); }));
    QFile::remove(copy);

    Chapter chapter;
    chapter.SetPath(path);
    chapter.Load();
    putSpread("save", repeat(runs, [&] { chapter.Save(); }));
    // Every card opened and its drawing changed: each is encoded again.
    putSpread("save_all_changed", repeat(runs, [&] {
                  for (Card *card : chapter.Cards())
                      card->setPictureBytes(card->PictureBytes().ToByteArray());
                  chapter.Save();
              }));

    for (const auto &[name, value] : out)
        std::printf("%s %.3f\n", qPrintable(name), value);
    return 0;
}

QMap<QString, double> runInFreshProcess(const QString &path, bool readFirst)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--one-size"), path,
                 readFirst ? QStringLiteral("read-first") : QStringLiteral("load-first")});
    child.waitForFinished(-1);
    QMap<QString, double> figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return figures;
}

// Median, least and most of a figure over several processes.
struct Across
{
    double median = 0, least = 0, most = 0;
};

Across across(const std::vector<QMap<QString, double>> &runs, const QString &name)
{
    std::vector<double> values;
    for (const auto &run : runs)
        values.push_back(run.value(name));
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TestModelServices services;
    ModelServices::Install(services.All());
    if (argc == 4 && std::strcmp(argv[1], "--one-size") == 0) {
        const int rc = runChild(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "read-first") == 0);
        ModelServices::Install({});
        return rc;
    }

    services.settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
    services.settings.TextNewIdeaTextSize = 12;
    const std::vector<QString> records = templateRecords();
    // For a profiler: "--write CARDS FOLDER" leaves a chapter there (its
    // path printed), "--loads PATH TIMES" loads it again and again or
    // "--saves PATH TIMES" saves it; the loads' times are printed.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        std::printf("%s\n", qPrintable(makeChapter(records, QString::fromLocal8Bit(argv[3]) + u'/',
                                                   QStringLiteral("Cards%1").arg(argv[2]), std::atoi(argv[2]))));
        return 0;
    }
    if (argc == 4 && (std::strcmp(argv[1], "--loads") == 0 || std::strcmp(argv[1], "--saves") == 0)) {
        // Each load into a new chapter, the one before closed first, as the
        // timed loads do: a chapter loaded again while its cards still hold
        // the text they were read from cannot have that buffer back.
        // The least and the median time of a load, on the wall and of the
        // processor, print at the end: on a busy machine the least processor
        // time moves least with the neighbours.
        auto chapter = std::make_unique<Chapter>();
        std::vector<double> wall, processor;
        for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) {
            if (argv[1][2] == 'l' || i == 0) {
                chapter.reset();
                chapter = std::make_unique<Chapter>();
                chapter->SetPath(QString::fromLocal8Bit(argv[2]));
                const double before = threadCpuMs();
                wall.push_back(measure([&] { chapter->Load(); }).ms);
                processor.push_back(threadCpuMs() - before);
            } else {
                chapter->Save();
            }
        }
        for (auto [name, times] : {std::pair{"wall", &wall}, {"processor", &processor}}) {
            if (times->empty())
                continue;
            std::sort(times->begin(), times->end());
            std::printf("load, %-9s least %8.2f ms, median %8.2f ms\n", name, times->front(),
                        (*times)[times->size() / 2]);
        }
        return 0;
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const int processes = 6;

    std::printf("Each size in %d fresh processes; figures are the median over processes of the median of 5 runs,\n"
                "[least..most] over processes. Page faults per run in braces: the machine's part.\n\n",
                processes);
    struct Row
    {
        int cards;
        double mb;
        std::vector<QMap<QString, double>> runs;
    };
    std::vector<Row> rows;
    for (int cards : {500, 2000, 4000}) {
        const QString path = makeChapter(records, folder, QStringLiteral("Cards%1").arg(cards), cards);
        Row row{cards, double(QFileInfo(path).size()) / 1e6, {}};
        for (int p = 0; p < processes; ++p)
            row.runs.push_back(runInFreshProcess(path, p % 2 == 0));
        QFile::remove(path);
        rows.push_back(std::move(row));
    }

    const auto show = [](const Row &row, const char *label, const char *name) {
        const Across a = across(row.runs, QString::fromLatin1(name));
        const Across f = across(row.runs, QStringLiteral("%1_faults").arg(QLatin1String(name)));
        std::printf("  %-26s %8.1f ms [%7.1f..%7.1f] {%6.0f faults}\n", label, a.median, a.least, a.most,
                    f.median);
        return a;
    };
    for (const Row &row : rows) {
        std::printf("%d cards, %.1f MB of UTF-16\n", row.cards, row.mb);
        const Across touched = show(row, "read into touched buffer", "read_touched");
        const Across fresh = show(row, "read into fresh buffer", "read_fresh");
        show(row, "mapping, all pages mapped", "map");
        const Across load = show(row, "load", "load");
        const Across repaired = show(row, "load, card tree repaired", "load_repaired");
        show(row, "close of a loaded chapter", "close");
        show(row, "core probe (fixed code)", "core_probe");
        const Across firstFresh = show(row, "first read into fresh pages", "first_read_fresh");
        const Across first = show(row, "first load of the process", "first_load");
        std::vector<double> firstRatios;
        for (const auto &run : row.runs)
            firstRatios.push_back(run.value(QStringLiteral("first_load"))
                                  / run.value(QStringLiteral("first_read_fresh")));
        std::sort(firstRatios.begin(), firstRatios.end());
        const Across write = show(row, "plain atomic write", "write");
        const Across save = show(row, "save, no card opened", "save");
        show(row, "save, every card changed", "save_all_changed");
        std::printf("  first load / first fresh read of the same process %.2f [%.2f..%.2f]\n",
                    firstRatios[firstRatios.size() / 2], firstRatios.front(), firstRatios.back());
        std::printf("  first load / fresh read %.2f, first fresh read / fresh read %.2f, repaired load / touched read "
                    "%.2f\n",
                    first.median / fresh.median, firstFresh.median / fresh.median, repaired.median / touched.median);
        const Across peak = across(row.runs, QStringLiteral("peak_kb"));
        std::printf("  load / touched read %.2f, save / plain write %.2f, peak memory of a load %.1f MB: "
                    "%.2f times the file\n",
                    load.median / touched.median, save.median / write.median, peak.median / 1024.0,
                    peak.median * 1024.0 / (row.mb * 1e6));
        // Each process's own ratio beside the core it ran on and that core's
        // speed at code: a bimodal ratio with the probe's time is the
        // machine's, not the load's.
        for (const auto &run : row.runs) {
            std::printf("    process on cpu %.0f: load / touched read %.2f (load %.1f ms, touched read %.1f ms), "
                        "core probe %.2f ms;\n      first load / first fresh read %.2f (%.1f ms, %.1f ms, %s first)\n",
                        run.value(QStringLiteral("cpu")),
                        run.value(QStringLiteral("load")) / run.value(QStringLiteral("read_touched")),
                        run.value(QStringLiteral("load")), run.value(QStringLiteral("read_touched")),
                        run.value(QStringLiteral("core_probe")),
                        run.value(QStringLiteral("first_load")) / run.value(QStringLiteral("first_read_fresh")),
                        run.value(QStringLiteral("first_load")), run.value(QStringLiteral("first_read_fresh")),
                        run.value(QStringLiteral("read_first")) != 0 ? "read" : "load");
        }
        std::printf("  baselines: touched read = the whole file read into a buffer whose pages are already in use,\n"
                    "  starting half a page into its first page; fresh read = the same into newly mapped pages\n"
                    "  (the ones the read before gave back); first fresh read = the process's first read into\n"
                    "  newly mapped pages, as the system hands them to a new process, just before its first load;\n"
                    "  plain write = the same bytes saved atomically as one file\n\n");
    }
    const auto perMb = [](const Row &row, const char *name) {
        return across(row.runs, QString::fromLatin1(name)).median / row.mb;
    };
    std::printf("linearity (time per MB against 2000 cards; 1.00 is linear)\n");
    std::printf("  baseline: the same step's time per MB at 2000 cards\n");
    for (const Row &row : rows) {
        std::printf("  %4d cards: load %.2f, save %.2f, touched read %.2f\n", row.cards,
                    perMb(row, "load") / perMb(rows[1], "load"), perMb(row, "save") / perMb(rows[1], "save"),
                    perMb(row, "read_touched") / perMb(rows[1], "read_touched"));
    }

    // Saving with records kept unread: 2000 cards with 4 and with 8 kept
    // records after each (8000 and 16000), against the same save without.
    const auto savePerMb = [&](const QString &path, int &kept) {
        KeepingChapter chapter;
        chapter.SetPath(path);
        chapter.Load();
        kept = chapter.keptRecordCount();
        const double ms = repeat(3, [&] { chapter.Save(); }).median.ms;
        return ms / (double(QFileInfo(path).size()) / 1e6);
    };
    int none = 0, kept8 = 0, kept16 = 0;
    const double perMbNone = savePerMb(makeChapter(records, folder, QStringLiteral("Kept0"), 2000, 0), none);
    const double perMb8000 = savePerMb(makeChapter(records, folder, QStringLiteral("Kept8000"), 2000, 4), kept8);
    const double perMb16000 = savePerMb(makeChapter(records, folder, QStringLiteral("Kept16000"), 2000, 8), kept16);
    std::printf("\nsave, kept   %8.2f ms/MB with %d kept records, %.2f ms/MB with %d, %.2f ms/MB with none\n",
                perMb8000, kept8, perMb16000, kept16, perMbNone);
    std::printf("             ratio per MB, %d kept / none: %.2f; %d / %d kept: %.2f (1.00 is linear)\n", kept8,
                perMb8000 / perMbNone, kept16, kept8, perMb16000 / perMb8000);
    std::printf("  baseline: the save per MB of the same chapter with no record kept, and with half as many\n");
    ModelServices::Install({});
    return 0;
}
