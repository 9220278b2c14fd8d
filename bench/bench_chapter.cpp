// Loading and saving a large chapter against a plain read and write of the
// same bytes, measured in the same run. Also checks that loading grows
// linearly with the chapter, that saving stays linear with thousands of card
// records kept unread, and how much memory a load needs at its peak.
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/UiServices.h"
#include "tests/support/TestModelServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kObjectsPerCard = 20;
constexpr int kDrawingBytes = 40000; // 20,000 code units of encoded drawing

void fillCard(Card &card, std::mt19937 &random)
{
    QList<QString> ideas;
    for (int i = 0; i < kObjectsPerCard; ++i) {
        std::unique_ptr<CardObject> object;
        switch (i % 5) {
        case 0:
        case 1: {
            auto idea = std::make_unique<Idea>();
            idea->SetText(QStringLiteral("{\\rtf1\\ansi Idea %1 & <text>}").arg(i));
            idea->SetTextArea(220, 35);
            object = std::move(idea);
            break;
        }
        case 2: {
            auto assoc = std::make_unique<Assoc>();
            assoc->SetUIDLinkedTo(ideas.isEmpty() ? QString() : ideas.last());
            object = std::move(assoc);
            break;
        }
        case 3: {
            auto link = std::make_unique<Hyperlink>();
            link->SetChapterFileORWebpageName(QStringLiteral("https://example.org/page?a=1&b=2"));
            object = std::move(link);
            break;
        }
        default:
            object = std::make_unique<Enhancer>();
            break;
        }
        object->AssignNewUID(false);
        if (object->Kind() == CardObject::KindIdea)
            ideas << object->GetCompUID();
        card.AddObject(std::move(object));
    }
    QByteArray drawing(kDrawingBytes, Qt::Uninitialized);
    for (char &b : drawing)
        b = char(random() & 0xFF);
    card.SetPictureBytes(drawing);
    card.SetPlainTextFirstIdea(QStringLiteral("Idea 0"));
}

// A chapter of `cards` full cards; after every one of them `keptPerCard`
// cards without an idea, which the loader keeps as unread records.
QString makeChapter(const QString &folder, const QString &name, int cards, int keptPerCard = 0)
{
    std::mt19937 random(7);
    Chapter::SetChapterFolder(folder);
    Chapter chapter;
    for (int i = 0; i < cards; ++i) {
        auto card = chapter.NewCard();
        fillCard(*card, random);
        chapter.InsertCard(card, nullptr, 2);
        for (int k = 0; k < keptPerCard; ++k) {
            auto empty = chapter.NewCard();
            empty->SetTitle(QStringLiteral("Kept %1").arg(k));
            chapter.InsertCard(empty, nullptr, 2);
        }
    }
    chapter.CreateFileWithName(name);
    return chapter.GetPath();
}

// The best of `runs` timings, in milliseconds.
double bestMs(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModelServices services;
    ModelServices::Install(services.All());
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const int runs = 3;

    const QString small = makeChapter(folder, QStringLiteral("Small"), 500);
    const QString large = makeChapter(folder, QStringLiteral("Large"), 2000);
    const double largeMb = double(QFileInfo(large).size()) / 1e6;
    const double smallMb = double(QFileInfo(small).size()) / 1e6;

    QByteArray bytes;
    const double plainRead = bestMs(runs, [&] {
        QFile f(large);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    });
    const double plainWrite = bestMs(runs, [&] { platform::saveAtomically(folder + "Copy.chp", bytes); });
    bytes.clear();

    const auto loadMs = [&](const QString &path) {
        return bestMs(runs, [&] {
            Chapter chapter;
            chapter.SetPath(path);
            chapter.Load();
        });
    };
    const double loadSmall = loadMs(small);
    const double loadLarge = loadMs(large);

    Chapter loaded;
    loaded.SetPath(large);
    loaded.Load();
    const double save = bestMs(runs, [&] { loaded.Save(); });

    // Saving with records kept unread: 2000 cards with 4 and with 8 kept
    // records after each (8000 and 16000), against the same save without.
    const auto savePerMb = [&](const QString &path, int &kept) {
        Chapter chapter;
        chapter.SetPath(path);
        chapter.Load();
        kept = chapter.KeptRecordCount();
        return bestMs(runs, [&] { chapter.Save(); }) / (double(QFileInfo(path).size()) / 1e6);
    };
    int kept8 = 0, kept16 = 0;
    const double perMbNone = save / largeMb; // the chapter above, open already
    const double perMb8000 = savePerMb(makeChapter(folder, QStringLiteral("Kept8000"), 2000, 4), kept8);
    const double perMb16000 = savePerMb(makeChapter(folder, QStringLiteral("Kept16000"), 2000, 8), kept16);

    // Peak memory of one load above what the process held before it.
    long peakKb = 0;
    {
        const long before = statusKb("VmRSS:");
        resetPeak();
        {
            Chapter chapter;
            chapter.SetPath(small == large ? large : folder + "Copy.chp");
            chapter.Load();
            peakKb = statusKb("VmHWM:") - before;
        }
    }
    const double copyMb = double(QFileInfo(folder + "Copy.chp").size()) / 1e6;

    std::printf("chapter of 2000 cards x %d objects, %.1f MB of UTF-16\n", kObjectsPerCard, largeMb);
    std::printf("plain read   %8.1f ms\n", plainRead);
    std::printf("load         %8.1f ms   ratio to plain read  %.2f\n", loadLarge, loadLarge / plainRead);
    std::printf("plain write  %8.1f ms   (atomic, fsync)\n", plainWrite);
    std::printf("save         %8.1f ms   ratio to plain write %.2f\n", save, save / plainWrite);
    std::printf("save, kept   %8.2f ms/MB with %d kept records, %.2f ms/MB with %d, %.2f ms/MB with none\n",
                perMb8000, kept8, perMb16000, kept16, perMbNone);
    std::printf("             ratio per MB, %d kept / none: %.2f; %d / %d kept: %.2f (1.00 is linear)\n", kept8,
                perMb8000 / perMbNone, kept16, kept8, perMb16000 / perMb8000);
    std::printf("linearity    load time per MB, 2000 cards / 500 cards: %.2f (1.00 is linear)\n",
                (loadLarge / largeMb) / (loadSmall / smallMb));
    std::printf("peak memory  %.1f MB for a %.1f MB file: %.2f times the file\n", double(peakKb) / 1024.0, copyMb,
                double(peakKb) * 1024.0 / (copyMb * 1e6));
    ModelServices::Install({});
    return 0;
}
