// The main window's answers to the named messages of the user's other
// programs, and its side of the capture tool's link.
#include "controller/DlgMain.h"

#include "controller/MainWindowServices.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "controller/WorkspaceCommands.h"
#include "model/Assoc.h"
#include "model/Requests.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Clock.h"
#include "platform/system/Guard.h"
#include "platform/system/ProgramMessages.h"
#include "platform/system/Shell.h"

#include <QTimer>

namespace {

// These values are the first argument of platform::guarded. StartCaptureTool and OnOptionsMessage
// share kPlaceOptionsOrCaptureTool, and onOpenFileMessage passes its own value twice, once for
// each of its two guards.
constexpr int kPlaceAnotherCopy = 603;
constexpr int kPlaceImportCapturedCards = 1189;
constexpr int kPlaceActivateTest = 1202;
constexpr int kPlaceNewChapterMessage = 1203;
constexpr int kPlaceOptionsOrCaptureTool = 1204;
constexpr int kPlaceOpenFileMessage = 1205;
constexpr int kNoticeMs = 5000;
// How often a message that came during a request run looks again.
constexpr int kOutsideRequestsRetryMs = 50;

} // namespace

const QString DlgMain::kPleaseSelectChapter =
    QStringLiteral("\r\n\r\n\tPlease select a chapter for Pickwell to add data to...\t\t\t\r\n\r\n");
const QString DlgMain::kCaptureToolProgram = QStringLiteral("QuillarborFloater2.exe");
const QString DlgMain::kMarkerFile = QStringLiteral("CheckMultiple.txt");
const QString DlgMain::kOpenFileMessage = QStringLiteral("OpenFileQuillarbor");

void DlgMain::listenForMessages(platform::ProgramMessages &messages)
{
    // Pairs each message name with the member that answers it, so a message without an argument
    // needs only a new row here. The names must match what the sending programs use, letter for
    // letter.
    const struct
    {
        const char *name;
        void (DlgMain::*handler)();
    } table[] = {
        {"ISANOTHERCOPYOFQUILLARBORRUNNING", &DlgMain::OnAnotherCopyRunning},
        {"ADD_FLOAT_CARD_TO_CHAPTER_2", &DlgMain::ImportCapturedCards},
        {"ActiveQuillarbor", &DlgMain::OnActivateMessage},
        {"ActiveTestQuillarbor", &DlgMain::OnActivateTestMessage},
        {"NewChapterQuillarbor", &DlgMain::OnNewChapterMessage},
        {"OptionsQuillarbor", &DlgMain::OnOptionsMessage},
        {"OpenPickwellForQuillarbor", &DlgMain::onStartCaptureToolMessage},
        // "ReadXMLFromQuillarbor" is known to the other programs but has no
        // answer here: like any unknown name it changes nothing.
    };
    // The handlers stay with `messages` and may be called after the window is gone. The QPointer
    // then reads null, and m_closed covers a window that is closed but not yet destroyed.
    QPointer<DlgMain> self(this);
    for (const auto &entry : table) {
        // Copied out of the row because the table is local: the lambda runs long after this method
        // has returned.
        const auto handler = entry.handler;
        messages.setHandler(QString::fromLatin1(entry.name), [self, handler] {
            if (self && !self->m_closed)
                (self.data()->*handler)();
        });
    }
    messages.setTextHandler(kOpenFileMessage, [self](const QString &path) {
        if (self && !self->m_closed)
            self->onOpenFileMessage(path);
    });
}

// Runs the work at once when no request is being dispatched. Otherwise it calls itself again by
// timer until the dispatcher is idle, so the work never starts in the middle of a request run. If
// a run lasts 120 ms, it looks again at about 50, 100 and 150 ms, and the third look starts the
// work.
void DlgMain::runOutsideRequests(std::function<void()> work)
{
    // Tested again on each retry, so work that was waiting when the window closed is dropped.
    if (m_closed)
        return;
    if (!m_program.isDispatching()) {
        work();
        return;
    }
    // With `this` as the context object, Qt discards the timer call if the window is destroyed
    // first. The lambda is mutable so that the work can be moved on to the next try instead of
    // copied.
    QTimer::singleShot(kOutsideRequestsRetryMs, this, [this, work = std::move(work)]() mutable {
        runOutsideRequests(std::move(work));
    });
}

void DlgMain::queueCommand(const QString &command)
{
    m_controller.SendRequest(toRequest(requests::DoCommand{command}));
    m_program.processRequestsSoon();
}

void DlgMain::StartCaptureTool()
{
    platform::guarded(kPlaceOptionsOrCaptureTool, [&] {
        // A link without this callback counts as having no chapter open, and the user gets the
        // same notice.
        const QString chapter = m_captureLink.currentChapterPath ? m_captureLink.currentChapterPath() : QString();
        if (chapter.isEmpty()) {
            m_controller.ShowMessage(kPleaseSelectChapter, kNoticeMs);
            return;
        }
        // The path goes as one argument, as it is: no command line is built.
        if (!platform::Shell::instance().startDetached(platform::AppPaths::exe(kCaptureToolProgram), {chapter}))
            m_controller.ShowMessageBoxes(QStringLiteral("Pickwell could not be started."), QString());
    });
}

void DlgMain::ImportCapturedCards()
{
    runOutsideRequests([this] {
        // The guard sits inside the work because the work may run later from the timer, when a
        // guard around the outer call would already have ended.
        platform::guarded(kPlaceImportCapturedCards, [&] {
            if (m_captureLink.importCapturedCards)
                m_captureLink.importCapturedCards();
        });
    });
}

void DlgMain::OnAnotherCopyRunning()
{
    platform::guarded(kPlaceAnotherCopy, [&] {
        const QString text = QStringLiteral("Copies running");
        // The raw UTF-16 code units, two bytes each, with no byte order mark or terminator: the 14
        // characters make 28 bytes.
        const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // The marker has to be on disk before the window closes; if it can't be written, the
        // window stays open.
        if (!platform::saveAtomically(m_controller.ProgramFolder() + kMarkerFile, bytes))
            return;
        // The window's own close path, which saves and stays open when a
        // save fails.
        runOutsideRequests([this] { close(); });
    });
}

void DlgMain::OnActivateMessage()
{
    // Only a minimized window is restored, since showNormal would also take a maximized one out of
    // that state.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void DlgMain::OnActivateTestMessage()
{
    platform::guarded(kPlaceActivateTest, [&] {
        // The last choice stands; no new one is made for a message.
        const DueItem &due = m_program.schedule().nextDue();
        if (!due.assoc)
            return;
        const auto now = std::uint32_t(platform::Clock::instance().nowSeconds());
        // The test must lie strictly in the past: with a next test at 1000, the message does
        // nothing at second 1000 and goes on at 1001. The window is raised only after this check,
        // so an early message doesn't disturb the user.
        if (!(due.assoc->getNextTest() < now))
            return;
        OnActivateMessage();
        runOutsideRequests([this] {
            if (m_startActions.testNextDue)
                m_startActions.testNextDue();
        });
    });
}

void DlgMain::OnNewChapterMessage()
{
    platform::guarded(kPlaceNewChapterMessage, [&] {
        OnActivateMessage();
        // Queued as a request, so the command takes its turn behind those already waiting.
        queueCommand(QStringLiteral("FileNewChapter"));
    });
}

void DlgMain::OnOptionsMessage()
{
    platform::guarded(kPlaceOptionsOrCaptureTool, [&] {
        OnActivateMessage();
        queueCommand(QStringLiteral("Preferences"));
    });
}

void DlgMain::onStartCaptureToolMessage()
{
    OnActivateMessage();
    StartCaptureTool();
}

void DlgMain::onOpenFileMessage(const QString &path)
{
    platform::guarded(kPlaceOpenFileMessage, [&] {
        OnActivateMessage();
        // An empty path still brings the window forward, but opens nothing.
        if (path.isEmpty())
            return;
        // The path is captured by value because the work may run after the caller's string is
        // gone; for the same reason the work carries its own guard.
        runOutsideRequests([this, path] {
            platform::guarded(kPlaceOpenFileMessage, [&] {
                if (m_workspace)
                    m_workspace->OpenNamedFile(path);
            });
        });
    });
}
