// The Export Center: destinations, the page text against golden files, a
// chapter written as linked pages with their pictures, and the failures a
// learner must be told about.
#include "tests/tools/OutputCentresFixture.h"

#include "model/MakerAddresses.h"
#include "model/SystemUtils.h"
#include "platform/browser/CExplorer1.h"
#include "tests/support/Screenshots.h"
#include "tests/support/RecordingShell.h"
#include "tools/CardPictures.h"
#include "tools/DlgExportCenter.h"
#include "tools/ExportPages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace outputtest;
using exportpages::buildPage;
using exportpages::splitDestination;

// A file that cannot be opened gives the same empty bytes as an empty file, so a test that depends
// on the contents has to check for emptiness or for text it expects.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The close address is on a reserved example host, which the page builder treats as not yet
// published. The values also equal the bundled settings file, which a test below compares with
// them.
const exportpages::PageSettings kSettings{QStringLiteral("Quillarbor - Exported Card"),
                                          QStringLiteral("https://www.tarnwickworks.example/quillarbor/")};

// Covers the three path helpers. All of them take the name after the last slash or backslash and
// cut at that name's last dot, unless the dot is its first character.
TEST(ExportPages, DestinationsSplitIntoFolderAndBase)
{
    struct Case
    {
        const char *path, *folder, *base;
    };
    // The folder keeps its closing separator, so folder + base + suffix can be joined directly.
    // Either kind of separator may come last: "mixed/sub\a.b.c" splits after the backslash into
    // "mixed/sub\" and "a.b".
    for (const Case c : {Case{"notes.htm", "", "notes"},              // no folder: the current folder
                         Case{"notes.v2.htm", "", "notes.v2"},        // only the last dot goes
                         Case{"plain", "", "plain"},                  // no dot: its own base
                         Case{"/home/a/out/cards.htm", "/home/a/out/", "cards"},
                         Case{"C:\\work\\cards.htm", "C:\\work\\", "cards"},
                         Case{"mixed/sub\\a.b.c", "mixed/sub\\", "a.b"},
                         Case{"/folder.with.dots/name", "/folder.with.dots/", "name"},
                         Case{"/c/x/.hidden", "/c/x/", ".hidden"}}) { // a leading dot is no extension
        const exportpages::Destination d = splitDestination(QString::fromUtf8(c.path));
        EXPECT_EQ(d.folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(d.base, QString::fromUtf8(c.base)) << c.path;
    }
    // A name with a suffix gets .htm in its place, as ch.v2.chp becomes ch.v2.htm. A name without
    // one comes back unchanged, and so do a bare ".chp" and an empty path.
    struct Default
    {
        const char *chapter, *destination;
    };
    // Only the file name's own suffix goes: a dot in a folder is no extension.
    for (const Default c : {Default{"/c/Biology.chp", "/c/Biology.htm"}, Default{"/c/a.b/notes", "/c/a.b/notes"},
                            Default{"/c/my.folder/chapter", "/c/my.folder/chapter"},
                            Default{"/c/my.folder/ch.v2.chp", "/c/my.folder/ch.v2.htm"},
                            Default{"C:\\my.folder\\chapter", "C:\\my.folder\\chapter"},
                            Default{"/c/my.folder/.chp", "/c/my.folder/.chp"}, Default{".chp", ".chp"},
                            Default{"plain", "plain"}, Default{"", ""}})
        EXPECT_EQ(exportpages::defaultDestination(QString::fromUtf8(c.chapter)), QString::fromUtf8(c.destination))
            << c.chapter;
    struct Title
    {
        const char *path, *title;
    };
    // The title is the bare file name: "C:\notes\Ch.v2.chp" loses its folder and its last suffix
    // and leaves "Ch.v2". A name that is nothing but ".chp" is kept whole, so the title does not
    // end up empty.
    for (const Title c : {Title{"/home/a/Biology.chp", "Biology"}, Title{"/c/my.folder/chapter", "chapter"},
                          Title{"C:\\notes\\Ch.v2.chp", "Ch.v2"}, Title{"/c/x/.chp", ".chp"}, Title{"plain", "plain"}})
        EXPECT_EQ(exportpages::chapterTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

// One golden file per page kind; regenerate by hand, never from this test.
TEST(ExportPages, PagesMatchTheirGoldenTexts)
{
    struct Case
    {
        const char *file;
        // The card's place in its chapter, counted from 1, or 0 for a card exported by itself.
        int k;
        // Set when no card follows, which leaves out the link to the next page. It is independent
        // of k, since a single card has no next page either.
        bool last;
    };
    for (const Case c : {Case{"card.htm", 0, true}, Case{"first.htm", 1, false}, Case{"middle.htm", 2, false},
                         Case{"last.htm", 3, true}}) {
        // A missing golden file reads as empty, so the assertion below stops here with the file's
        // name instead of showing a whole page as the difference.
        const QByteArray expected = readBytes(testenv::fixture(QStringLiteral("tools/fixtures/export/") + c.file));
        ASSERT_FALSE(expected.isEmpty()) << c.file;
        EXPECT_EQ(buildPage(kSettings, QStringLiteral("/c/Biology.chp"), QStringLiteral("2 - Cells"),
                            QStringLiteral("Biology"), c.k, c.last),
                  expected)
            << c.file;
    }
}

// Close closes the page by its own click handler, with or without the
// maker's site; the site is its address only once it is published.
TEST(ExportPages, CloseClosesThePageAndLeadsOnlyToAPublishedSite)
{
    // With an unpublished address the link's target is "#". The handler's "return false" keeps the
    // browser from following it, so a window that refuses to close does not jump to the top.
    const QByteArray unpublished = buildPage(kSettings, QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("b"), 0, true);
    EXPECT_FALSE(unpublished.contains("tarnwickworks.example"));
    EXPECT_TRUE(unpublished.contains("<p align=center><a href=\"#\" onclick=\"window.close();return false;\">Close</a></p>"));
    // The title stays the same and the address moves to an ordinary host, so the address alone
    // accounts for the changed link.
    const exportpages::PageSettings real{kSettings.title, QStringLiteral("https://www.tarnwickworks.com/")};
    EXPECT_TRUE(buildPage(real, QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("b"), 0, true)
                    .contains("<a href=\"https://www.tarnwickworks.com/\" onclick=\"window.close();return false;\">Close</a>"));
}

TEST(ExportPages, TitlesAreEscapedAndLinksEncoded)
{
    // Card 2 with more to follow has both neighbours: the next link must name _3, the previous
    // link _1 and the picture _2.
    const QByteArray page = buildPage(kSettings, QStringLiteral("Ch\u00e4pter <1>"), QStringLiteral("a<b & \"c\""),
                                      QStringLiteral("my #1 caf\u00e9"), 2, false);
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    // Visible text is HTML-escaped while file names in links are percent-encoded. The two must not
    // be swapped: an unencoded # in a link would start a fragment and cut the file name short.
    EXPECT_TRUE(page.contains("Card:<u>a&lt;b &amp; &quot;c&quot;</u>"));
    EXPECT_TRUE(page.contains(QStringLiteral("Chapter:<u>Ch\u00e4pter &lt;1&gt;</u>").toUtf8()));
    // The accented letter becomes %C3%A9, its two UTF-8 bytes, and the blank becomes %20 rather
    // than a plus sign.
    EXPECT_TRUE(page.contains("<a href=\"my%20%231%20caf%C3%A9_3.htm\">Next Card &gt;&gt;</a>"));
    EXPECT_TRUE(page.contains("<a href=\"my%20%231%20caf%C3%A9_1.htm\">&lt;&lt; Previous Card</a>"));
    EXPECT_TRUE(page.contains("<img src=\"my%20%231%20caf%C3%A9_2.jpg\">"));
    // The raw title must not slip through at any other place on the page either.
    EXPECT_FALSE(page.contains("a<b"));
}

TEST(ExportPages, SettingsComeFromTheBundledFileAndRefuseLocalLinks)
{
    const exportpages::PageSettings bundled =
        exportpages::loadPageSettings(QStringLiteral(QB_SOURCE_DIR "/resources/"));
    EXPECT_EQ(bundled.title, kSettings.title);
    EXPECT_EQ(bundled.closeLink, kSettings.closeLink);
    const QString folder = testenv::freshFolder(QStringLiteral("pagesettings"));
    QDir().mkpath(folder + QStringLiteral("export"));
    QFile f(folder + QStringLiteral("export/ExportPage.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the link is unacceptable here. The title from the same file must still be used, so a
    // refused link does not throw away the other setting.
    f.write("[Page]\nTitle=Mine\nCloseLink=file:///etc/passwd\n");
    f.close();
    const exportpages::PageSettings mine = exportpages::loadPageSettings(folder);
    EXPECT_EQ(mine.title, QStringLiteral("Mine"));
    EXPECT_EQ(mine.closeLink, exportpages::defaultPageSettings().closeLink);
}

// Runs the real dialog against recorded message boxes, a recording shell in place of a browser,
// and pictures drawn from the cards. Tests add their chapters first and then call open(). The
// dialog is the last member, so it is destroyed before the shell and the drawn cards it works
// with.
struct ExportCenter : OutputFixture
{
    platform::ScopedRecordingShell shell;
    cardpictures::DrawnCards drawn;
    std::unique_ptr<DlgExportCenter> dialog;

    // The dialog lists the chapters present at this moment. One added later shows up after another
    // refreshChapters().
    void open()
    {
        dialog = std::make_unique<DlgExportCenter>(pc.chapters(), pc.flags(), drawn, kSettings);
        dialog->refreshChapters();
    }
    // Chapters are listed by their full path. A path that is not in the list gives index -1, which
    // clears the selection.
    void choose(const QString &chapterPath)
    {
        dialog->chapterCombo->setCurrentIndex(dialog->chapterCombo->findText(chapterPath));
    }
    QStringList cardEntries() const
    {
        QStringList out;
        for (int i = 0; i < dialog->cardCombo->count(); ++i)
            out << dialog->cardCombo->itemText(i);
        return out;
    }
};

// The colour at the centre of a picture file, or an invalid colour when it
// does not decode.
QColor centreColour(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return {};
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(ExportCenter, AChapterBecomesLinkedPagesWithPictures)
{
    const QString out = testenv::freshFolder(QStringLiteral("three"));
    add(QStringLiteral("/c/Three.chp"), {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    open();
    dialog->destination->setText(out + QStringLiteral("B.htm"));
    // The answer is queued beforehand because the finished box is answered inside ExportChapter().
    // Yes asks to open the result, which the shell records further down.
    ui->pushAnswer(platform::MsgResult::Yes);
    dialog->ExportChapter();

    EXPECT_EQ(ui->boxTexts(), QStringList{DlgExportCenter::kFinishedChapter});
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Quillarbor"));
    QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"B_1.htm", "B_1.jpg", "B_2.htm", "B_2.jpg", "B_3.htm", "B_3.jpg"}));
    // Written together, and nothing of the writing left beside them.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    // Files count from 1 and card colours from 0, so B_1.jpg must show colour 0. The comparison
    // allows a small difference because JPEG does not keep colours exactly.
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(near(centreColour(out + QStringLiteral("B_%1.jpg").arg(k)), qcolourOf(k - 1))) << k;
    const QByteArray first = readBytes(out + QStringLiteral("B_1.htm"));
    const QByteArray middle = readBytes(out + QStringLiteral("B_2.htm"));
    const QByteArray last = readBytes(out + QStringLiteral("B_3.htm"));
    EXPECT_TRUE(first.contains("Next Card &gt;&gt;"));
    EXPECT_FALSE(first.contains("Previous Card"));
    // The next link stands before the previous one on a page that has both.
    EXPECT_LT(middle.indexOf("\"B_3.htm\">Next Card"), middle.indexOf("\"B_1.htm\">&lt;&lt; Previous Card"));
    // A missing text has index -1, which would pass the order check above, so the next link's
    // presence is checked separately.
    EXPECT_GE(middle.indexOf("\"B_3.htm\">Next Card"), 0);
    EXPECT_TRUE(last.contains("&lt;&lt; Previous Card"));
    EXPECT_FALSE(last.contains("Next Card"));
    EXPECT_TRUE(middle.contains("Card:<u>two</u>"));
    // Stops the test here if nothing was opened, since the line below reads the first entry.
    ASSERT_EQ(shell->opened().size(), 1);
    EXPECT_EQ(shell->opened()[0].toLocalFile(), out + QStringLiteral("B_1.htm"));

    // One card: no links at all.
    const QString single = testenv::freshFolder(QStringLiteral("single"));
    add(QStringLiteral("/c/One.chp"), {QStringLiteral("alone")});
    // The dialog is already open, so the new chapter has to be listed before it can be chosen.
    dialog->refreshChapters();
    choose(QStringLiteral("/c/One.chp"));
    // Typed after the chapter is chosen, so the test does not depend on what choosing one puts
    // into the edit.
    dialog->destination->setText(single + QStringLiteral("B.htm"));
    dialog->ExportChapter();
    // A chapter export numbers its pages even when there is one card, so the file is B_1.htm and
    // not B.htm. That card is both first and last and gets neither link.
    const QByteArray alone = readBytes(single + QStringLiteral("B_1.htm"));
    EXPECT_FALSE(alone.contains("<a href=\"B_"));
}

TEST_F(ExportCenter, OneCardIsItsOwnPageAndTheBoxOffersToOpenIt)
{
    const QString out = testenv::freshFolder(QStringLiteral("card"));
    add(QStringLiteral("/c/Bio.chp"), {QStringLiteral("first"), QStringLiteral("second")});
    open();
    // Entry 1 is the second card, so the picture checked below must have colour 1.
    dialog->cardCombo->setCurrentIndex(1);
    // The base is "notes.v2": only .htm is cut off, and the picture becomes notes.v2.jpg. A single
    // card gets no number in its file names.
    dialog->destination->setText(out + QStringLiteral("notes.v2.htm"));
    // No declines the offer to open the page, so the shell must record nothing.
    ui->pushAnswer(platform::MsgResult::No);
    dialog->ExportCard();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgExportCenter::kFinishedCard});
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Quillarbor"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"notes.v2.htm", "notes.v2.jpg"}));
    EXPECT_TRUE(near(centreColour(out + QStringLiteral("notes.v2.jpg")), qcolourOf(1)));
    EXPECT_TRUE(readBytes(out + QStringLiteral("notes.v2.htm")).contains("<img src=\"notes.v2.jpg\">"));
    EXPECT_TRUE(shell->opened().isEmpty());
}

// A chapter without an extension in a folder with dots in its name: the
// export stays in that folder, and the page names the chapter, not the
// folders it lies in.
TEST_F(ExportCenter, AChapterInADottedFolderIsExportedBesideItAndTitledByName)
{
    const QString folder = testenv::freshFolder(QStringLiteral("dotted")) + QStringLiteral("my.folder/");
    ASSERT_TRUE(QDir().mkpath(folder));
    add(folder + QStringLiteral("chapter"), {QStringLiteral("first")});
    open();
    // The chapter has no suffix to replace, so the proposed destination is its own path. The
    // export then adds .htm and .jpg to that name.
    EXPECT_EQ(dialog->destination->text(), folder + QStringLiteral("chapter"));
    ui->pushAnswer(platform::MsgResult::No);
    dialog->ExportCard();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgExportCenter::kFinishedCard});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"chapter.htm", "chapter.jpg"}));
    // Cutting at the folder's dot would have given the base "my" and put my.htm and my.jpg one
    // level up. This looks for such files.
    EXPECT_TRUE(QDir(folder + QStringLiteral("..")).entryList({QStringLiteral("my.*")}, QDir::Files).isEmpty());
    const QByteArray page = readBytes(folder + QStringLiteral("chapter.htm"));
    EXPECT_TRUE(page.contains("Chapter:<u>chapter</u>"));
    // The page may be passed on to others, so the path of the chapter's folder must not appear in
    // it.
    EXPECT_FALSE(page.contains(folder.toUtf8()));

    // The chapter export builds its pages in a separate call, so the title and the missing folder
    // are checked for it as well.
    dialog->destination->setText(folder + QStringLiteral("all.htm"));
    ui->pushAnswer(platform::MsgResult::No);
    dialog->ExportChapter();
    const QByteArray first = readBytes(folder + QStringLiteral("all_1.htm"));
    EXPECT_TRUE(first.contains("Chapter:<u>chapter</u>"));
    EXPECT_FALSE(first.contains(folder.toUtf8()));
}

TEST_F(ExportCenter, AnEmptyDestinationAsksForOneAndFocusesTheEdit)
{
    add(QStringLiteral("/c/Bio.chp"), {QStringLiteral("first")});
    open();
    dialog->destination->clear();
    dialog->ExportChapter();
    dialog->ExportCard();
    // Each of the two exports shows its own box, and neither goes on to write anything under an
    // empty name.
    EXPECT_EQ(ui->boxTexts(), QStringList(2, DlgExportCenter::kNoDestination));
    // focusWidget() gives the child last given the focus inside the dialog, so this holds even
    // though the dialog is not shown.
    EXPECT_EQ(dialog->focusWidget(), dialog->destination);
}

TEST_F(ExportCenter, TitlesWithMarkupAndAFolderWithBlanksGiveWorkingLinks)
{
    // Blanks and # occur in both the folder and the file name, because either one can break a
    // link.
    const QString out = testenv::freshFolder(QStringLiteral("odd")) + QStringLiteral("my exports #1/");
    ASSERT_TRUE(QDir().mkpath(out));
    add(QStringLiteral("/c/Odd.chp"), {QStringLiteral("a<b & \"c\""), QStringLiteral("plain")});
    open();
    dialog->destination->setText(out + QStringLiteral("a b#c.htm"));
    dialog->ExportChapter();
    const QByteArray first = readBytes(out + QStringLiteral("a b#c_1.htm"));
    // The loop below searches this text for links, which makes no sense on the empty bytes of a
    // missing page.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("Card:<u>a&lt;b &amp; &quot;c&quot;</u>"));
    // Every link, resolved against the page's own address, names a file written.
    const QUrl page = QUrl::fromLocalFile(out + QStringLiteral("a b#c_1.htm"));
    // Cuts out the text between the quotes and resolves it as a browser would. The picture
    // "a%20b%23c_1.jpg" turns back into "a b#c_1.jpg" beside the page; with a bare # the rest
    // would be lost as a fragment.
    for (const char *attribute : {"href=\"", "src=\""}) {
        const qsizetype at = first.indexOf(attribute) + qsizetype(qstrlen(attribute));
        const QString target = QString::fromUtf8(first.mid(at, first.indexOf('"', at) - at));
        const QString file = page.resolved(QUrl(target)).toLocalFile();
        EXPECT_TRUE(QFile::exists(file)) << target.toStdString() << " -> " << file.toStdString();
    }
}

TEST_F(ExportCenter, DeletedCardsAreNeitherListedNorExported)
{
    const QString out = testenv::freshFolder(QStringLiteral("deleted"));
    Chapter &chapter =
        add(QStringLiteral("/c/Four.chp"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // Deleting only marks the card. It keeps its place in the chapter, so c is still CardAt(2)
    // although it is listed as entry 2, counted from 1.
    chapter.CardAt(1)->SetDeleted(true);
    open();
    EXPECT_EQ(cardEntries(), (QStringList{"1 - a", "2 - c", "3 - d"}));
    // Entry 2 previews card c, not the deleted b that stands second in the list.
    dialog->cardCombo->setCurrentIndex(1);
    platform::CMetaDraw &preview = dialog->Preview();
    ASSERT_GT(preview.CountObjects(platform::canvas::kCountAll), 0);
    // The fill colour of the first drawn object tells which card is previewed. Colours follow the
    // place in the chapter with deleted cards counted, so c has colour 2.
    preview.SetCurrentHandle(preview.drawing().allHandles().first());
    EXPECT_EQ(preview.GetFillColor(), colourOf(2));

    dialog->destination->setText(out + QStringLiteral("B.htm"));
    dialog->ExportChapter();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"B_1.htm", "B_1.jpg", "B_2.htm", "B_2.jpg", "B_3.htm", "B_3.jpg"}));
    // Pages are numbered without gaps: with b left out, c becomes B_2 and d becomes B_3, which is
    // also the last page.
    EXPECT_TRUE(near(centreColour(out + QStringLiteral("B_2.jpg")), qcolourOf(2)));
    EXPECT_TRUE(readBytes(out + QStringLiteral("B_3.htm")).contains("Card:<u>d</u>"));
    EXPECT_FALSE(readBytes(out + QStringLiteral("B_3.htm")).contains("Next Card"));

    // A card deleted while the list names it is reported, not exported.
    const QString later = testenv::freshFolder(QStringLiteral("later"));
    // Entry 2 is d, CardAt(3) in the chapter. It is deleted after the list was filled and without
    // a refresh, so the dialog has to notice at the export itself.
    dialog->cardCombo->setCurrentIndex(2);
    chapter.CardAt(3)->SetDeleted(true);
    dialog->destination->setText(later + QStringLiteral("D.htm"));
    dialog->ExportCard();
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgExportCenter::kCardGone});
    EXPECT_TRUE(QDir(later).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportCenter, ACardTooLargeForOnePictureIsScaledDownToFit)
{
    const QString out = testenv::freshFolder(QStringLiteral("huge"));
    Chapter &chapter = add(QStringLiteral("/c/Huge.chp"), {QStringLiteral("wide")});
    // Two ideas 20,000 units apart on the diagonal: 400 M pixels at zoom 1.
    chapter.CardAt(0)->setPictureBytes(
        drawingOf({QRect(0, 0, 400, 400), QRect(20000, 20000, 400, 400)}, colourOf(0)));
    open();
    dialog->destination->setText(out + QStringLiteral("Huge.htm"));
    dialog->ExportCard();
    EXPECT_EQ(ui->boxTexts(), QStringList{DlgExportCenter::kFinishedCard});
    const QImage image(out + QStringLiteral("Huge.jpg"));
    ASSERT_FALSE(image.isNull());
    // The drawing is about 20,400 units on each side, roughly 416 million pixels. To stay within
    // 50 million, a square picture can be at most about 7,071 pixels wide.
    EXPECT_LE(qint64(image.width()) * image.height(), 50LL * 1000 * 1000);
    EXPECT_NEAR(double(image.width()) / image.height(), 1.0, 0.01);
    // At that size a 400-unit idea is still about 139 pixels wide, so points 2 pixels from the
    // corners lie well inside the two ideas. The middle lies between them and must be white.
    EXPECT_TRUE(near(image.pixelColor(2, 2), qcolourOf(0)));
    EXPECT_TRUE(near(image.pixelColor(image.width() - 3, image.height() - 3), qcolourOf(0)));
    EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), Qt::white));
    // This is the peak of the whole test process, and the limit is 1 GiB. At 4 bytes a pixel the
    // unscaled picture alone would take about 1.6 GB, so drawing at full size first and shrinking
    // afterwards would show here.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024); // kilobytes
}

TEST_F(ExportCenter, AFolderThatCannotBeWrittenNamesTheFirstFileAndNeverSaysFinished)
{
    const QString own = testenv::freshFolder(QStringLiteral("own"));
    const QString out = testenv::freshFolder(QStringLiteral("readonly"));
    add(QStringLiteral("/c/Three.chp"), {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    open();
    dialog->destination->setText(out + QStringLiteral("B.htm"));
    // Kept so that the folder can be made writable again at the end. The name hides the fixture's
    // open() from here on.
    const auto open = QFile::permissions(out);
    // Root ignores permission bits, so clearing them would prove nothing. As root the test gives
    // the other folder to an ordinary user and exports as that user; otherwise taking away the
    // write permission is enough.
    if (geteuid() == 0)
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), testenv::unprivilegedUser(), testenv::unprivilegedUser()), 0);
    else
        QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The checks come back as a number: 1 for a wrong count of boxes, 2 for a wrong text, 3 for a
    // missing detail and 0 when all is well.
    const int failed = testenv::asUnprivileged(
        [&] {
            ui->clear();
            dialog->ExportChapter();
            if (ui->boxCount() != 1)
                return 1;
            // Three cards with a picture and a page each make six files. The picture of a card is
            // tried before its page, so B_1.jpg is the first to fail.
            if (ui->lastBoxText() != QStringLiteral("6 files could not be written. The first was:\n") + out
                    + QStringLiteral("B_1.jpg"))
                return 2;
            return ui->lastBoxDetail().isEmpty() ? 3 : 0;
        },
        own);
    QFile::setPermissions(out, open);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportCenter, AChapterClosedWhileListedIsReportedAndNothingIsWritten)
{
    const QString out = testenv::freshFolder(QStringLiteral("closed"));
    Chapter &chapter = add(QStringLiteral("/c/Gone.chp"), {QStringLiteral("one"), QStringLiteral("two")});
    open();
    dialog->destination->setText(out + QStringLiteral("B.htm"));
    // Takes the chapter out of the list and destroys it while the dialog still shows it, so the
    // dialog must not use a pointer it kept from before.
    pc.chapters().takeChapter(&chapter).reset();
    dialog->ExportChapter();
    // Filled in again so that an empty destination cannot be the reason why the next export does
    // nothing.
    dialog->destination->setText(out + QStringLiteral("B.htm"));
    dialog->ExportCard(); // the list is empty now: nothing happens
    // One notice for two exports: the first reports the closed chapter and empties the list, the
    // second finds nothing to export.
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgExportCenter::kChapterClosed});
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(dialog->chapterCombo->count(), 0);
}

TEST_F(ExportCenter, CancelSaysHowManyCardsWereExported)
{
    const QString out = testenv::freshFolder(QStringLiteral("cancel"));
    add(QStringLiteral("/c/Three.chp"), {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    open();
    dialog->destination->setText(out + QStringLiteral("B.htm"));
    // The progress is cancelled after one card. That card keeps both its files, and nothing of the
    // second may be left behind.
    ui->cancelProgressAt(1);
    dialog->ExportChapter();
    EXPECT_EQ(ui->boxTexts(), QStringList{"Export stopped: 1 of 3 cards were exported."});
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"B_1.htm", "B_1.jpg"}));
}

TEST_F(ExportCenter, TheFileDialogStartsInTheLastExportFolder)
{
    const QString out = testenv::freshFolder(QStringLiteral("browse"));
    add(QStringLiteral("/c/Bio.chp"), {QStringLiteral("first")});
    open();
    // Answers the first file dialog. No answer is queued for the second, which counts as a cancel.
    ui->pushText(out + QStringLiteral("Picked.htm"));
    dialog->onBrowse();
    EXPECT_EQ(dialog->destination->text(), out + QStringLiteral("Picked.htm"));
    // The folder is taken from the picked path, not from the chapter's own folder.
    EXPECT_EQ(DlgExportCenter::lastExportFolder(), out);
    dialog->onBrowse(); // cancelled: the default name stays
    EXPECT_EQ(dialog->destination->text(), QStringLiteral("/c/Bio.htm"));
    ASSERT_GE(ui->entries().size(), 2);
    // The second dialog is offered the default file name in the last export folder. For /c/Bio.chp
    // that is Bio.htm in the picked folder instead of /c/.
    EXPECT_EQ(ui->entries().last().folder, out + QStringLiteral("Bio.htm"));
}

// The pages read in the program's own HTML view: the picture shows, and the
// next link leads to the next card's page.
TEST_F(ExportCenter, ExportedPagesShowAndLinkInTheHtmlView)
{
    const QString out = testenv::freshFolder(QStringLiteral("view")) + QStringLiteral("shown #1/");
    ASSERT_TRUE(QDir().mkpath(out));
    add(QStringLiteral("/c/Shown.chp"), {QStringLiteral("Cells"), QStringLiteral("Organs")})
        .CardAt(0)
        ->SetTitle(QStringLiteral("Cells & <tissues>"));
    open();
    dialog->resize(dialog->sizeHint());
    testenv::saveScreenshot(*dialog, QStringLiteral("export-center"));
    dialog->destination->setText(out + QStringLiteral("Bio notes.htm"));
    dialog->ExportChapter();

    platform::CExplorer1 view;
    view.resize(700, 500);
    ASSERT_TRUE(view.Navigate(out + QStringLiteral("Bio notes_1.htm")));
    // The view turns the entities back into characters, so the plain text must show the title as
    // it was typed. Without escaping, <tissues> would be taken for a tag and vanish.
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Card:Cells & <tissues>")));
    // Asks the document for the picture under the address its page uses. A valid result means the
    // encoded name led to the file, although the folder's name contains a #.
    const QVariant picture = view.document()->resource(QTextDocument::ImageResource,
                                                       view.source().resolved(QUrl(QStringLiteral("Bio%20notes_1.jpg"))));
    EXPECT_TRUE(picture.isValid());
    testenv::saveScreenshot(view, QStringLiteral("export-page-in-html-view"));
    // Goes to the next page by its relative address, resolved against the current one, as
    // following the link does.
    view.setSource(view.source().resolved(QUrl(QStringLiteral("Bio%20notes_2.htm"))));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Card:Organs")));
}

} // namespace
