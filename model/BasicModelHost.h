#pragma once
// The ModelHost used until the program controller installs its own, and by
// tests: a UidSource, the default interval table, settings held in memory, no
// repair, and a shell and player that tests can watch.
#include "model/ModelHost.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <memory>

class QSoundEffect;

class BasicModelHost : public ModelHost
{
public:
    BasicModelHost();
    ~BasicModelHost() override;

    CompUID NewUID() override { return m_uids.next(); }
    std::int32_t IntervalMinutes(int index) override;
    std::int32_t SettingInt(const QString &key) override { return m_ints.value(key, 0); }
    QString SettingText(const QString &key) override { return m_texts.value(key); }
    void SetSettingInt(const QString &key, std::int32_t value) override { m_ints.insert(key, value); }
    bool RepairChapter(Chapter &chapter) override;
    bool OpenWithShell(const QString &target) override;
    bool PlaySoundAsync(const QString &path) override;
    void StopSound() override;
    platform::CMetaDraw *TemplateIdeaCanvas() override { return m_templateCanvas; }
    void SetTemplateIdeaCanvas(platform::CMetaDraw *canvas) { m_templateCanvas = canvas; }

    // Test controls.
    void SetSettingText(const QString &key, const QString &value) { m_texts.insert(key, value); }
    void SetInterval(int index, std::int32_t minutes);
    // When set, OpenWithShell and PlaySoundAsync only record what they were
    // asked (the default for tests: no desktop, no audio device).
    void SetRecordOnly(bool recordOnly) { m_recordOnly = recordOnly; }
    const QStringList &Opened() const { return m_opened; }
    const QStringList &Played() const { return m_played; }
    int RepairCount() const { return m_repairs; }
    // Makes the recording player refuse (as when a sound is playing).
    void SetPlayerBusy(bool busy) { m_busy = busy; }
    int StopCount() const { return m_stops; }

private:
    UidSource m_uids;
    std::array<std::int32_t, 12> m_intervals{};
    QHash<QString, std::int32_t> m_ints;
    QHash<QString, QString> m_texts;
    bool m_recordOnly = false;
    bool m_busy = false;
    QStringList m_opened;
    QStringList m_played;
    int m_repairs = 0;
    int m_stops = 0;
    std::unique_ptr<QSoundEffect> m_sound;
    platform::CMetaDraw *m_templateCanvas = nullptr;
};

// Installs a recording BasicModelHost for the lifetime of the scope.
class ScopedModelHost
{
public:
    ScopedModelHost() { m_host.SetRecordOnly(true); ModelHost::setInstance(&m_host); }
    ~ScopedModelHost() { ModelHost::setInstance(nullptr); }
    BasicModelHost *operator->() { return &m_host; }
    BasicModelHost &operator*() { return m_host; }

private:
    BasicModelHost m_host;
};
