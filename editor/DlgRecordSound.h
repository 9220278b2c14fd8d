#pragma once
// "Add Sound - Record Voice": records a short voice note, or takes a WAV file
// the learner picks, for a sound on the card. A recording goes into a
// private file in the temp folder and, on "Save Voice Recording", is renamed
// onto "sf.wav" in the program folder; the card embeds the bytes at once, so
// every recording may reuse that name.
#include "editor/WaveFile.h"
#include "platform/system/VoiceDevice.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class QLabel;
class QPushButton;

class DlgRecordSound final : public QDialog
{
    Q_OBJECT
public:
    // Five minutes of 11025 Hz 16-bit mono; the device may give another
    // format, which the same byte cap then bounds.
    static constexpr std::uint32_t kMaxRecordingBytes = 5u * 60u * 11025u * 2u;

    // `device` is not owned and must outlive the dialog. `programFolder`
    // ends with "/"; the file dialog starts in `workingFolder`.
    DlgRecordSound(QWidget *parent, platform::VoiceDevice &device, const QString &programFolder,
                   const QString &workingFolder, std::uint32_t maxBytes = kMaxRecordingBytes);
    ~DlgRecordSound() override;

    // The file to add after the dialog ends; empty for none.
    QString GetPath() const { return m_path; }

    void Record();
    void Stop();
    void Play();
    // "Save Voice Recording": false, with a box, when nothing was recorded
    // or the file could not be put in place (the dialog stays open).
    bool saveRecording();
    // "Load Sound From File": false when cancelled or refused.
    bool LoadFromFile();

    bool isRecording() const { return m_writer != nullptr; }
    QString statusText() const;
    QString elapsedText() const;
    QPushButton *recordButton() const { return m_record; }
    QPushButton *playButton() const { return m_play; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *loadButton() const { return m_load; }
    // The recording's private file while one exists (else empty).
    QString recordingFile() const { return m_recordingFile; }

    static QString noInputText()
    {
        return QStringLiteral("No sound input device was found. You can still load a WAV file.");
    }
    static QString limitText() { return QStringLiteral("The recording stopped at its limit of five minutes."); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void takeSamples(const QByteArray &pcm);
    void finishRecording();
    void dropRecordingFile();
    void updateControls();
    void setStatus(const QString &text);

    platform::VoiceDevice &m_device;
    QString m_programFolder;
    QString m_workingFolder;
    std::uint32_t m_maxBytes;
    QString m_path;
    QString m_recordingFile;
    bool m_recorded = false; // a finished recording is in m_recordingFile
    bool m_playing = false;
    std::unique_ptr<wavefile::Writer> m_writer;
    wavefile::Format m_format;
    QElapsedTimer m_clock;
    QTimer m_elapsedTimer;
    qint64 m_recordedMs = 0;
    QPushButton *m_record = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_load = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_status = nullptr;
};
