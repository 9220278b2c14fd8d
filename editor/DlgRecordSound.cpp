/*
 * Records voice into a temporary WAV file, plays it back, and leaves in m_path the saved
 * recording, a WAV file the user chose, or nothing. Three members carry the state: m_writer exists
 * only while recording, m_recorded says that m_recordingFile holds a finished recording, and
 * m_playing is set during playback. Samples from the device pass through takeSamples into the
 * writer until Stop, Save, a full file or an error leads to finishRecording. Accepting and
 * rejecting both end in done, which discards what was not saved.
 */
#include "editor/DlgRecordSound.h"

#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPlaceSave = 1026;
constexpr int kPlaceLoad = 392;
constexpr int kPlaceRecorder = 1025;

// Counts in tenths and cuts the rest: 75340 ms is 753 tenths, 600 of them to the minute, which
// gives 1:15.3.
QString minutesAndSeconds(qint64 ms)
{
    const qint64 tenths = ms / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

} // namespace

DlgRecordSound::DlgRecordSound(QWidget *parent, platform::VoiceDevice &device, const QString &programFolder,
                               const QString &workingFolder, std::uint32_t maxBytes)
    : QDialog(parent), m_device(device), m_programFolder(programFolder), m_workingFolder(workingFolder),
      m_maxBytes(maxBytes)
{
    setWindowTitle(QStringLiteral("Add Sound - Record Voice"));
    m_record = new QPushButton(QStringLiteral("&Record"), this);
    m_stop = new QPushButton(QStringLiteral("S&top"), this);
    m_play = new QPushButton(QStringLiteral("&Play"), this);
    m_elapsed = new QLabel(minutesAndSeconds(0), this);
    m_elapsed->setMinimumWidth(m_elapsed->fontMetrics().horizontalAdvance(QStringLiteral("00:00.0")) + 8);
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    // Room for the longest status, so the dialog never cuts one off.
    m_status->setMinimumHeight(2 * m_status->fontMetrics().lineSpacing() + 4);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_save = new QPushButton(QStringLiteral("Save Voice Recording"), this);
    m_load = new QPushButton(QStringLiteral("Load Sound From File"), this);
    // Enter ends the dialog with no sound, as the recorder's window did:
    // none of the buttons takes it.
    for (QPushButton *b : {m_record, m_stop, m_play, m_save, m_load}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *recorder = new QHBoxLayout;
    recorder->addWidget(m_record);
    recorder->addWidget(m_stop);
    recorder->addWidget(m_play);
    recorder->addStretch(1);
    recorder->addWidget(m_elapsed);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_save);
    actions->addWidget(m_load);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(recorder);
    outer->addWidget(m_status);
    outer->addLayout(actions);
    setMinimumWidth(440);

    auto guardedClick = [this](QPushButton *button, int place, void (DlgRecordSound::*run)()) {
        connect(button, &QPushButton::clicked, this, [this, place, run] { platform::guarded(place, [&] { (this->*run)(); }); });
    };
    guardedClick(m_record, kPlaceRecorder, &DlgRecordSound::Record);
    guardedClick(m_stop, kPlaceRecorder, &DlgRecordSound::Stop);
    guardedClick(m_play, kPlaceRecorder, &DlgRecordSound::Play);
    // Save and Load return bool, which guardedClick's pointer to a void method cannot take, so
    // they are connected by hand.
    connect(m_save, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceSave, [this] { saveRecording(); }); });
    connect(m_load, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceLoad, [this] { LoadFromFile(); }); });
    connect(&m_device, &platform::VoiceDevice::samples, this, [this](const QByteArray &pcm) { takeSamples(pcm); });
    connect(&m_device, &platform::VoiceDevice::inputFailed, this, [this](const QString &reason) {
        // finishRecording can set a status of its own, so the reason is set after it or it would
        // be lost.
        finishRecording();
        setStatus(reason);
    });
    connect(&m_device, &platform::VoiceDevice::finished, this, [this] {
        m_playing = false;
        updateControls();
    });
    m_elapsedTimer.setInterval(100);
    connect(&m_elapsedTimer, &QTimer::timeout, this, [this] { m_elapsed->setText(elapsedText()); });

    if (!m_device.hasInput())
        setStatus(noInputText());
    else
        setStatus(QStringLiteral("Press Record and speak; Stop ends the recording."));
    updateControls();
}

DlgRecordSound::~DlgRecordSound()
{
    // The dialog can be destroyed without done having run, so the clean-up is repeated here; after
    // done it finds no writer and no file name. The device is used here and must therefore outlive
    // the dialog.
    m_device.stopPlaying();
    if (m_writer) {
        m_device.stopInput();
        m_writer->finish();
        m_writer.reset();
    }
    dropRecordingFile();
}

QString DlgRecordSound::statusText() const { return m_status->text(); }

QString DlgRecordSound::elapsedText() const
{
    return minutesAndSeconds(m_writer ? m_clock.elapsed() : m_recordedMs);
}

void DlgRecordSound::setStatus(const QString &text) { m_status->setText(text); }

void DlgRecordSound::updateControls()
{
    const bool input = m_device.hasInput();
    m_record->setEnabled(input && !m_writer && !m_playing);
    m_stop->setEnabled(m_writer || m_playing);
    m_play->setEnabled(m_recorded && !m_writer && !m_playing);
    // Save is open during a recording too, because saveRecording ends it first.
    m_save->setEnabled(m_writer || m_recorded);
    m_elapsed->setText(elapsedText());
}

void DlgRecordSound::dropRecordingFile()
{
    // The name is empty before the first recording and after a save, when there is no temporary
    // file to remove.
    if (!m_recordingFile.isEmpty())
        QFile::remove(m_recordingFile);
    m_recordingFile.clear();
    m_recorded = false;
}

void DlgRecordSound::Record()
{
    if (m_writer || !m_device.hasInput())
        return;
    // When this is called during playback, the file being played is removed next, so playing must
    // end first.
    m_device.stopPlaying();
    m_playing = false;
    dropRecordingFile();
    // A name of our own in the private temp folder, made by us alone.
    QTemporaryFile reserve(platform::AppPaths::tempFolder() + QStringLiteral("recording-XXXXXX.wav"));
    // Otherwise reserve would delete the file on leaving this method, and the name would no longer
    // be held for the writer.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        platform::ui().messageWithDetail(QStringLiteral("The recording could not be started."), reserve.errorString());
        return;
    }
    m_recordingFile = reserve.fileName();
    reserve.close();

    platform::PcmFormat pcm;
    QString error;
    // The device fills in pcm, so the writer, which needs the format, can only be made afterwards.
    // A failure from here on must remove the reserved file and, once input runs, stop the input as
    // well.
    if (!m_device.startInput(pcm, &error)) {
        dropRecordingFile();
        setStatus(error);
        updateControls();
        return;
    }
    m_format = {pcm.sampleRate, pcm.channels, pcm.bitsPerSample};
    m_writer = std::make_unique<wavefile::Writer>(m_format, m_maxBytes);
    if (!m_writer->open(m_recordingFile)) {
        const QString why = m_writer->errorString();
        m_device.stopInput();
        m_writer.reset();
        dropRecordingFile();
        platform::ui().messageWithDetail(QStringLiteral("The recording could not be started."), why);
        updateControls();
        return;
    }
    m_clock.start();
    m_elapsedTimer.start();
    setStatus(QStringLiteral("Recording..."));
    updateControls();
}

void DlgRecordSound::takeSamples(const QByteArray &pcm)
{
    // Samples that arrive before the writer exists or after it is gone are dropped.
    if (!m_writer)
        return;
    if (m_writer->append(pcm.constData(), pcm.size()) < 0) {
        const QString why = m_writer->errorString();
        finishRecording();
        setStatus(QStringLiteral("The recording stopped: ") + why);
        return;
    }
    if (m_writer->full()) {
        finishRecording();
        setStatus(limitText());
    }
}

void DlgRecordSound::finishRecording()
{
    if (!m_writer)
        return;
    m_device.stopInput();
    m_elapsedTimer.stop();
    const std::uint32_t bytes = m_writer->dataBytes();
    // The length comes from the data, not the clock: 40000 bytes at 16000 bytes a second are 2500
    // ms. Widening to 64 bits first matters, as a 32-bit product would overflow above about 4.29
    // million bytes.
    m_recordedMs = m_format.bytesPerSecond() > 0 ? qint64(bytes) * 1000 / m_format.bytesPerSecond() : 0;
    const bool ok = m_writer->finish();
    const QString why = m_writer->errorString();
    m_writer.reset();
    // Only a file that finish completed counts as recorded; a failed one is removed, and Play and
    // Save stay disabled.
    m_recorded = ok;
    if (!ok) {
        dropRecordingFile();
        setStatus(QStringLiteral("The recording could not be written: ") + why);
    } else {
        setStatus(QStringLiteral("Recorded. Play listens to it; Save Voice Recording adds it to the card."));
    }
    updateControls();
}

void DlgRecordSound::Stop()
{
    if (m_writer) {
        finishRecording();
        return;
    }
    if (m_playing) {
        m_device.stopPlaying();
        m_playing = false;
        updateControls();
    }
}

void DlgRecordSound::Play()
{
    if (!m_recorded || m_writer)
        return;
    QString error;
    if (!m_device.play(m_recordingFile, &error)) {
        setStatus(error);
        return;
    }
    m_playing = true;
    updateControls();
}

bool DlgRecordSound::saveRecording()
{
    // Saving during a recording ends it first; with none running this does nothing.
    finishRecording();
    platform::UiServices &ui = platform::ui();
    if (!m_recorded) {
        ui.message(QStringLiteral("Nothing has been recorded yet. Press Record first, or load a WAV file."));
        return false;
    }
    m_device.stopPlaying();
    m_playing = false;
    // The name is appended directly, so the folder must end with a separator.
    const QString target = m_programFolder + QStringLiteral("sf.wav");
    if (QFileInfo(target).isDir()) {
        ui.messageWithDetail(QStringLiteral("The recording could not be saved."), target);
        return false;
    }
    // One step that replaces the old recording whole: a rename in place of a
    // delete and a move, so no failure leaves a missing or stale file behind
    // a path that is handed on as if it were good.
    if (std::rename(QFile::encodeName(m_recordingFile).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ui.messageWithDetail(QStringLiteral("The recording could not be saved."), target + QStringLiteral(": ") + why);
        return false;
    }
    // The file now lies at target, so its old name is forgotten before accept leads to done, which
    // removes whatever m_recordingFile still names.
    m_recordingFile.clear();
    m_recorded = false;
    m_path = target;
    accept();
    return true;
}

bool DlgRecordSound::LoadFromFile()
{
    platform::UiServices &ui = platform::ui();
    const QString chosen = ui.openFileName(QStringLiteral("    Please specify 'WAV' file to load"), m_workingFolder,
                                           QStringLiteral("Wav Files (*.wav)"));
    if (chosen.isEmpty())
        return false;
    // The content is checked too, since a file can be named .wav and hold something else.
    if (!QFileInfo(chosen).isFile() || !wavefile::isRiffWaveFile(chosen)) {
        ui.messageWithDetail(QStringLiteral("This file is not a WAV sound and cannot be added."), chosen);
        return false;
    }
    m_path = QFileInfo(chosen).absoluteFilePath();
    accept();
    return true;
}

void DlgRecordSound::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter accepts with an empty path, so an accepted result alone does not mean that there
        // is a sound.
        m_path.clear();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DlgRecordSound::done(int result)
{
    // However the dialog ends, nothing of an unsaved recording stays behind.
    m_device.stopPlaying();
    // The writer has to finish with the file before dropRecordingFile removes it below.
    if (m_writer) {
        m_device.stopInput();
        m_writer->finish();
        m_writer.reset();
    }
    m_elapsedTimer.stop();
    dropRecordingFile();
    if (result != QDialog::Accepted)
        m_path.clear();
    // This comes last because QDialog::done hides the dialog and reports the result, and m_path
    // must be final by then.
    QDialog::done(result);
}
