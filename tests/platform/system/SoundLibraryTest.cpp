// The sound library the programs load beside them at the first sound: the
// build's library is found and kept, and a folder without it (or with a file
// of its name that is no library of ours) gives no sound, with its reason
// and without a box, a crash or a recording started.
#include "model/WaveSoundPlayer.h"
#include "platform/system/SoundLibrary.h"
#include "platform/system/VoiceDevice.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::soundlibrary::fileName;
using platform::soundlibrary::load;

TEST(SoundLibrary, TheBuiltLibraryIsFoundBesideTheStudyProgramAndKept)
{
    // The test programs are built one folder away from the study program.
    const QString folder = QCoreApplication::applicationDirPath() + u"/../app/"_qs;
    QString error;
    platform::SoundBackend *backend = load(folder, &error);
    ASSERT_NE(backend, nullptr) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(load(folder), backend);
}

TEST(SoundLibrary, AMissingOrForeignLibraryIsNoSoundWithItsReason)
{
    const QString empty = testenv::freshFolder(u"no sound library"_qs);
    const QString foreign = testenv::freshFolder(u"foreign sound library"_qs);
    testenv::writeFile(foreign + fileName(), "not a shared library");
    const struct
    {
        QString folder;
        const char *reason;
    } cases[] = {{empty, "is missing"}, {foreign, "cannot be used"}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(load(c.folder, &error), nullptr) << c.reason;
        EXPECT_TRUE(error.contains(c.folder + fileName())) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }

    // Without a backend nothing plays or records, and nobody is asked.
    platform::ScopedRecordingUi ui;
    const QString wave = empty + u"sound.wav"_qs;
    testenv::writeFile(wave, "RIFF");
    WaveSoundPlayer player(nullptr);
    EXPECT_FALSE(player.playAsync(wave));
    player.Stop();
    platform::QtVoiceDevice device(nullptr, nullptr);
    EXPECT_FALSE(device.hasInput());
    platform::PcmFormat format;
    QString why;
    EXPECT_FALSE(device.startInput(format, &why));
    EXPECT_EQ(why, u"No sound input device was found."_qs);
    why.clear();
    EXPECT_FALSE(device.play(wave, &why));
    EXPECT_EQ(why, u"No sound output device was found."_qs);
    EXPECT_EQ(ui->boxCount(), 0);
}
