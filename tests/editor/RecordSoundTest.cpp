// The voice recorder "Add Sound - Record Voice" over a fake sound input, and
// the sound it gives a card.
#include "editor/DlgRecordSound.h"
#include "editor/WaveFile.h"
#include "model/ComplexEnhancer.h"
#include "platform/system/AppPaths.h"
#include "tests/support/CardWindowFixture.h"
#include "tests/support/FakeVoiceDevice.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using cardwindowtest::CardWindowFixture;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file shows up as a failed size
// or content check and not as an error here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The length is in bytes, not samples: at 16 bits, tone(4000, 10) is 2000 sample values.
QByteArray tone(int bytes, char value) { return QByteArray(bytes, value); }

// Files in the temp folder and in the program folder, by name.
QStringList tempFiles() { return QDir(platform::AppPaths::tempFolder()).entryList(QDir::Files); }

// The dialogs of these tests share one fake device and one recording UI. Both are new for each
// test, but the program folder and the temp folder on disk are not.
class RecordSound : public ::testing::Test
{
protected:
    RecordSound()
    {
        // Files outlive a test, and the tests check that "sf.wav" and the temp files are gone, so
        // leftovers of an earlier run must go first. `folder` is already set here, because member
        // initializers run before the constructor's body.
        QFile::remove(folder + QStringLiteral("sf.wav"));
        for (const QString &f : tempFiles())
            QFile::remove(platform::AppPaths::tempFolder() + f);
    }
    // Records `pcm` in one go and saves it; the dialog's result path.
    QString recordAndSave(const QByteArray &pcm)
    {
        // The fourth argument is the folder in which the file question starts, as the loading test
        // shows. Here it is the same as the third.
        DlgRecordSound dialog(nullptr, device, folder, folder);
        dialog.Record();
        EXPECT_TRUE(dialog.isRecording());
        device.feed(pcm);
        dialog.Stop();
        // Saving also ends the dialog with Accepted, so the path can be read straight afterwards
        // without pressing a button.
        EXPECT_TRUE(dialog.saveRecording());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.GetPath();
    }

    platform::ScopedRecordingUi ui;
    // The dialog works on this very object, which is why feed() reaches a running recording and
    // `recording` and `played` show what the dialog did.
    FakeVoiceDevice device;
    QString folder = platform::AppPaths::programFolder();
};

} // namespace

TEST_F(RecordSound, SaveLeavesOneValidSfWavAndNoTemporaryFileAndTheLatestWins)
{
    const QString first = recordAndSave(tone(4000, 10));
    EXPECT_EQ(first, folder + QStringLiteral("sf.wav"));
    QByteArray bytes = readAll(first);
    EXPECT_TRUE(wavefile::isRiffWave(bytes));
    // The samples follow a header of 44 bytes, so 4000 bytes of sound make a file of 4044 bytes
    // and mid(44) is exactly what was fed.
    EXPECT_EQ(bytes.size(), 44 + 4000);
    EXPECT_EQ(bytes.mid(44), tone(4000, 10));
    EXPECT_TRUE(tempFiles().isEmpty());
    // `started` holds the format the dialog asked the device for. It is half the 22050 Hz that a
    // default wavefile::Format has.
    EXPECT_EQ(device.started.sampleRate, 11025);
    EXPECT_EQ(device.started.bitsPerSample, 16);

    // The second recording is shorter on purpose: if the old file were overwritten without being
    // cut, its size would stay 4044 instead of 3044.
    const QString second = recordAndSave(tone(3000, 20));
    EXPECT_EQ(second, first);
    bytes = readAll(second);
    EXPECT_EQ(bytes.size(), 44 + 3000);
    EXPECT_EQ(bytes.mid(44), tone(3000, 20));
    EXPECT_TRUE(tempFiles().isEmpty());
    // A temporary file must appear neither beside the result nor in the current directory, which
    // may be another folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("temp.wav")));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/temp.wav")));
    EXPECT_EQ(ui->boxCount(), 0);
}

TEST_F(RecordSound, TheCloseBoxEnterAndAFailedSaveLeaveNothingBehindAndGiveNoPath)
{
    {
        // Closing in the middle of a recording: the dialog has to stop the device and delete its
        // partly written file by itself, since Stop() is never called.
        DlgRecordSound dialog(nullptr, device, folder, folder);
        dialog.show();
        dialog.Record();
        device.feed(tone(2000, 1));
        // The file has to exist while recording, or the later check for an empty temp folder would
        // prove nothing.
        ASSERT_FALSE(dialog.recordingFile().isEmpty());
        EXPECT_TRUE(QFile::exists(dialog.recordingFile()));
        dialog.close(); // the caption's close box
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.GetPath().isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty());
        EXPECT_FALSE(device.recording);
    }
    {
        DlgRecordSound dialog(nullptr, device, folder, folder);
        dialog.show();
        dialog.Record();
        device.feed(tone(2000, 1));
        dialog.Stop();
        // Enter accepts the dialog without saving. Accepted alone therefore does not mean there is
        // a sound; a caller has to look at GetPath() as well.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.GetPath().isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty());
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("sf.wav")));
    }
    {
        // "sf.wav" is a folder: the save says so and hands on no path.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sf.wav")));
        DlgRecordSound dialog(nullptr, device, folder, folder);
        dialog.show();
        dialog.Record();
        device.feed(tone(2000, 1));
        // The save is asked for while the recording still runs, with no Stop() before it.
        EXPECT_FALSE(dialog.saveRecording());
        EXPECT_EQ(ui->lastBoxText(), QStringLiteral("The recording could not be saved."));
        EXPECT_TRUE(dialog.GetPath().isEmpty());
        // After a failed save the dialog stays open, and the temp file goes when it is closed.
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
        EXPECT_TRUE(tempFiles().isEmpty());
        // QFile::remove() in the fixture's constructor cannot delete a folder, so without this
        // line later tests could not save their "sf.wav".
        QDir(folder + QStringLiteral("sf.wav")).removeRecursively();
    }
    {
        // Nothing recorded yet.
        DlgRecordSound dialog(nullptr, device, folder, folder);
        // The disabled button and the refusal inside saveRecording() are checked apart, because
        // code can call the method without the button.
        EXPECT_FALSE(dialog.saveButton()->isEnabled());
        EXPECT_FALSE(dialog.saveRecording());
        EXPECT_EQ(ui->lastBoxText(),
                  QStringLiteral("Nothing has been recorded yet. Press Record first, or load a WAV file."));
        EXPECT_TRUE(dialog.GetPath().isEmpty());
    }
}

TEST_F(RecordSound, LoadingAFileAsksInTheRecordersWordsKeepsTheDialogOnCancelAndRefusesWhatIsNoWave)
{
    const QString files = testenv::freshFolder(QStringLiteral("chosen"));
    const QString wave = files + QStringLiteral("voice.wav");
    {
        QFile f(wave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header is given the number of sample bytes that follow it, here 2000, in the default
        // format.
        f.write(wavefile::header({}, 2000) + tone(2000, 5));
    }
    const QString text = files + QStringLiteral("notes.wav");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name ends in ".wav" but the content has no RIFF header, so the refusal must come
        // from the content and not from the extension.
        f.write("these are no samples at all, only words");
    }
    // A folder different from the program folder, so that the check of `asked.folder` can tell
    // which of the two the dialog passed on.
    const QString working = testenv::freshFolder(QStringLiteral("working"));
    DlgRecordSound dialog(nullptr, device, folder, working);
    dialog.show();
    // The answer is queued before the question is asked; an empty optional stands for Cancel.
    ui->pushText(std::nullopt);
    EXPECT_FALSE(dialog.LoadFromFile());
    EXPECT_TRUE(dialog.isVisible());
    const auto &asked = ui->entries().last();
    EXPECT_EQ(asked.kind, platform::RecordingUiServices::Kind::OpenFile);
    // The four leading spaces are part of the expected title.
    EXPECT_EQ(asked.title, QStringLiteral("    Please specify 'WAV' file to load"));
    EXPECT_EQ(asked.text, QStringLiteral("Wav Files (*.wav)"));
    EXPECT_EQ(asked.folder, working);

    // Two kinds of refusal: a file with the wrong content, and a folder, which cannot be read as a
    // file. The box's detail names the refused path.
    for (const QString &refused : {text, folder}) {
        ui->pushText(refused);
        EXPECT_FALSE(dialog.LoadFromFile());
        EXPECT_EQ(ui->lastBoxText(), QStringLiteral("This file is not a WAV sound and cannot be added."));
        EXPECT_EQ(ui->lastBoxDetail(), refused);
        EXPECT_TRUE(dialog.isVisible());
    }
    // The same dialog is used again, which shows that neither Cancel nor a refusal spoiled it.
    ui->pushText(wave);
    EXPECT_TRUE(dialog.LoadFromFile());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A loaded file is handed on under its own path and is not copied to "sf.wav".
    EXPECT_EQ(dialog.GetPath(), wave);
}

TEST_F(RecordSound, ARecordingThatReachesTheCapStopsAndSaysSo)
{
    // The last argument lowers the cap to 5000 sample bytes, so the test need not feed the real
    // maximum.
    DlgRecordSound dialog(nullptr, device, folder, folder, 5000);
    dialog.Record();
    device.feed(tone(3000, 7));
    EXPECT_TRUE(dialog.isRecording());
    // 3000 + 3000 would be 6000 bytes. Just 2000 of the second block fit, and reaching the cap
    // stops both the dialog and the device.
    device.feed(tone(3000, 8));
    EXPECT_FALSE(dialog.isRecording());
    EXPECT_FALSE(device.recording);
    EXPECT_EQ(dialog.statusText(), DlgRecordSound::limitText());
    EXPECT_TRUE(dialog.playButton()->isEnabled());
    dialog.Play();
    EXPECT_EQ(device.played.size(), 1);
    ASSERT_TRUE(dialog.saveRecording());
    // What was recorded up to the cap is kept and can be saved: 44 + 5000 = 5044 bytes.
    EXPECT_EQ(readAll(dialog.GetPath()).size(), 44 + 5000);
    // The real cap stays below 2147483647, so a byte count still fits a signed 32-bit number.
    EXPECT_LT(DlgRecordSound::kMaxRecordingBytes, 0x7FFFFFFFu);
}

TEST_F(RecordSound, WithoutAnInputDeviceRecordIsOffAndTheDialogSaysSo)
{
    // Set before the dialog is built, so the dialog finds no input from the start.
    device.input = false;
    DlgRecordSound dialog(nullptr, device, folder, folder);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.recordButton()->isEnabled());
    EXPECT_TRUE(dialog.loadButton()->isEnabled());
    EXPECT_EQ(dialog.statusText(),
              QStringLiteral("No sound input device was found. You can still load a WAV file."));
    // Calling Record() directly goes past the disabled button; the method has to refuse too.
    dialog.Record();
    EXPECT_FALSE(dialog.isRecording());
    EXPECT_FALSE(testenv::saveScreenshot(dialog, QStringLiteral("record-voice-no-input")).isEmpty());

    // An input that exists but will not open says why instead.
    device.input = true;
    // Now a device is reported, but starting it fails, which must give a different text from
    // having no device.
    device.failStart = true;
    DlgRecordSound failing(nullptr, device, folder, folder);
    failing.Record();
    EXPECT_FALSE(failing.isRecording());
    EXPECT_EQ(failing.statusText(), QStringLiteral("The sound input device could not be opened."));
    // Both dialogs still exist here, so the empty temp folder is not the work of their
    // destructors.
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(RecordSound, Screenshot)
{
    DlgRecordSound dialog(nullptr, device, folder, folder);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.Record();
    // 22050 bytes at 16 bits are 11025 samples, one second for one channel at 11025 Hz.
    device.feed(tone(22050, 3));
    dialog.Stop();
    EXPECT_FALSE(testenv::saveScreenshot(dialog, QStringLiteral("record-voice")).isEmpty());
}

namespace {

// Runs the sound commands of a real card window, with the recorder dialog replaced by a function
// that returns a path. An empty path means that nothing was recorded.
class CardSound : public CardWindowFixture
{
protected:
    CardSound()
    {
        // Puts an icon picture for sounds into the program folder before a test adds one.
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(Qt::gray);
        icon.save(platform::AppPaths::programFolder() + QStringLiteral("cewav.bmp"), "BMP");
        // Empties the UI log, so boxCount() starts from zero in the test.
        ui->clear();
    }
    // The installed function may hold references to locals of the test body and to this fixture,
    // so it is taken out before the base class is torn down.
    ~CardSound() override { pc.setSoundRecorderWindow({}); }

    // The recorder gives a new "sf.wav" holding `pcm` each time it runs.
    void recordEachTime(std::function<QByteArray()> pcm)
    {
        pc.setSoundRecorderWindow([this, pcm] {
            const QString path = platform::AppPaths::programFolder() + QStringLiteral("sf.wav");
            QFile f(path);
            // If the file cannot be written, the empty path goes back before `runs` is raised, so
            // `runs` counts successful recordings.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QString();
            const QByteArray samples = pcm();
            f.write(wavefile::header({}, std::uint32_t(samples.size())) + samples);
            ++runs;
            return path;
        });
    }
    // Skips objects marked as deleted, since the card can still list them. The pointers belong to
    // the card, so the tests ask again after each command.
    QList<ComplexEnhancer *> sounds()
    {
        QList<ComplexEnhancer *> found;
        for (int i = 0; i < card().ObjectCount(); ++i)
            if (CardObject *o = card().objectAt(i); !o->IsDeleted() && o->Kind() == CardObject::KindComplexEnhancer)
                found << static_cast<ComplexEnhancer *>(o);
        return found;
    }
    static QByteArray bytesOf(const ComplexEnhancer &sound)
    {
        // This constructor copies the bytes, so the result stays valid when the sound changes or
        // goes away.
        return QByteArray(reinterpret_cast<const char *>(sound.getDataBuffer().Data()),
                          qsizetype(sound.getDataBuffer().Size()));
    }
    int runs = 0;
};

} // namespace

TEST_F(CardSound, TheSoundCommandAddsOneRecordingAsOneUndoStepAndItSurvivesTheChapterFile)
{
    // Each run takes the next value, 40 and then 41, so the two recordings have equal length but
    // different bytes.
    char level = 40;
    recordEachTime([&] { return tone(3000, level++); });
    state().setCurrentIdea(answer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersComplexSound"));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(sounds().size(), 1);
    const QByteArray first = bytesOf(*sounds()[0]);
    // The card object keeps the whole file with its header, 44 + 3000 bytes, and not just the
    // samples.
    EXPECT_EQ(first, readAll(platform::AppPaths::programFolder() + QStringLiteral("sf.wav")));
    EXPECT_EQ(sounds()[0]->getFileType(), QStringLiteral(".wav"));
    EXPECT_EQ(sounds()[0]->getMajorType(), 1);
    EXPECT_NE(handleOf(sounds()[0]), 0);

    // A second recording reuses "sf.wav" and leaves the first sound as it was.
    state().setCurrentIdea(detail);
    // A different command name from the first, leading to the same recorder.
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersSound"));
    ASSERT_EQ(sounds().size(), 2);
    EXPECT_EQ(bytesOf(*sounds()[0]), first);
    EXPECT_NE(bytesOf(*sounds()[1]), first);

    // One undo takes the second away.
    pc.SetMode(ProgramController::Navigation, 0);
    window().OnFrameCommand(QStringLiteral("EditUndo"));
    QApplication::processEvents();
    ASSERT_EQ(sounds().size(), 1);
    EXPECT_EQ(bytesOf(*sounds()[0]), first);

    // Saved and read back, the chapter plays the same bytes.
    ASSERT_TRUE(window().CommitDrawingToCard());
    const QString path = testenv::freshFolder(QStringLiteral("soundchapter")) + QStringLiteral("sound.chp");
    chapter().SetPath(path);
    ASSERT_TRUE(chapter().ChooseNameAndCreate(true)) << ui->lastBoxText().toStdString();
    chapter().SetModified(true);
    ASSERT_TRUE(chapter().Save()) << ui->lastBoxText().toStdString();
    // The chapter is read from a copy, so `back` does not open the path that chapter() still uses.
    const QString copy = path + QStringLiteral(".copy.chp");
    ASSERT_TRUE(QFile::copy(path, copy));
    Chapter back;
    back.SetPath(copy);
    ASSERT_TRUE(back.Load());
    int found = 0;
    for (int c = 0; c < back.CardCount(); ++c) {
        Card *card = back.CardAt(c);
        for (int i = 0; card && i < card->ObjectCount(); ++i)
            if (card->objectAt(i)->Kind() == CardObject::KindComplexEnhancer && !card->objectAt(i)->IsDeleted()) {
                auto *sound = static_cast<ComplexEnhancer *>(card->objectAt(i));
                EXPECT_EQ(bytesOf(*sound), first);
                // Writes the stored bytes out to a temp file, which has to equal the recorded file
                // again.
                ASSERT_TRUE(sound->PrepareTempFile());
                EXPECT_EQ(readAll(sound->tempFilePath()), first);
                ++found;
            }
    }
    // Just one sound comes back: the one taken away by undo must not return through the file.
    EXPECT_EQ(found, 1);
}

TEST_F(CardSound, NoPathAddsNoSoundAndNoParentSaysSo)
{
    // An empty path is what a cancelled recorder gives: no sound is added and no box is shown.
    pc.setSoundRecorderWindow([] { return QString(); });
    state().setCurrentIdea(answer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersComplexSound"));
    EXPECT_TRUE(sounds().isEmpty());
    EXPECT_EQ(ui->boxCount(), 0);

    // Any other file type asks for nothing.
    recordEachTime([] { return tone(3000, 1); });
    // The type is checked before the recorder runs, as `runs` stays 0. The check ignores case,
    // since ".WAV" is accepted below.
    EXPECT_EQ(card().AddSound(canvas(), *answer, QStringLiteral(".mp3")), nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_NE(card().AddSound(canvas(), *answer, QStringLiteral(".WAV")), nullptr);
    EXPECT_EQ(runs, 1);
}
