#include "controller/DlgMain.h"
#include "controller/BuiltInLayout.h"

#include "controller/CChildWnd.h"
#include "controller/CSplashScreenEx.h"
#include "controller/CommandExecutor.h"
#include "controller/DlgMainTargets.h"
#include "controller/LayoutLibrary.h"
#include "controller/MainWindowServices.h"
#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "controller/RequestDispatcher.h"
#include "controller/RequestQueue.h"
#include "controller/IdeaEditorTargets.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/WorkspaceCommands.h"
#include "model/CardDrawingCache.h"
#include "model/ExceptionLog.h"
#include "model/MakerAddresses.h"
#include "model/Requests.h"
#include "model/SystemUtils.h"
#include "model/TimeStamp.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QWindow>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exception log numbers of the main window's places.
constexpr int kPlaceInitDialog = 594;
constexpr int kPlaceTimer = 39;
constexpr int kPlaceRestoreWorkspace = 611;
constexpr int kPlaceCheckRecentCrash = 536;
constexpr int kPlaceClose = 36;
constexpr int kPlaceQueryEndSession = 608;
constexpr int kPlaceDestroyDocks = 610;
constexpr int kPlaceIdle = 615;
constexpr int kPlaceCleanTemp = 379;
constexpr int kPlaceTitle = 599;
constexpr int kPlaceSize = 38;
constexpr int kPlaceSaveLatestLayout = 206;
constexpr int kPlaceLoadLayoutFile = 396;
constexpr int kPlaceCreateMainChildren = 612;
constexpr int kPlaceActivateDockWindow = 398;
constexpr int kPlaceCreateStudyDocks = 107;
constexpr int kPlaceCreateTextCombos = 596;
constexpr int kPlaceOnToolWindowClosed = 597;
constexpr int kPlaceDestroyKnowledgeTreeDock = 601;
constexpr int kPlaceViewCommand = 600;
constexpr int kPlaceShowLayoutLibrary = 33;

constexpr int kSplashBitmap = 424;
constexpr int kTipsResource = 4;
constexpr int kSplashMs = 3500;
constexpr int kSplashStyle = CSplashScreenEx::kFadeIn | CSplashScreenEx::kFadeOut | CSplashScreenEx::kShadow |
                             CSplashScreenEx::kCenterScreen;
constexpr int kSplashTextFormat =
    CSplashScreenEx::kFormatCenter | CSplashScreenEx::kFormatVCenter | CSplashScreenEx::kFormatSingleLine;
constexpr int kMinSplashTextMs = 1000;
constexpr std::uint32_t kIdleEverySeconds = 3600;
constexpr std::uint32_t kTempFileAgeSeconds = 604800;
constexpr int kNavigationMode = 1;

} // namespace

DlgMain::DlgMain(ProgramController &controller, MainWindowServices &services, const startup::CommandLine &command,
                 QWidget *parent)
    : QWidget(parent), m_program(controller), m_controller(services), m_dock(new platform::DockFrame(this)),
      m_commandTail(command.tail), m_startMode(command.startMode)
{
    setObjectName(QStringLiteral("DlgMain"));
    setWindowTitle(QStringLiteral("Quillarbor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dock);
    m_dock->setObjectName(QStringLiteral("DockControl1002"));
    connect(m_dock, &platform::DockFrame::dockEvent, this, &DlgMain::onDockEvent);
    connect(m_dock, &platform::DockFrame::layoutApplied, this, &DlgMain::CreateTextCombos);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A request run that opened a box is still running: its requests are
        // its own, so the tick waits for it to end, as it does when the run
        // is the tick's own.
        if (m_program.isDispatching()) {
            if (!m_closed)
                m_timer.start(kTickMs);
            return;
        }
        OnTimer();
    });
    m_dock->setToolUsable([this](const QString &tool) { return menuItemUsable(tool, currentMenuState()); });
    m_dock->setToolReason(menuItemReason);
    m_framePlacement.setInterval(kFramePlacementMs);
    connect(&m_framePlacement, &QTimer::timeout, this, [this] { platform::guarded(kPlaceSize, [&] { onFramePlacement(); }); });
    m_history.Init();
    // The card windows ask whether they are current from the start, before
    // the main window itself is registered.
    controller.setWindowSlots(&m_slots);
    m_panes = std::make_unique<PaneRegistry>(*m_dock, PaneRegistry::Context{controller, *this});
    m_targets = std::make_unique<DlgMainTargets>(*this);
    m_commands = std::make_unique<CommandExecutor>(controller, *m_targets);
    m_dispatcher = std::make_unique<RequestDispatcher>(controller.jobs(), controller, *m_targets, *m_commands);
}

DlgMain::~DlgMain()
{
    m_timer.stop();
    m_framePlacement.stop();
    // The card windows go before the docking frame that shows them.
    ++m_eventsSuppressed;
    setCurrentPointer(nullptr);
    m_cardWindows.clear();
    m_history.Destroy();
    if (m_splash)
        delete m_splash.data();
    if (m_registered)
        m_controller.setWindowSlots(nullptr);
    if (m_program.Windows() == &m_slots)
        m_program.setWindowSlots(nullptr);
}

QString DlgMain::ProgramFile(const QString &name) const { return m_controller.ProgramFolder() + name; }

ProgramController &DlgMain::Controller() const { return m_program; }


// The one idea editor is the card windows' own; the main window only asks.
IdeaEditorTargets *DlgMain::IdeaEditor() const { return IdeaEditorTargets::Installed(); }

// --- Installed windows, and what this build lacks ---

KnowledgeTreePane *DlgMain::KnowledgeTree() const
{
    return dynamic_cast<KnowledgeTreePane *>(m_panes->Window(KnowledgeTreePane::kPaneKey));
}

void DlgMain::sayNotAvailable(Missing what)
{
    // The learner's own command says so each time it is chosen; what the
    // program asks for by itself says so once.
    if (!m_commandCaption.isEmpty())
        m_controller.ShowMessage(notAvailableText(m_commandCaption), 3000);
    else if (m_reportedMissing.insert(what).second)
        m_controller.ShowMessage(notAvailableText(QString()), 3000);
}

QString DlgMain::notAvailableText(const QString &caption)
{
    if (caption.isEmpty())
        return QStringLiteral("This is not available in this version.");
    return QStringLiteral("%1 is not available in this version.").arg(caption);
}

QString DlgMain::commandCaption(const QString &command) const
{
    const platform::DockTool *tool = m_dock ? m_dock->tool(command) : nullptr;
    if (!tool)
        return {};
    QString caption = tool->caption();
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    while (caption.endsWith(u'.') || caption.endsWith(u'\u2026'))
        caption.chop(1);
    return caption.simplified();
}

void DlgMain::ToggleTabbed()
{
    platform::guarded(kPlaceViewCommand, [&] {
        m_dock->setDocumentMode(m_dock->documentMode() == platform::kDocumentsTabbed ? platform::kDocumentsWindowed
                                                                                    : platform::kDocumentsTabbed);
    });
}

void DlgMain::ShowOptionsSheet(bool onGeneral)
{
    if (!Controller().ShowOptionsSheet(onGeneral))
        sayNotAvailable(Missing::OptionsSheet);
}

bool DlgMain::Back(bool back)
{
    const CardHistoryEntry *entry = back ? m_history.Back() : m_history.Forward();
    if (!entry)
        return false;
    m_controller.SendRequest(toRequest(requests::ActivateCard{.cardUid = entry->cardUid}));
    m_historyStepCard = entry->cardUid;
    return true;
}

bool DlgMain::HidePopup(const QString &name)
{
    platform::DockPopup *popup = m_dock->popup(name);
    if (!popup)
        return false;
    popup->hide();
    return true;
}

// --- Start-up ---

bool DlgMain::OnInitDialog()
{
    platform::guarded(kPlaceInitDialog, [&] {
        scheduleBreak();
        if (const auto icon = moduleResource(128, QStringLiteral("ICON")))
            setWindowIcon(QIcon(QPixmap::fromImage(QImage::fromData(*icon))));

        const QString version = QStringLiteral("Quillarbor Version 3.0");
        m_splash = new CSplashScreenEx;
        m_splash->Create(this, &version, kSplashMs, kSplashStyle);
        // The splash's picture is decoded only for a splash that shows.
        bool splash = false;
        if (m_controller.SplashScreen()) {
            const auto bitmap = moduleResource(kSplashBitmap, QStringLiteral("BITMAP"));
            splash = bitmap && m_splash->SetBitmap(QImage::fromData(*bitmap), 255, 0, 255);
        }
        if (splash) {
            m_splash->SetTextFont(QStringLiteral("Arial"), 100, 0);
            m_splash->SetTextRect(QRect(QPoint(30, 290), QPoint(290, 330) - QPoint(1, 1)));
            m_splash->SetTextColor(Qt::white);
            m_splash->SetTextFormat(kSplashTextFormat);
            m_splash->Show();
            waitAtLeast(500);
            showSplashText(QStringLiteral("Loading layout setting..."));
        }
        RestoreWorkspace();
        if (m_closed)
            return; // closed while starting (the session ended)
        if (splash)
            showSplashText(QStringLiteral("Creating Quillarbor windows..."));
        CreateMainChildren();
        if (splash)
            showSplashText(QStringLiteral("Updating active child windows..."));
        if (GetActiveCardWindowIndex() >= 0)
            m_targets->PushHistory(m_targets->CurrentCardUid());
        if (splash)
            waitAtLeast(kMinSplashTextMs - int(m_splashTextShown.elapsed()));
        m_slots.setMainWindow(this);
        m_controller.setWindowSlots(&m_slots);
        m_registered = true;
        if (m_splash)
            m_splash->Hide();
        WriteResourceToFile(kTipsResource, QStringLiteral("TIPS"), QStringLiteral("Tips.tip"),
                            m_controller.ProgramFolder(), true);
        checkScreenResolution();
        runStartupGreeting();
        scheduleBreak();
        if (!m_closed)
            m_timer.start(kFirstTickMs);
    });
    if (m_closed && m_splash)
        m_splash->Hide();
    Q_EMIT startupFinished();
    return true;
}

void DlgMain::scheduleBreak() { m_controller.ScheduleNextBreak(); }

// The pictures of ideas are drawn for 96 DPI; a desktop set to another
// logical resolution is told so once per start.
void DlgMain::checkScreenResolution()
{
    platform::guarded(kPlaceInitDialog, [&] {
        const QString page = maker::screenResolutionPage();
        const bool withPage = maker::isPublished(page);
        const auto text = startup::screenCheckText(logicalDpiY(), withPage);
        if (!text || m_closed)
            return;
        const QString title = QString::fromLatin1(startup::kScreenCheckTitle);
        if (!withPage) {
            platform::ui().messageBox(*text, title, platform::MsgButtons::Ok, platform::MsgIcon::Information);
            return;
        }
        if (platform::ui().messageBox(*text, title, platform::MsgButtons::YesNo, platform::MsgIcon::Question) ==
            platform::MsgResult::Yes)
            OpenWithShell(page);
    });
}

// The tips, or the tutorial question once; the question is not asked again
// whatever the learner answers. A window that ends the session meanwhile
// (which closes the greeting) leaves the rest out.
void DlgMain::runStartupGreeting()
{
    const bool tutorial = m_controller.ShowTutorialAtStartupTF();
    if (!tutorial && !m_closed && m_greeting.tipOfTheDay)
        m_greeting.tipOfTheDay();
    // Cards the capture tool left while the program was not running.
    if (!m_closed)
        ImportCapturedCards();
    if (tutorial && !m_closed) {
        if (m_greeting.askIfStartTutorial)
            m_greeting.askIfStartTutorial();
        m_controller.setShowTutorialAtStartupTF(false);
    }
}

// Each status text stays at least a second, so the learner can read it.
void DlgMain::showSplashText(const QString &text)
{
    if (m_splashTextShown.isValid())
        waitAtLeast(kMinSplashTextMs - int(m_splashTextShown.elapsed()));
    m_splashTextShown.start();
    if (m_splash) {
        // Kept above the main window, which shows while start-up goes on.
        m_splash->raise();
        m_splash->SetText(text);
    }
}

// Lets the splash paint and fade meanwhile; the learner's input waits.
void DlgMain::waitAtLeast(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void DlgMain::RestoreWorkspace()
{
    platform::guarded(kPlaceRestoreWorkspace, [&] {
        const bool blankStart = CheckRecentCrash();
        const int choice = startup::chooseFirstLayout(m_controller.StartupLoadOption(), blankStart, m_commandTail);
        m_layoutWithoutStartFile = startup::chooseFirstLayout(m_controller.StartupLoadOption(), blankStart, QString());
        loadFirstLayout(choice);
        // Whatever the first layout, a file named on the command line is opened
        // (or reported when it is no chapter) on the first tick after the
        // window shows, not left until the learner first uses File > Open.
        if (!m_commandTail.isEmpty())
            m_controller.SendRequest(toRequest(requests::DoCommand{QStringLiteral("FileOpen")}));
        m_dock->recalcLayout();
    });
}

void DlgMain::loadFirstLayout(int choice)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (choice == startup::kLayoutLatest) {
            QString path = ProgramFile(QStringLiteral("latestlayout.qlx"));
            if (m_commandTail.contains(QLatin1String(".qlx"))) {
                path = m_commandTail;
                m_commandTail.clear();
                // A layout named at start-up is checked whole; one that
                // cannot be used gives way to the layout the start-up
                // chooses without it, which the exit then writes again.
                if (m_workspace) {
                    if (m_workspace->loadCheckedLayoutFile(path))
                        break;
                    choice = std::exchange(m_layoutWithoutStartFile, startup::kLayoutBlank);
                    continue;
                }
            }
            if (LoadLayoutFile(path))
                break;
            choice = startup::kLayoutBlank;
        } else if (choice == startup::kLayoutLibrary) {
            ShowLayoutLibrary();
            choice = startup::kLayoutBlank;
        } else if (choice == startup::kLayoutBlank) {
            LoadDefaultLayout();
            startup::WinRect saved = m_controller.mainWindowRect();
            FitRectToDesktop(saved);
            break;
        } else {
            break;
        }
    }
}

void DlgMain::openFirstLayoutWithoutStartFile()
{
    platform::guarded(kPlaceRestoreWorkspace, [&] {
        const int choice = std::exchange(m_layoutWithoutStartFile, startup::kLayoutBlank);
        if (!Controller().chapters().Chapters().empty())
            return;
        if (choice == startup::kLayoutLibrary) {
            ShowLayoutLibrary();
            return;
        }
        // Without a latest layout (a first run) the built-in one stands.
        if (choice != startup::kLayoutLatest || !LoadLayoutFile(ProgramFile(QStringLiteral("latestlayout.qlx"))))
            return;
        CreateMainChildren();
        SetCurrentCardWindow(nullptr, true);
        m_dock->recalcLayout();
    });
}

bool DlgMain::CheckRecentCrash()
{
    bool blankStart = false;
    const bool ok = platform::guarded(kPlaceCheckRecentCrash, [&] {
        const QString path = ProgramFile(QStringLiteral("ExceptionList.txt"));
        if (!QFileInfo(path).isFile())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const qint64 offset = std::max<qint64>(0, file.size() - startup::kLogTailBytes);
        if (!file.seek(offset))
            return;
        const QByteArray tail = file.read(startup::kLogTailBytes);
        const auto logged = startup::lastLoggedErrorTime(tail, offset);
        if (!logged || !startup::isRecentError(NowSeconds(), *logged))
            return;
        blankStart = platform::ui().askYesNo(QStringLiteral(
            "Error recently detected... would you like to start Quillarbor with a blank start page?\n\n"
            "(Safest option is to do this)"));
    });
    if (!ok) {
        m_controller.setStartupLoadOption(startup::kLayoutBlank);
        return false;
    }
    return blankStart;
}

void DlgMain::FitRectToDesktop(startup::WinRect &saved)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The rules work on the desktop from (0, 0); a saved rectangle is in
    // screen coordinates, so it is moved by the desktop's origin both ways.
    startup::WinRect local = saved;
    if (!(saved.left == 0 && saved.top == 0 && saved.right == 0 && saved.bottom == 0)) {
        local = {saved.left - avail.x(), saved.top - avail.y(), saved.right - avail.x(), saved.bottom - avail.y()};
    }
    const startup::WinRect fitted =
        startup::FitRectToDesktop(local, {0, 0, avail.width(), avail.height()}, avail.width(), avail.height());
    saved = {fitted.left + avail.x(), fitted.top + avail.y(), fitted.right + avail.x(), fitted.bottom + avail.y()};
    m_controller.setMainWindowRect(saved);
    // The rectangle is the whole window with its frame, as it was stored.
    // The desktop's window manager gives the frame's extents only once the
    // window is shown, so the window is placed again when they are known.
    m_framePlace = QRect(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    placeInsideFrame();
    show();
    m_dock->restoreDockSizes();
    m_framePlacementTries = 0;
    m_framePlacement.start();
}

void DlgMain::placeInsideFrame()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_placedInside = m_framePlace.marginsRemoved(frame);
    setGeometry(m_placedInside);
    m_dock->restoreDockSizes();
}

void DlgMain::onFramePlacement()
{
    // Once the window was moved or sized by anyone else, that place stands.
    const bool elsewhere = geometry() != m_placedInside;
    const bool framed = windowHandle() && !windowHandle()->frameMargins().isNull();
    if (framed && !elsewhere)
        placeInsideFrame();
    if (framed || elsewhere || ++m_framePlacementTries >= kFramePlacementTries)
        m_framePlacement.stop();
}

void DlgMain::LoadDefaultLayout() { loadBuiltInLayout(*m_dock, Controller()); }

bool DlgMain::LoadLayoutFile(const QString &path)
{
    if (m_workspace)
        return m_workspace->LoadLayoutFile(path);
    bool loaded = false;
    platform::guarded(kPlaceLoadLayoutFile, [&] {
        if (!QFileInfo::exists(path))
            return;
        // Layout files are read by the workspace layouts; a main window made
        // without them (as in its own tests) counts the file as present but
        // unreadable and keeps the built-in arrangement rather than none.
        loaded = true;
        if (m_dock->tools().isEmpty())
            LoadDefaultLayout();
        m_controller.ShowMessageBoxes(QStringLiteral("Failed to Load Layout"), QString());
        startup::WinRect saved = m_controller.mainWindowRect();
        FitRectToDesktop(saved);
    });
    return loaded;
}

bool DlgMain::ShowLayoutLibrary()
{
    if (!m_library)
        return false;
    return platform::guarded(kPlaceShowLayoutLibrary, [&] {
        leaveModeOf(currentChild());
        m_controller.SetMode(kNavigationMode);
        m_library->showLibrary();
    });
}

void DlgMain::CreateMainChildren()
{
    platform::guarded(kPlaceCreateMainChildren, [&] {
        CreateStudyDocks();
        CreateTextCombos();
    });
}

void DlgMain::CreateStudyDocks()
{
    platform::guarded(kPlaceCreateStudyDocks, [&] { m_panes->hostAll(); });
}

// The font and size boxes list this desktop's faces and the sizes, whatever
// items a layout's stream held, and show what new idea texts get; they are
// filled again after every layout load.
void DlgMain::CreateTextCombos()
{
    platform::guarded(kPlaceCreateTextCombos, [&] {
        if (platform::DockTool *fonts = m_dock->tool(QStringLiteral("TextEditFontCombo"))) {
            QStringList &faces = m_fontNames;
            faces.clear();
            platform::CIdeaRichEdit::ListTrueTypeFonts(faces);
            QList<platform::DockToolItemDef> items;
            items.reserve(faces.size());
            for (const QString &face : faces)
                items.push_back({QStringLiteral("TextFontFace") + face, face});
            // The fill after a layout load finds the list it gave already
            // there; the combos and menus showing it are not filled again.
            if (fonts->definition().items != items)
                fonts->setItems(std::move(items));
            // Show the face of new idea texts until the idea editor reports another.
            // A face this desktop lacks ("Arial") shows as the face it gets instead.
            fonts->select(int(platform::CIdeaRichEdit::IndexOfFace(faces, m_controller.NewIdeaFontFace())) + 1);
        }
        if (platform::DockTool *sizes = m_dock->tool(QStringLiteral("TextEditSizeCombo"))) {
            const auto &textSizes = RequestDispatcher::kTextSizes;
            QList<platform::DockToolItemDef> items;
            items.reserve(qsizetype(textSizes.size()));
            for (int size : textSizes)
                items.push_back({QStringLiteral("TextSize") + QString::number(size), QString::number(size)});
            if (sizes->definition().items != items)
                sizes->setItems(std::move(items));
            const auto at = std::find(textSizes.begin(), textSizes.end(), m_controller.newIdeaTextSize());
            sizes->select(at == textSizes.end() ? 0 : int(at - textSizes.begin()) + 1);
        }
    });
}

void DlgMain::DestroyKnowledgeTreeDock()
{
    platform::guarded(kPlaceDestroyKnowledgeTreeDock, [&] { m_panes->Release(KnowledgeTreePane::kPaneKey); });
}

// --- The main timer ---

void DlgMain::OnTimer()
{
    if (m_tickDepth > 0)
        return;
    ++m_tickDepth;
    m_timer.stop();
    platform::guarded(kPlaceTimer, [&] {
        UpdateTitleForMode();
        GetActiveCardWindowIndex();
        ProcessRequests();
        try {
            runStartAction();
        } catch (...) {
            // A failed start action is dropped; start-up goes on.
        }
    });
    --m_tickDepth;
    if (!m_closed)
        m_timer.start(kTickMs);
}

void DlgMain::UpdateTitleForMode()
{
    platform::guarded(kPlaceTitle, [&] {
        const int mode = m_controller.GetMode();
        if (mode == m_lastTitleMode)
            return;
        m_lastTitleMode = mode;
        if (const auto title = startup::titleForMode(mode))
            setWindowTitle(*title);
    });
}

void DlgMain::runStartAction()
{
    const int mode = std::exchange(m_startMode, startup::kStartNone);
    switch (mode) {
    case startup::kStartTest:
        // Only with the Revision and Testing window there: a start action
        // never reaches for a window that does not exist.
        if (m_startActions.testNextDue && m_controller.FindNextDueItem())
            m_startActions.testNextDue();
        break;
    case startup::kStartPreferences:
        if (m_startActions.showOptions)
            m_startActions.showOptions();
        break;
    case startup::kStartNewChapter:
        if (m_startActions.newChapter)
            m_startActions.newChapter();
        break;
    default: break;
    }
}

void DlgMain::ProcessRequests() { m_dispatcher->ProcessRequests(); }

void DlgMain::ExecuteCommand(const QString &command)
{
    struct Restore
    {
        QString &caption;
        QString outer;
        ~Restore() { caption = outer; }
    } restore{m_commandCaption, std::exchange(m_commandCaption, commandCaption(command))};
    m_commands->Execute(command);
}

void DlgMain::DoIdleProcessing()
{
    platform::guarded(kPlaceIdle, [&] {
        const std::uint32_t now = NowSeconds();
        if (std::uint32_t(now - m_lastIdleTime) < kIdleEverySeconds)
            return;
        m_lastIdleTime = now;
        CleanTempFolder();
        TrimCardWindows();
    });
}

void DlgMain::CleanTempFolder()
{
    platform::guarded(kPlaceCleanTemp, [&] {
        const std::int64_t now = NowSeconds();
        const QDir temp(ProgramFile(QStringLiteral("temp")));
        // Only regular files of this user: a link (of any name) or another
        // user's file in the folder is not the program's to remove. Each
        // entry is looked at and removed through the folder's descriptor,
        // opened without following a link.
        const int folder =
            ::open(QFile::encodeName(temp.path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            const QStringList names = temp.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &name : names) {
                if (name.size() < 3 || !name.contains(u'.'))
                    continue;
                const QByteArray native = QFile::encodeName(name);
                struct stat info {};
                if (::fstatat(folder, native.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
                    || info.st_uid != ::geteuid())
                    continue;
                if (now - std::int64_t(info.st_atime) > std::int64_t(kTempFileAgeSeconds))
                    ::unlinkat(folder, native.constData(), 0);
            }
            ::close(folder);
        }
        // The card drawing caches live a folder down, by the same age.
        CardDrawingCache::removeStale(temp.path() + u'/', now, std::int64_t(kTempFileAgeSeconds));
    });
}

void DlgMain::ActivateDockWindow(const QString &name)
{
    platform::guarded(kPlaceActivateDockWindow, [&] {
        // A pane closed or emptied meanwhile shows its window again.
        m_panes->Host(name);
        if (platform::DockToolWindow *window = m_dock->toolWindow(name))
            window->activate();
    });
}

// --- Docking events ---

void DlgMain::onDockEvent(const platform::DockEvent &event)
{
    using platform::DockEventId;
    switch (event.id) {
    case DockEventId::ToolClick:
        if (event.tool)
            OnToolClick(event.tool->name());
        break;
    case DockEventId::DocumentActivated:
        OnCardWindowActivated(qobject_cast<platform::DockDocument *>(event.window));
        break;
    case DockEventId::DocumentDeactivated:
        OnCardWindowDeactivated(qobject_cast<platform::DockDocument *>(event.window));
        break;
    case DockEventId::DocumentClosed:
        OnCardWindowClosed(qobject_cast<platform::DockDocument *>(event.window));
        break;
    case DockEventId::ToolWindowClosed:
        OnToolWindowClosed(qobject_cast<platform::DockToolWindow *>(event.window));
        break;
    default:
        break;
    }
}

void DlgMain::OnToolClick(const QString &toolName)
{
    QString command = toolName.left(1024);
    if (command.contains(QLatin1String("Combo"))) {
        // The program's own combo changes raise no click; a click soon
        // after one is the learner's echo of it and is passed over.
        if (m_controller.MsSinceComboChange() <= 1999)
            return;
        const platform::DockTool *combo = m_dock->tool(toolName);
        command = combo ? combo->selectedKey() : QString();
        if (command.isEmpty())
            return;
    }
    ExecuteCommand(command);
}

// The tool window is told by its caption, as the learner sees it.
void DlgMain::OnToolWindowClosed(platform::DockToolWindow *window)
{
    platform::guarded(kPlaceOnToolWindowClosed, [&] {
        if (window && window->caption() == u"Knowledge Tree")
            DestroyKnowledgeTreeDock();
        // The library's rows are saved as it goes, on the next tick.
        else if (window && window->caption() == u"Layout Library")
            m_controller.SendRequest(toRequest(requests::DestroyLibrary{}));
    });
}

// --- Closing ---

void DlgMain::closeEvent(QCloseEvent *event)
{
    if (OnClose()) {
        event->accept();
        Q_EMIT closed();
    } else
        event->ignore();
}

void DlgMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::guarded(kPlaceSize, [&] { m_dock->recalcLayout(); });
}

bool DlgMain::OnClose()
{
    if (m_closed)
        return true;
    const bool armed = m_timer.isActive();
    m_timer.stop();
    bool kept = false;
    platform::guarded(kPlaceClose, [&] { kept = !SaveLatestLayout(); });
    if (kept) {
        // A chapter the learner would not let go of: the program goes on.
        if (armed)
            m_timer.start(kTickMs);
        return false;
    }
    m_closed = true;
    platform::guarded(kPlaceClose, [&] {
        // No card window outlives the close: the chapters go after it.
        CloseAllCardWindows();
        DestroyDocks();
        if (m_library)
            m_library->DestroyLibrary();
        // A dialog of this window still open (the start-up greeting, when
        // the session ends over it) ends with it, so its modal loop returns.
        for (QDialog *dialog : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
            if (dialog->isVisible())
                dialog->reject();
    });
    return true;
}

bool DlgMain::SaveLatestLayout()
{
    // The workspace layouts write the layout and close the chapters.
    if (m_workspace)
        return m_workspace->SaveLatestLayout();
    return platform::guarded(kPlaceSaveLatestLayout, [&] {
        m_controller.SetMode(kNavigationMode);
        QString error;
        if (!m_dock->saveLayoutFile(ProgramFile(QStringLiteral("DSLLatest.dsl")), &error))
            m_controller.ShowMessageBoxes(QStringLiteral("FailedSaveLayout"), error);
    });
}

void DlgMain::DestroyDocks()
{
    platform::guarded(kPlaceDestroyDocks, [&] {
        // The place the window has when it is neither minimised nor
        // maximised, so the next start never opens it off-screen.
        const QRect place = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        if (place.isValid())
            m_controller.setMainWindowRect(
                {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()});
        for (platform::DockToolWindow *window : m_dock->toolWindows())
            window->setHostedObject(nullptr);
    });
}

void DlgMain::OnQueryEndSession()
{
    platform::guarded(kPlaceQueryEndSession, [&] {
        if (m_closed)
            return;
        m_controller.ShowMessage(QStringLiteral("Saving by Default before Closing"), 10000);
        close();
    });
}
