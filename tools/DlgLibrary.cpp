/*
 * Keeps a list of saved layouts in step with a row file on disk and turns a double click on a row
 * into a request to open that layout. The constructor sets up the columns and then loads the rows;
 * an accepted edit, a confirmed deletion and an import each write the whole list back, and the
 * destructor writes it once more. An import works from a claimed entries file, which is removed
 * only after its rows are saved. Loading a layout and letting the window go are not done here but
 * sent to the request queue.
 */
#include "tools/DlgLibrary.h"

#include "controller/MessageNotifier.h"
#include "controller/ProgramFolders.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"
#include "model/SystemUtils.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/VirtualKeys.h"
#include "tools/LayoutLibraryEntries.h"
#include "tools/TreeListRowFile.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Place numbers handed to platform::guarded. kPlaceEvent is shared by the destructor, the import
// and several event handlers, so the number alone does not tell them apart.
constexpr int kPlaceSetupList = 220;
constexpr int kPlaceAddRow = 397;
constexpr int kPlaceEvent = 221;
constexpr int kOpeningMs = 2000;

} // namespace

const QString DlgLibrary::kCaption = QStringLiteral("Layout Library");
const QString DlgLibrary::kDockName = QStringLiteral("LayoutLibrary");
const QString DlgLibrary::kDeleteQuestion = QStringLiteral("Delete Layout?");
QString DlgLibrary::deleteQuestionText(const QString &label, const QString &path)
{
    // Both texts go into one arg call, which fills the markers in a single pass: a label such as
    // "Week %2" stays as it is and does not swallow the path.
    return QStringLiteral("Delete the layout \"%1\" from the Layout Library?\n\nIts file stays where it is:\n%2")
        .arg(label, path);
}
const QString DlgLibrary::kOpeningNotice = QStringLiteral("Opening Layout");
const QString DlgLibrary::kListUnreadable =
    QStringLiteral("The list of the Layout Library could not be read, so it starts empty. Your layout files are "
                   "not affected.");

DlgLibrary::DlgLibrary(const ProgramJobs &jobs, QWidget *parent)
    : QWidget(parent), m_jobs(jobs), m_list(new platform::CTList(this))
{
    setObjectName(QStringLiteral("DlgLibrary"));
    setWindowTitle(kCaption);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &platform::CTList::keyPressed, this, &DlgLibrary::onKey);
    connect(m_list, &platform::CTList::editAccepting, this, &DlgLibrary::onEditAccepting);
    connect(m_list, &platform::CTList::editCommitted, this, [this] { saveRows(); });
    connect(m_list, &platform::CTList::rowDoubleClicked, this, &DlgLibrary::onDoubleClick);
    // SetupList clears the list, so it has to come before LoadRows.
    SetupList();
    LoadRows();
    resize(sizeHint());
}

DlgLibrary::~DlgLibrary()
{
    // The list is a child widget and is deleted only by the QWidget destructor, after this body,
    // so its rows can still be read here.
    platform::guarded(kPlaceEvent, [&] { saveRows(); });
}

// The file name is appended without a separator, so ProgramFolder() has to end in one.
QString DlgLibrary::rowFilePath() const { return m_jobs.folders.ProgramFolder() + QStringLiteral("LLTree.ini"); }

QString DlgLibrary::EntriesPath() const { return m_jobs.folders.ProgramFolder() + QStringLiteral("NewLLFiles.ini"); }

// The names whole and most of a path (the list scrolls to the rest), a
// width the docked pane can take beside the cards.
QSize DlgLibrary::sizeHint() const { return QSize(480, 280); }

void DlgLibrary::SetupList()
{
    platform::guarded(kPlaceSetupList, [&] {
        m_list->clear();
        m_list->setColumns(3);
        m_list->setHeader(1, QStringLiteral("Name"));
        m_list->setHeader(2, QStringLiteral("Full Filename"));
        // Widths are in twips, 15 to a pixel at 96 dpi: 20, about 167 and about 467 pixels.
        // Together that is wider than the 480 of sizeHint().
        m_list->setColumnWidthTwips(0, 300);
        m_list->setColumnWidthTwips(1, 2500);
        m_list->setColumnWidthTwips(2, 7000);
    });
}

// A list that cannot be read is kept aside before the next save replaces it.
bool DlgLibrary::LoadRows()
{
    const QString path = rowFilePath();
    // A missing file is no error: the list stays empty and no message appears.
    if (QFileInfo::exists(path)) {
        QString error;
        if (!treelistrowfile::load(*m_list, path, &error)) {
            QString detail = QStringLiteral("File: %1\n%2").arg(path, error);
            const QString kept = platform::keepDamagedFile(path, platform::KeepDamaged::Move);
            if (!kept.isEmpty())
                detail += QStringLiteral("\nThe file was kept as \"%1\".").arg(kept);
            m_jobs.notifier.showMessageWithDetail(kListUnreadable, detail);
        }
    }
    m_list->setRedraw(true);
    return true;
}

bool DlgLibrary::saveRows() { return treelistrowfile::save(*m_list, rowFilePath()); }

// Does not save: importClaim adds a whole batch of rows and then writes the file once.
void DlgLibrary::AddLayoutRow(const QString &path)
{
    platform::guarded(kPlaceAddRow, [&] {
        // Cells go in as they are: a path may hold any character.
        m_list->addRow(QStringList{FileTitleOfPath(path), path});
    });
}

void DlgLibrary::ImportNewLayoutFiles()
{
    platform::guarded(kPlaceEvent, [&] {
        const QString claim = layoutlibrary::claimPath(EntriesPath());
        // What an import cut short left: its rows may be listed already.
        if (QFileInfo::exists(claim) && !importClaim(claim, true))
            return;
        // A new claim is taken only after the old one is dealt with, because both use the same
        // claim path. Nothing is skipped this time, so a path that is already listed gets another
        // row.
        if (layoutlibrary::claimEntries(EntriesPath()))
            importClaim(claim, false);
    });
}

bool DlgLibrary::importClaim(const QString &claim, bool skipListed)
{
    QString error;
    const auto entries = layoutlibrary::readEntriesFile(claim, &error);
    if (!entries) {
        // Unusable: kept aside for the learner, out of the way of the next claim.
        const QString kept = platform::keepDamagedFile(claim, platform::KeepDamaged::Move);
        // True lets the import go on to a fresh claim. When the file could not be moved it still
        // occupies the claim path, so false stops the import.
        return !kept.isEmpty();
    }
    // An import that stopped between saving the rows and removing the claim leaves paths that are
    // in both; this set keeps them from being listed twice.
    QSet<QString> listed;
    if (skipListed)
        for (int row = 0; row < m_list->rowCount(); ++row)
            listed.insert(m_list->cellText(row, 2));
    m_list->setRedraw(false);
    for (const QString &path : entries->paths) {
        if (m_list->rowCount() >= int(treelistrowfile::kMaxRows))
            break; // the row file could not hold more
        if (skipListed) {
            if (listed.contains(path))
                continue;
            // Also catches a path that stands twice within the claim itself.
            listed.insert(path);
        }
        AddLayoutRow(path);
    }
    m_list->setRedraw(true);
    // The rows must be on disk before the claim goes. If the program ends between the two steps,
    // the claim is read again next time and its listed paths are skipped.
    if (!saveRows())
        return false;
    QFile::remove(claim);
    return true;
}

void DlgLibrary::closeEvent(QCloseEvent *event)
{
    platform::guarded(kPlaceEvent, [&] { m_jobs.requests.Send(toRequest(requests::DestroyLibrary{})); });
    QWidget::closeEvent(event);
}

void DlgLibrary::onKey(int virtualKey, int, bool &consumed)
{
    platform::guarded(kPlaceEvent, [&] {
        namespace vk = platform::vk;
        // While a cell is being edited the key is left unconsumed, so Escape does not close the
        // library then.
        if (m_list->isEditing())
            return;
        // Tested before the selection, so Escape works with no row selected as well.
        if (virtualKey == vk::Escape) {
            consumed = true;
            closePane();
            return;
        }
        if (m_list->selectedCount() != 1)
            return;
        const int row = m_list->selectedRow(0);
        if (virtualKey == vk::Delete) {
            consumed = true;
            const auto answer =
                platform::ui().messageBox(deleteQuestionText(m_list->cellText(row, 1), m_list->cellText(row, 2)),
                                          kDeleteQuestion, platform::MsgButtons::YesNo, platform::MsgIcon::Question);
            // The file is written only when a row really went.
            if (answer == platform::MsgResult::Yes && m_list->removeRow(row))
                saveRows(); // the layout file itself stays
            return;
        }
        if (!vk::startsEdit(virtualKey))
            return;
        consumed = true;
        // Only the name column is opened; onEditAccepting refuses a change to any other.
        m_list->beginEdit(row, 1);
    });
}

// Escape closes the library as its close button does: the pane it is docked
// in, or the window itself when it stands alone. Either close asks for the
// library to be let go.
void DlgLibrary::closePane()
{
    // The dock may be several parents up, so the walk goes on until it meets the nearest one.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *dock = qobject_cast<QDockWidget *>(w)) {
            dock->close();
            return;
        }
    close();
}

void DlgLibrary::onEditAccepting(int, int column, const QString &text, bool &cancel)
{
    // Only the label is the learner's to change, and never into text that
    // tag-text escaping would change.
    if (column != 1 || text.contains(u'&') || text.contains(u'<'))
        cancel = true;
}

void DlgLibrary::onDoubleClick()
{
    platform::guarded(kPlaceEvent, [&] {
        // The row comes from the selection, not from the signal, so nothing opens unless exactly
        // one row is selected.
        if (m_list->selectedCount() != 1)
            return;
        const QString path = m_list->cellText(m_list->selectedRow(0), 2);
        m_jobs.notifier.ShowMessage(kOpeningNotice, QString(), 0, kOpeningMs, 0, this);
        m_jobs.requests.Send(toRequest(requests::LoadAndActivateLayout{path}));
    });
}
