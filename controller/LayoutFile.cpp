#include "controller/LayoutFile.h"

#include "controller/CardWindows.h"
#include "controller/ProgramFolderFiles.h"
#include "controller/ProgramController.h"
#include "controller/BuiltInLayout.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ChapterLock.h"
#include "model/RegularFile.h"
#include "model/SBuffer.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockLayoutStream.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Guard.h"
#include "platform/treelist/CTList.h"
#include "controller/KnowledgeTreePane.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <optional>

namespace {

constexpr int kPlaceRead = 586;
constexpr int kPlaceWrite = 589;
constexpr int kPlaceApply = 587;

const QString kTutorialLayout = QStringLiteral("Tutorial_Layout.qlx");

// The file's name without folder and extension; a layout written on Windows
// separates its folders with backslashes.
QString fileTitle(const QString &path)
{
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Chapters of a layout that could not be opened, one line each, so many at
// most: a layout naming hundreds of vanished chapters still gives a box that
// fits on the screen.
constexpr int kMaxListedChapters = 20;

// The transit file is written only where it can be: never into a folder,
// a pipe or a device of that name, nor over a file the learner made
// read-only.
bool canWriteTransit(const QString &path, QString *why)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile())
        *why = QStringLiteral("It is not a regular file.");
    else if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        *why = QStringLiteral("It is read-only."); // also for a user whom nothing stops
    return why->isEmpty();
}

// True when the file at `path` holds `bytes` already: a layout opened
// again (each start opens the latest one) has nothing to write there, and
// the write would wait for the disk before the window shows.
bool holdsAlready(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

QString notOpenedDetail(const QStringList &lines)
{
    QStringList shown = lines.mid(0, kMaxListedChapters);
    if (lines.size() > kMaxListedChapters)
        shown << QStringLiteral("... and %1 more.").arg(lines.size() - kMaxListedChapters);
    return shown.join(u'\n');
}

// The layout's window arrangement, or nothing with `why` set.
std::optional<platform::DockLayout> readArrangement(const QByteArray &docking, platform::DockLayoutReader &reader,
                                                    QString *why)
{
    std::optional<platform::DockLayout> layout = reader.read(docking);
    if (!layout)
        *why = docking.isEmpty() ? QStringLiteral("The file holds no window arrangement; it is no layout file.")
                                 : QStringLiteral("The layout's window arrangement cannot be read: %1")
                                       .arg(reader.errorString());
    return layout;
}

} // namespace

LayoutFile::LayoutFile(ProgramController &controller, const QString &path) : m_controller(controller), m_path(path)
{
    if (m_path.isEmpty()) {
        const CompUID uid = controller.NewUID();
        m_path = controller.folders().ProgramFolder() + QStringLiteral("Layout%1%2")
                                                  .arg(std::int32_t(uid.uid1))
                                                  .arg(std::int32_t(uid.uid2));
    }
}

LayoutFile::~LayoutFile() = default;

bool LayoutFile::isTutorial() const { return m_path.contains(kTutorialLayout); }

QString LayoutFile::chapterPathFor(const QString &path) const
{
    return isTutorial() ? m_controller.folders().ProgramFolder() + fileTitle(path) + QStringLiteral(".chp") : path;
}

std::unique_ptr<Chapter> LayoutFile::loadChapter(const QString &path, QStringList &notOpened) const
{
    auto chapter = std::make_unique<Chapter>();
    chapter->SetPath(path);
    if (chapter->Load())
        return chapter;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        notOpened << QStringLiteral("%1 (not found)").arg(path);
    else
        notOpened << QStringLiteral("%1 (%2)").arg(path, chapter->LastError());
    return nullptr;
}

QString LayoutFile::transitFile() const { return m_controller.folders().ProgramFolder() + QStringLiteral("DSLLatest.dsl"); }

bool LayoutFile::Fail(const QString &error)
{
    m_error = error;
    return false;
}

bool LayoutFile::Read()
{
    bool ok = false;
    platform::guarded(kPlaceRead, [&] {
        m_error.clear();
        const QFileInfo info(m_path);
        if (!checkRegularFile(m_path, &m_error))
            return;
        if (!info.exists()) {
            Fail(QStringLiteral("'%1' does not exist.").arg(m_path));
            return;
        }
        if (info.size() > kMaxFileBytes) {
            Fail(QStringLiteral("'%1' is too large for a layout file.").arg(m_path));
            return;
        }
        SBuffer bytes;
        if (!bytes.LoadFile(m_path, &m_error))
            return;
        ok = fromText(bytes.ToText(), &m_error);
    });
    return ok;
}

bool LayoutFile::Check()
{
    bool ok = false;
    platform::guarded(kPlaceApply, [&] {
        platform::DockLayoutReader reader;
        QString why;
        if (!readArrangement(docking, reader, &why))
            return (void)Fail(why);
        // However the tutorial is opened, its chapter is the learner's copy,
        // made from the bundled one (and scheduled from now) the first time.
        if (isTutorial())
            copyTutorialIfMissing(m_controller.folders().ProgramFolder());
        m_checked.clear();
        // A chapter open now, however the layout spells it, is read again
        // once the workspace has closed (its lock refuses a second reader).
        const QSet<QString> open = m_controller.chapters().openCanonicalPaths();
        QStringList notOpened;
        bool usable = chapterPaths.isEmpty();
        for (const QString &named : chapterPaths) {
            const QString path = chapterPathFor(named);
            if (m_checked.count(path) || open.contains(ChapterLock::canonicalOf(path))) {
                usable = true;
                continue;
            }
            if (auto chapter = loadChapter(path, notOpened)) {
                m_checked.emplace(path, std::move(chapter));
                usable = true;
            }
        }
        // A layout without one chapter that opens would only empty the
        // workspace.
        if (!usable) {
            m_checked.clear();
            return (void)Fail((chapterPaths.size() == 1
                                   ? QStringLiteral("The chapter of the layout cannot be opened:\n")
                                   : QStringLiteral("None of the %1 chapters of the layout can be opened:\n")
                                         .arg(chapterPaths.size()))
                              + notOpenedDetail(notOpened));
        }
        ok = true;
    });
    return ok;
}

bool LayoutFile::Write()
{
    bool ok = false;
    platform::guarded(kPlaceWrite, [&] {
        const QString text = ToText();
        const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QString error;
        ok = platform::saveAtomically(m_path, bytes, &error);
        if (!ok)
            m_controller.Notifier().ShowMessageBoxes(QStringLiteral("FailedSaveLayout"), error);
    });
    return ok;
}

void LayoutFile::Capture(platform::DockFrame &dock, CardWindows &windows, const platform::CTList *tree)
{
    docking = dock.saveLayout();
    // The transit file holds the stream of the last capture, where it can.
    QString why;
    if (canWriteTransit(transitFile(), &why))
        platform::saveAtomically(transitFile(), docking);
    expandedItems.clear();
    if (tree) {
        int expanded = 0;
        for (int row = 0; row < tree->rowCount() && expanded < kMaxExpandedItems; ++row)
            if (tree->isExpanded(row)) {
                XmlWriteText(QStringLiteral("E"), tree->rowData(row), expandedItems);
                ++expanded;
            }
    }
    rect = windows.mainWindowRect();
    chapterPaths.clear();
    for (const auto &chapter : m_controller.chapters().Chapters())
        chapterPaths << chapter->GetPath();
    openCards = windows.openCardUids();
}

bool LayoutFile::Apply(platform::DockFrame &dock, CardWindows &windows)
{
    bool ok = false;
    platform::guarded(kPlaceApply, [&] {
        // Everything that can fail comes before anything closes.
        platform::DockLayoutReader reader;
        QString why;
        std::optional<platform::DockLayout> layout = readArrangement(docking, reader, &why);
        if (!layout)
            return (void)Fail(why);
        // A transit file that cannot take the stream costs the layout its
        // window arrangement, not its chapters and cards: the built-in
        // arrangement stands in, and the learner hears which file it was.
        why.clear();
        if (!canWriteTransit(transitFile(), &why) ||
            (!holdsAlready(transitFile(), docking) && !platform::saveAtomically(transitFile(), docking, &why))) {
            const auto builtIn = builtInLayoutBytes();
            std::optional<platform::DockLayout> standard = builtIn ? reader.read(*builtIn) : std::nullopt;
            if (!standard)
                return (void)Fail(why);
            layout = std::move(standard);
            m_controller.Notifier().showMessageWithDetail(
                QStringLiteral("The window arrangement of the layout could not be written to \"%1\", so the standard "
                               "arrangement is used.")
                    .arg(QFileInfo(transitFile()).fileName()),
                QStringLiteral("File: %1\n%2").arg(transitFile(), why));
        }

        // The card windows go first, so that their hosts leave the main
        // window's list before the layout's come in at its front.
        windows.CloseAllCardWindows();
        dock.applyLayout(*layout);

        QHash<const Chapter *, bool> inLayout;
        QStringList notOpened;
        if (isTutorial())
            copyTutorialIfMissing(m_controller.folders().ProgramFolder());
        for (const QString &named : chapterPaths) {
            const QString path = chapterPathFor(named);
            if (Chapter *open = m_controller.chapters().FindChapterByPath(path)) {
                inLayout.insert(open, true);
                continue;
            }
            // What Check read comes in as it was read; the rest is read now.
            std::unique_ptr<Chapter> chapter;
            if (auto checked = m_checked.find(path); checked != m_checked.end()) {
                chapter = std::move(checked->second);
                m_checked.erase(checked);
            } else {
                chapter = loadChapter(path, notOpened);
            }
            if (chapter)
                inLayout.insert(m_controller.chapters().AddChapter(std::move(chapter)), true);
        }
        std::vector<Chapter *> leaving;
        for (const auto &chapter : m_controller.chapters().Chapters())
            if (!inLayout.contains(chapter.get()))
                leaving.push_back(chapter.get());
        for (Chapter *chapter : leaving) {
            if (chapter->SaveWithRetry())
                m_controller.chapters().takeChapter(chapter);
            else
                m_controller.Notifier().ShowMessageBoxes(
                    QStringLiteral("UnableToDeleteChapterFromOldLayoutAsHaveNotSaved"));
        }

        if (!notOpened.isEmpty())
            m_controller.Notifier().showMessageWithDetail(
                notOpened.size() == 1
                    ? QStringLiteral("A chapter of the layout could not be opened; the rest of the layout is open.")
                    : QStringLiteral("%1 chapters of the layout could not be opened; the rest of the layout is open.")
                          .arg(notOpened.size()),
                notOpenedDetail(notOpened));

        KnowledgeTreePane *tree = windows.KnowledgeTree(true);
        if (tree)
            tree->Fill();

        // Key i belongs to document window i + 1 as the stream made them.
        // The windows are taken first: restoring one may close its empty
        // document, which renumbers the rest. In key order, each after the
        // ones before it, so the list ends in the layout's order.
        std::vector<QPointer<platform::DockDocument>> documents;
        for (int i = 0; i < openCards.size(); ++i)
            documents.emplace_back(dock.documentAt(i + 1));
        for (int i = 0; i < openCards.size(); ++i) {
            platform::DockDocument *document = documents[std::size_t(i)];
            if (!document)
                continue;
            Card *card = nullptr;
            Chapter *chapter = nullptr;
            if (!m_controller.chapters().FindElementByCompUid(openCards[i], &card, &chapter, false) || !card) {
                document->close();
                continue;
            }
            document->setCaption(card->DisplayTitle());
            document->setKey(openCards[i]);
            if (windows.RestoreCardWindow(*document, openCards[i]) && tree)
                tree->SetRowPicture(card->scratch().cardNumber, KnowledgeTreePane::kSecondStatePicture);
        }

        if (tree) {
            QHash<QString, int> rowOf;
            platform::CTList &list = tree->List();
            for (int row = 0; row < list.rowCount(); ++row)
                rowOf.insert(list.rowData(row), row);
            for (const QString &key : expandedKeys())
                if (const int row = rowOf.value(key, -1); row >= 0)
                    list.setExpanded(row, true);
        }
        dock.recalcLayout();
        ok = true;
    });
    return ok;
}
