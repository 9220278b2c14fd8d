#pragma once
// The program folder and the settings of "mcf.ini" in it: reading them at
// start-up (mending or replacing a file that cannot be used), writing them
// atomically, the installer's carry-over and the recent files the settings
// keep. ProgramController owns one (its folders()); a class that needs only
// the folder or the settings takes this object alone.
#include "controller/InstanceData.h"

#include <QString>
#include <QStringList>

#include <functional>

class MessageNotifier;
class UidSource;

class ProgramFolders
{
public:
    // `programFolder` (a trailing "/" is added) holds mcf.ini and the other
    // own files. The UID counter is read from the settings and written back
    // into them; a failed save is told through `notifier`. Both outlive this.
    ProgramFolders(const QString &programFolder, UidSource &uids, MessageNotifier &notifier);
    ProgramFolders(const ProgramFolders &) = delete;
    ProgramFolders &operator=(const ProgramFolders &) = delete;

    // Ends in "/".
    const QString &ProgramFolder() const { return m_programFolder; }

    ProgramSettings &Settings() { return m_settings; }
    InstanceData &Data() { return m_settings.data; }
    const InstanceData &Data() const { return m_settings.data; }

    // Runs each time settings have been read and put in force.
    void setSettingsRead(std::function<void()> read) { m_settingsRead = std::move(read); }

    // Removes the temporary files that saves interrupted by a crash left in
    // the program folder and the card cache folder (only names of the files
    // this program saves there); returns their names. LoadInstanceData runs
    // it first.
    QStringList removeSaveLeftovers() const;
    // The box after a load that corrected values: %1 the file, %2 the keys.
    static const QString kSettingsCorrected;

    // Reads mcf.ini. A missing file (a first run) writes the defaults; an
    // empty, cut-short or oversized one is replaced by the defaults and the
    // box says so; values out of range are corrected and one box names
    // them. False, after a box saying why, when the file cannot be read at
    // all or the settings store cannot be written: start-up ends.
    bool LoadInstanceData();
    // Writes mcf.ini atomically into `folder` ("" for the program folder);
    // false after "FailedSaveInstanceData" when that fails.
    bool SaveInstanceData(const QString &folder = QString());
    // The exit save: only settings that were read, or first written, in
    // this run are saved, so a failed start never overwrites the learner's
    // file.
    void saveInForce();
    // The installer's carry-over: reads the "mcf.ini" of an earlier install
    // in `folder` over the settings, without a box, a save or a change of
    // the program folder. False when there was nothing usable to read; the
    // settings then stay as they were. The exit save stays off either way.
    bool carryOverInstanceData(const QString &folder);
    // The version an "mcf.ini" in `folder` was written by; 0 when there is
    // no such file or it cannot be read.
    static int instanceDataVersionIn(const QString &folder);

    // Recent files, oldest first, no duplicates, the newest ten only: adding
    // one that is there moves it to the newest place.
    void AddRecentFile(const QString &path);
    bool GetRecentFile(int i, QString &out) const;
    void ClearRecentFiles();

private:
    QString SettingsPath(const QString &folder) const;

    QString m_programFolder;
    UidSource &m_uids;
    MessageNotifier &m_notifier;
    ProgramSettings m_settings;
    std::function<void()> m_settingsRead;
    bool m_settingsInForce = false;
    bool m_settingsWritable = true; // false when "mcf.ini" is no file of ours to replace
};
