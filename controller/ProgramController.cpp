#include "controller/ProgramController.h"

#include "controller/SettingsFile.h"
#include "model/FolderAccess.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QFile>

namespace {

ProgramController *g_controller = nullptr;

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

ProgramController::ProgramController(const QString &programFolder)
    : m_programFolder(withSlash(programFolder))
{
    m_notifier.SetTrayFile(m_programFolder + QStringLiteral("ToTray.xml"));
    m_studyTimer = std::make_unique<StudyTimer>(m_settings, m_notifier, m_requests);
    m_runId = FormatCompUID(m_uids.next());
    g_controller = this;
}

ProgramController::~ProgramController()
{
    Shutdown();
    if (g_controller == this)
        g_controller = nullptr;
}

ProgramController *ProgramController::Get() { return g_controller; }

QString ProgramController::SettingsPath(const QString &folder) const
{
    return withSlash(folder.isEmpty() ? m_programFolder : folder) + SettingsFile::FileName();
}

bool ProgramController::LoadInstanceData()
{
    QString error;
    const QString path = SettingsPath(QString());
    const SettingsFile::Status status = SettingsFile::Load(path, m_settings, &error);
    switch (status) {
    case SettingsFile::Status::Loaded:
        break;
    case SettingsFile::Status::Missing:
        // No installer writes the first file on Linux: a first run does.
        if (!SaveInstanceData())
            return false;
        break;
    case SettingsFile::Status::Damaged:
        platform::ui().message(
            QStringLiteral("The settings file could not be read (%1) and the default settings are used.")
                .arg(error));
        break;
    case SettingsFile::Status::Refused:
        platform::ui().message(QStringLiteral("The settings file could not be read (%1).").arg(error));
        return false;
    }
    m_uids.setCounter(m_settings.InstanceObjectCounter);
    m_settingsInForce = true;
    // The break mark counts from the study time just read.
    m_studyTimer->ScheduleNextBreak();
    const QString noFolderTest;
    if (!TestWriteAccess(&noFolderTest, nullptr, 2, false)) {
        platform::ui().message(QStringLiteral("Failed Initialise 89 Failed pure Registry Read."));
        return false;
    }
    return true;
}

bool ProgramController::SaveInstanceData(const QString &folder)
{
    m_settings.InstanceObjectCounter = m_uids.counter();
    QString error;
    if (!SettingsFile::Save(SettingsPath(folder), m_settings, &error)) {
        m_notifier.ShowMessageBoxes(QStringLiteral("FailedSaveInstanceData"), QString());
        return false;
    }
    return true;
}

void ProgramController::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    QFile::remove(m_programFolder + QStringLiteral("Library") + m_runId + QStringLiteral(".ini"));
    if (m_settingsInForce)
        SaveInstanceData();
    m_requests.Clear();
    ClearRecentFiles();
    m_notifier.CloseMessage();
}

int ProgramController::GetMode(int *submode) const
{
    if (submode)
        *submode = m_submode;
    return m_mode;
}

bool ProgramController::SetMode(int mode, int submode)
{
    m_mode = mode;
    m_submode = submode;
    SendRequest(Request(u"UpdateKnowledgeTreePerMode"));
    return true;
}

CompUID ProgramController::NewUID() { return m_uids.next(); }

void ProgramController::SetMainWindow(QWidget *window)
{
    m_mainWindow = window;
    m_notifier.SetMainWindow(window);
}

void ProgramController::AddRecentFile(const QString &path)
{
    m_settings.AddRecentFile(path);
}

bool ProgramController::GetRecentFile(int i, QString &out) const
{
    if (i < 0 || i >= m_settings.recentFiles.size())
        return false;
    out = m_settings.recentFiles[i];
    return true;
}

void ProgramController::ClearRecentFiles() { m_settings.recentFiles.clear(); }
