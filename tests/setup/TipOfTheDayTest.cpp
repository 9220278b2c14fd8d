/*
 * Checks how a tips file is split into tips and how the tip dialog chooses, shows and remembers
 * one. Text flows from the file's bytes through TipsFile into the dialog, which takes the stored
 * index, moves one tip on and writes the new index back to the settings object it was given. Most
 * dialog tests use settings held in memory, and the last one goes through the real program
 * settings. Tip 0 is the welcome: it appears on the very first showing and is skipped by stepping
 * and wrapping afterwards. The tests reach the dialog's controls by numeric object names, so
 * renaming a control breaks them.
 */
#include "setup/CHtmlStatic.h"
#include "setup/CSymbolButton.h"
#include "setup/DlgTipOfTheDay.h"
#include "controller/InstanceData.h"
#include "setup/ProgramTipSettings.h"
#include "setup/TipsFile.h"

#include "platform/system/AppPaths.h"
#include "platform/system/WorkCount.h"
#include "tests/support/MemoryTipSettings.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The folder must already exist, as no path is created here.
void writeTipBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A tips file of `count` tips ("Tip 0" is the welcome), laid out as the
// shipped one: comment lines on top, blank lines between.
QString tipsFolder(int count)
{
    const QString folder = testenv::freshFolder(u"tips"_qs);
    QByteArray bytes = "; the tips\r\n; second comment\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "\r\nTip " + QByteArray::number(i) + "\r\n";
    writeTipBytes(folder + u"Tips.tip"_qs, bytes);
    return folder;
}

// The line as the dialog returns it: the carriage return and line feed from the file have become
// one line feed.
QString tip(int i) { return QStringLiteral("Tip %1\n").arg(i); }

QString header(const DlgTipOfTheDay &dlg) { return dlg.findChild<CHtmlStatic *>(u"1010"_qs)->htmlText(); }

// Builds the expected header from the dialog's own palette, so the check holds under any colour
// scheme. The rule's colour is written as three decimal numbers. The title is inserted first and
// must not contain a percent marker, or the later values would land in it.
QString headerMarkup(const QWidget &dlg, const char *title)
{
    const QColor s = dlg.palette().color(QPalette::Dark);
    return QStringLiteral("<br><b><font size=\"+8\" face=\"Times New Roman\">%1</font></b><br><font "
                          "color=\"%2,%3,%4\"><hr size=1></font>")
        .arg(QLatin1String(title))
        .arg(s.red())
        .arg(s.green())
        .arg(s.blue());
}

// Ties a dialog to its settings and folder before anything is shown. The dialog works on the
// caller's settings object, so declare that one first: it then outlives the dialog.
struct Showing
{
    Showing(MemoryTipSettings &settings, const QString &folder, const QString &name = u"Tips.tip"_qs)
        : dlg(name, settings)
    {
        dlg.setTipsFolder(folder);
    }
    DlgTipOfTheDay dlg;
};

} // namespace

// Lines that are empty or start with a semicolon, tab or blank are not tips. Only a line that
// ended in the file gets a line feed, so the final "B" comes back without one.
TEST(TipsFile, LinesThatAreTips)
{
    const QString longLine = QString(20000, u'x');
    const struct
    {
        const char *name;
        QString text;
        QStringList tips;
    } cases[] = {
        {"skipped lines", u"; comment\r\n\r\n\tindented\r\n spaced\r\nA\r\n\r\nB"_qs, {u"A\n"_qs, u"B"_qs}},
        {"line feeds only", u"A\nB\n"_qs, {u"A\n"_qs, u"B\n"_qs}},
        {"a lone CR stays", u"A\rB\r\n"_qs, {u"A\rB\n"_qs}},
        {"long line in pieces", longLine + u"\r\n"_qs,
         {QString(9997, u'x'), QString(9997, u'x'), QString(20000 - 2 * 9997, u'x') + u"\n"_qs}},
        {"empty", QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TipsFile::tipsOf(c.text), c.tips) << c.name;
}

TEST(TipsFile, ReadsWindows1252AndOnlyRegularFiles)
{
    const QString folder = testenv::freshFolder(u"tipsfile"_qs);
    // In Windows-1252 these bytes are the euro sign and the curly quotes; read as Latin-1 they
    // would be control characters. The blank after \x80 matters in the source too, because a hex
    // escape swallows every hex digit that follows it.
    writeTipBytes(folder + u"t.tip"_qs, "Price \x80 5, \x93quoted\x94\r\n");
    TipsFile file;
    ASSERT_TRUE(file.Load(folder + u"t.tip"_qs));
    EXPECT_EQ(file.Tip(0), QStringLiteral(u"Price \u20AC 5, \u201Cquoted\u201D\n"));
    EXPECT_EQ(file.Tip(1), QString());
    EXPECT_EQ(file.Tip(-1), QString());

    EXPECT_FALSE(file.Load(folder)); // a folder
    const QString fifo = folder + u"pipe"_qs;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(file.Load(fifo)); // would wait for a writer for ever
    EXPECT_FALSE(file.Load(folder + u"none.tip"_qs));
    // The first load had succeeded, so a count of zero shows that a failed load also drops the
    // earlier tips.
    EXPECT_EQ(file.Count(), 0);
}

TEST(TipsFile, LargeFileIsCappedAndReadInLinearTime)
{
    const QString folder = testenv::freshFolder(u"bigtips"_qs);
    const QByteArray line = "A tip of some length that repeats\r\n\r\n";
    // About twice the limit, so that the cap is sure to take effect.
    writeTipBytes(folder + u"big.tip"_qs, line.repeated(int(2 * TipsFile::kMaxBytes / line.size())));
    // Opened before the load, so that the load's work is counted.
    const platform::WorkCountScope work;
    TipsFile file;
    ASSERT_TRUE(file.Load(folder + u"big.tip"_qs));
    EXPECT_LE(work.steps(), 4u * std::uint64_t(TipsFile::kMaxBytes)) << "the lines are not read in one pass";
    // Rounds up, because the line cut off by the cap still counts as a tip. The repeated text has
    // 37 bytes: a cap of 100 would hold two whole ones and the first 26 bytes of a third, and (100
    // + 36) / 37 is 3.
    EXPECT_EQ(file.Count(), (TipsFile::kMaxBytes + line.size() - 1) / line.size());
}

TEST(TipsFile, ShippedTipsHaveAWelcomeAndTwentyTips)
{
    TipsFile file;
    ASSERT_TRUE(file.Load(platform::AppPaths::resourceFolder() + u"tips/Tips.tip"_qs));
    // The welcome plus twenty tips.
    EXPECT_GE(file.Count(), 21);
    EXPECT_TRUE(file.Tip(0).startsWith(u"<b>Welcome"_qs));
    // A missing line feed would mean a line so long that it was cut into pieces, or a last line
    // that was never ended.
    for (int i = 0; i < file.Count(); ++i)
        EXPECT_TRUE(file.Tip(i).endsWith(u'\n')) << i;
}

TEST(TipOfTheDay, FirstShowingThenTheNextStartUp)
{
    const QString folder = tipsFolder(5);
    MemoryTipSettings settings; // a first run: TipNumber 0, IsNotFirstTimeOpen 0
    {
        Showing s(settings, folder);
        s.dlg.show();
        ASSERT_TRUE(s.dlg.isVisible());
        EXPECT_EQ(s.dlg.tipText(), tip(0));
        EXPECT_EQ(header(s.dlg), headerMarkup(s.dlg, "Welcome"));
        EXPECT_EQ(s.dlg.findChild<CHtmlStatic *>(u"1008"_qs)->htmlText(), tip(0));
        // Set while the dialog is still open, so the welcome counts as seen however the dialog is
        // closed.
        EXPECT_EQ(settings.notFirstTime, 1);
        EXPECT_TRUE(s.dlg.findChild<QCheckBox *>(u"1007"_qs)->isChecked());
        s.dlg.accept();
    }
    // The index of the tip on show is stored, not that of the next one. The next start adds one,
    // which is why it opens with tip 1.
    EXPECT_EQ(settings.tipNumber, 0);
    {
        Showing s(settings, folder);
        s.dlg.show();
        EXPECT_EQ(s.dlg.tipText(), tip(1)); // continues after the welcome
        EXPECT_EQ(header(s.dlg), headerMarkup(s.dlg, "Did you know..."));
        s.dlg.accept();
    }
    EXPECT_EQ(settings.tipNumber, 1);
}

TEST(TipOfTheDay, SteppingWrapsAndSkipsTheWelcome)
{
    const QString folder = tipsFolder(5); // tips 0 to 4
    MemoryTipSettings settings;
    Showing s(settings, folder);
    s.dlg.show();
    EXPECT_EQ(s.dlg.LastIndex(), 4);
    auto *next = s.dlg.findChild<CSymbolButton *>(u"334"_qs);
    auto *previous = s.dlg.findChild<CSymbolButton *>(u"1009"_qs);
    next->click();
    EXPECT_EQ(s.dlg.tipText(), tip(1));
    EXPECT_EQ(header(s.dlg), headerMarkup(s.dlg, "Did you know..."));
    previous->click();
    EXPECT_EQ(s.dlg.tipText(), tip(4)); // previous from the first goes to the last
    next->click();
    EXPECT_EQ(s.dlg.tipText(), tip(1)); // next from the last goes to the first
    // Goes from 1 to 2 and back, the plain steps that involve no wrapping.
    next->click();
    previous->click();
    EXPECT_EQ(s.dlg.CurrentIndex(), 1);
    // The arrows of the symbol font, 16 points at 96 DPI.
    EXPECT_EQ(next->text(), QString(QChar(0x21E8)));
    EXPECT_EQ(previous->text(), QString(QChar(0x21E6)));
    // 16 points at 96 DPI are 16 * 96 / 72 = 21.3 pixels, cut to 21. The minus sign follows the
    // Windows convention for a height that measures the characters and not the whole line.
    EXPECT_EQ(next->fontHeight(), -21);
}

// With 75 stored, the next index would be 76, one past the end. It wraps to 1 and not to 0, so the
// welcome does not come back.
TEST(TipOfTheDay, StoredIndexPastTheEndStartsAgain)
{
    const QString folder = tipsFolder(76); // the last index is 75
    MemoryTipSettings settings;
    settings.tipNumber = 75;
    settings.notFirstTime = 1;
    {
        Showing s(settings, folder);
        s.dlg.show();
        EXPECT_EQ(s.dlg.tipText(), tip(1));
    }
    // Nothing accepted the dialog here, so the index has to be stored without that.
    EXPECT_EQ(settings.tipNumber, 1);

    // The largest int has no successor, so this value must lead to tip 1 without being counted up.
    settings.tipNumber = INT_MAX; // from a damaged settings file
    Showing s(settings, folder);
    s.dlg.show();
    EXPECT_EQ(s.dlg.tipText(), tip(1));
}

TEST(TipOfTheDay, MissingFileDisablesTheButtons)
{
    const QString folder = testenv::freshFolder(u"notips"_qs);
    MemoryTipSettings settings;
    Showing s(settings, folder);
    s.dlg.show();
    // The tip names the file: the whole path in its tool tip, and in its
    // text as much of it as fits the tip's width, its start and its end.
    const auto namesTheFile = [](const DlgTipOfTheDay &dlg, const QString &path) {
        const QString prefix = u"Tips file missing:\r\n\r\n"_qs;
        ASSERT_TRUE(dlg.tipText().startsWith(prefix)) << dlg.tipText().toStdString();
        EXPECT_EQ(dlg.findChild<QWidget *>(u"1008"_qs)->toolTip().toStdString(), path.toStdString());
        const QString shown = dlg.tipText().mid(prefix.size());
        if (shown == path)
            return;
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        ASSERT_GT(cut, 0) << shown.toStdString();
        EXPECT_TRUE(path.startsWith(shown.left(cut))) << shown.toStdString();
        EXPECT_TRUE(path.endsWith(shown.mid(cut + 1))) << shown.toStdString();
        EXPECT_LT(shown.size(), path.size());
    };
    namesTheFile(s.dlg, folder + u"Tips.tip"_qs);
    EXPECT_FALSE(s.dlg.findChild<QPushButton *>(u"334"_qs)->isEnabled());
    EXPECT_FALSE(s.dlg.findChild<QPushButton *>(u"1009"_qs)->isEnabled());

    // This folder is never created: only the length of its name matters, as it makes the path too
    // wide for the tip.
    const QString deepFolder = folder + QString(300, u'd') + u'/';
    Showing deep(settings, deepFolder);
    deep.dlg.show();
    namesTheFile(deep.dlg, deepFolder + u"Tips.tip"_qs);
    EXPECT_TRUE(deep.dlg.tipText().contains(QChar(0x2026))); // shortened to the tip's width
    EXPECT_TRUE(deep.dlg.tipText().endsWith(u"Tips.tip"_qs));

    // Without a file name the dialog falls back to a default one. The path can be asked for
    // without showing anything.
    DlgTipOfTheDay unnamed(QString(), settings);
    EXPECT_TRUE(unnamed.tipsPath().endsWith(u"tips/Tips.txt"_qs));
}

TEST(TipOfTheDay, SwitchedOffItNeverShowsAndStoresNothing)
{
    const QString folder = tipsFolder(5);
    MemoryTipSettings settings;
    settings.showTips = false;
    settings.tipNumber = 3;
    settings.notFirstTime = 1;
    {
        Showing s(settings, folder);
        EXPECT_EQ(s.dlg.exec(), QDialog::Rejected); // at once, never shown
        s.dlg.show();
        EXPECT_FALSE(s.dlg.isVisible());
    }
    // The dialog never appeared, so the stored index must not move on, or tips would be skipped
    // unseen.
    EXPECT_EQ(settings.tipNumber, 3);
    EXPECT_FALSE(settings.showTips);

    // Asked for, it shows anyway, with the box as the setting has it.
    Showing s(settings, folder);
    // Has to come before show, which otherwise does nothing while tips are switched off.
    s.dlg.setForcedShow(1);
    s.dlg.show();
    ASSERT_TRUE(s.dlg.isVisible());
    // The stored 3 was left alone above, so the forced showing continues with 4.
    EXPECT_EQ(s.dlg.tipText(), tip(4));
    EXPECT_FALSE(s.dlg.findChild<QCheckBox *>(u"1007"_qs)->isChecked());
    s.dlg.findChild<QCheckBox *>(u"1007"_qs)->setChecked(true);
    // Closing through the button stores both the ticked box and the index of the tip shown.
    s.dlg.findChild<QPushButton *>(u"1"_qs)->click();
    EXPECT_TRUE(settings.showTips);
    EXPECT_EQ(settings.tipNumber, 4);
}

// The same steps through the adapter: changes made in the dialog must arrive in the
// ProgramSettings object it wraps. A stored 2 shows tip 3, and 3 is what gets stored.
TEST(TipOfTheDay, SettingsTravelThroughTheProgramSettings)
{
    ProgramSettings stored;
    stored.data.ShowTipsAtStartup = true;
    stored.data.TipNumber = 2;
    stored.IsNotFirstTimeOpen = 1;
    ProgramTipSettings settings(stored);
    {
        DlgTipOfTheDay dlg(u"Tips.tip"_qs, settings);
        dlg.setTipsFolder(tipsFolder(5));
        dlg.show();
        EXPECT_EQ(dlg.tipText(), tip(3));
        dlg.findChild<QCheckBox *>(u"1007"_qs)->setChecked(false);
        dlg.accept();
    }
    EXPECT_EQ(stored.data.TipNumber, 3u);
    EXPECT_FALSE(stored.data.ShowTipsAtStartup);
    EXPECT_EQ(stored.IsNotFirstTimeOpen, 1);
}
