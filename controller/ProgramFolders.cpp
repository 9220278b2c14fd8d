#include "controller/ProgramFolders.h"

#include "controller/MessageNotifier.h"
#include "controller/SettingsFile.h"
#include "model/CardDrawingCache.h"
#include "model/CompUID.h"
#include "model/FolderAccess.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/UiServices.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

ProgramFolders::ProgramFolders(const QString &programFolder, UidSource &uids, MessageNotifier &notifier)
    : m_programFolder(withSlash(programFolder)), m_uids(uids), m_notifier(notifier)
{
}

QString ProgramFolders::SettingsPath(const QString &folder) const
{
    return withSlash(folder.isEmpty() ? m_programFolder : folder) + SettingsFile::FileName();
}

const QString ProgramFolders::kSettingsCorrected =
    QStringLiteral("Some settings in \"%1\" were out of range or not numbers; these were set to usable values: %2.");

QStringList ProgramFolders::removeSaveLeftovers() const
{
    // Only what this program saves into its folders: a learner's file that
    // merely looks like a temporary name elsewhere is never touched.
    static const QStringList kOwnFiles = {
        SettingsFile::FileName(),         QStringLiteral("latestlayout.qlx"), QStringLiteral("DSLLatest.dsl"),
        QStringLiteral("NewLLFiles.ini"), QStringLiteral("ToTray.xml"),       QStringLiteral("ColorPallete.ocx"),
        QStringLiteral("ExceptionList.txt"), QStringLiteral("*.qlx"),
    };
    QStringList removed = platform::removeLeftoverTemporaries(m_programFolder, kOwnFiles);
    const QString caches = CardDrawingCache::Folder();
    if (!caches.isEmpty())
        removed += platform::removeLeftoverTemporaries(caches, {QStringLiteral("*.qcd")});
    return removed;
}

bool ProgramFolders::LoadInstanceData()
{
    removeSaveLeftovers();
    QString error;
    const QString path = SettingsPath(QString());
    QStringList corrected;
    const SettingsFile::Status status = SettingsFile::Load(path, m_settings, &error, &corrected);
    switch (status) {
    case SettingsFile::Status::Loaded:
    case SettingsFile::Status::Mended:
        if (status == SettingsFile::Status::Mended)
            platform::ui().message(QStringLiteral("The settings file could not be read in full: %1").arg(error));
        // Said once: the next save writes the corrected values.
        if (!corrected.isEmpty())
            platform::ui().message(kSettingsCorrected.arg(path, corrected.join(QStringLiteral(", "))));
        break;
    case SettingsFile::Status::Missing:
        // No installer writes the first file on Linux: a first run does.
        if (!SaveInstanceData())
            return false;
        break;
    case SettingsFile::Status::Damaged: {
        // The learner may want what is left of it; the exit save replaces it.
        const QString kept = platform::keepDamagedFile(path, platform::KeepDamaged::Copy);
        platform::ui().message(QStringLiteral("The settings file could not be read (%1) and the default settings "
                                              "are used. The damaged file was kept as \"%2\".")
                                   .arg(error, kept.isEmpty() ? path + QStringLiteral(".damaged") : kept));
        break;
    }
    case SettingsFile::Status::Refused:
        // A pipe, a folder or a device of that name (or a file it may not
        // read): the program runs on the defaults and leaves it alone.
        m_settingsWritable = false;
        platform::ui().message(QStringLiteral("The settings file could not be used: %1\nThe default settings are "
                                              "used, and no settings are saved over it.")
                                   .arg(error));
        break;
    }
    m_uids.setCounter(m_settings.InstanceObjectCounter);
    m_settingsInForce = true;
    if (m_settingsRead)
        m_settingsRead();
    const QString noFolderTest;
    if (!TestWriteAccess(&noFolderTest, nullptr, 2, false)) {
        platform::ui().message(QStringLiteral("Failed Initialise 89 Failed pure Registry Read."));
        return false;
    }
    return true;
}

bool ProgramFolders::SaveInstanceData(const QString &folder)
{
    m_settings.InstanceObjectCounter = m_uids.counter();
    if (folder.isEmpty() && !m_settingsWritable)
        return false; // the learner was told at the start
    QString error;
    const QString path = SettingsPath(folder);
    if (!SettingsFile::Save(path, m_settings, &error)) {
        m_notifier.ShowMessageBoxes(QStringLiteral("FailedSaveInstanceData"), QString());
        return false;
    }
    // What an earlier save of the settings left when it was cut short goes
    // with this one, not only at the next start.
    platform::removeLeftoverTemporaries(QFileInfo(path).absolutePath(), {SettingsFile::FileName()});
    return true;
}

bool ProgramFolders::carryOverInstanceData(const QString &folder)
{
    const SettingsFile::Status status = SettingsFile::Load(SettingsPath(folder), m_settings);
    const bool read = status == SettingsFile::Status::Loaded || status == SettingsFile::Status::Mended;
    if (read)
        m_uids.setCounter(m_settings.InstanceObjectCounter);
    return read;
}

int ProgramFolders::instanceDataVersionIn(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    ProgramSettings scratch;
    const SettingsFile::Status status = SettingsFile::Load(withSlash(folder) + SettingsFile::FileName(), scratch);
    if (status != SettingsFile::Status::Loaded && status != SettingsFile::Status::Mended)
        return 0;
    return std::max(0, int(scratch.version));
}

void ProgramFolders::AddRecentFile(const QString &path)
{
    m_settings.AddRecentFile(path);
}

bool ProgramFolders::GetRecentFile(int i, QString &out) const
{
    if (i < 0 || i >= m_settings.recentFiles.size())
        return false;
    out = m_settings.recentFiles[i];
    return true;
}

void ProgramFolders::ClearRecentFiles() { m_settings.recentFiles.clear(); }

void ProgramFolders::saveInForce()
{
    if (m_settingsInForce)
        SaveInstanceData();
}
