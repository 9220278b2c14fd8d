/*
 * Opens the hyperlink details dialog on a link kept by the fixture and checks what it shows, what
 * it lets the user edit and what pressing OK writes back. Each test prepares the link and the
 * clipboard first and constructs the dialog afterwards, because the fields and any paste are
 * already checked right after construction. The link outlives the dialogs, so it is where the
 * effect of OK is read, while the notices recorded by ui show whether a paste or a refusal was
 * reported.
 */
#include "editor/DlgDetailsHyperlink.h"
#include "tests/editor/EditorCardFixture.h"

#include "model/Chapter.h"
#include "model/Hyperlink.h"
#include "tests/support/Screenshots.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace {

using Ctl = DlgDetailsHyperlink::Control;

// Holds the link that the dialogs edit. Google Test builds a new fixture for each test, so a
// target set in one test does not reach the next.
class HyperlinkDetails : public editortest::EditorCardFixture
{
protected:
    void clipboardText(const QString &text)
    {
        auto content = std::make_unique<QMimeData>();
        content->setText(text);
        clipboard.setContent(std::move(content));
    }
    void makeWormhole(const CompUID &card)
    {
        // The chapter UID and path are fixed and not taken from the chapter that openCard adds, so
        // only the card UID differs between the cases.
        link.setChapterUID({1600000000u, 2u});
        link.setCardUID(card);
        link.setChapterFileORWebpageName(QStringLiteral("/chapters/biology.chp"));
        link.SetPoint(8120, 8240);
    }
    Card *openCard(const QString &title)
    {
        auto chapter = std::make_unique<Chapter>();
        auto made = std::make_unique<Card>();
        made->SetTitle(title);
        // The plain pointer is taken before InsertCard, which is handed the owning pointer itself
        // and may leave it empty.
        Card *raw = made.get();
        chapter->InsertCard(made, nullptr, 2);
        pc.chapters().AddChapter(std::move(chapter));
        return raw;
    }
    // Clicks the real button, so the dialog's own OK handling runs. A dialog that refuses keeps
    // its initial result of 0, which is Rejected, and this returns false.
    bool pressOk(DlgDetailsHyperlink &dlg)
    {
        dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return dlg.result() == QDialog::Accepted;
    }

    Hyperlink link;
};

} // namespace

TEST_F(HyperlinkDetails, AWormholeIsShownReadOnlyWithItsCardName)
{
    const CompUID inOpenChapter = openCard(QStringLiteral("Cell division"))->GetUID();
    // The last case has a zero first part and a nonzero second part, yet must still count as no
    // card.
    const struct
    {
        const char *name;
        CompUID card;
        QString shown;
    } cases[] = {
        {"card in an open chapter", inOpenChapter, QStringLiteral("Cell division")},
        {"card in no open chapter", {1600000000u, 99u}, QStringLiteral("??? (Card Not in an open chapter)")},
        {"no card", {0u, 5u}, QStringLiteral("N/A")},
    };
    for (const auto &c : cases) {
        makeWormhole(c.card);
        // Gives the dialog something it could paste, so an unwanted paste would show in the
        // location and in the notices.
        clipboardText(QStringLiteral("unrelated clipboard text"));
        DlgDetailsHyperlink dlg(pc.chapters(), link, &canvas);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Details of Hyperlink Wormhole"));
        EXPECT_EQ(dlg.Edit(Ctl::kCardName)->text(), c.shown) << c.name;
        EXPECT_EQ(dlg.Edit(Ctl::kLocation)->text(), QStringLiteral("/chapters/biology.chp")) << c.name;
        EXPECT_EQ(dlg.Edit(Ctl::kChapterUid)->text(), FormatCompUID(1600000000u, 2u));
        EXPECT_EQ(dlg.Edit(Ctl::kCardUid)->text(), FormatCompUID(c.card));
        EXPECT_EQ(dlg.Edit(Ctl::kExitX)->text(), QStringLiteral("8120"));
        EXPECT_EQ(dlg.Edit(Ctl::kExitY)->text(), QStringLiteral("8240"));
        for (Ctl id : {Ctl::kLocation, Ctl::kChapterUid, Ctl::kCardUid, Ctl::kCardName, Ctl::kExitX, Ctl::kExitY})
            EXPECT_TRUE(dlg.Edit(id)->isReadOnly()) << c.name << ' ' << int(id);
        EXPECT_FALSE(dlg.findChild<QPushButton *>(QStringLiteral("button1001"))->isEnabled());

        // Whatever is typed, a wormhole keeps its target file.
        dlg.Edit(Ctl::kLocation)->setText(QStringLiteral("typed over"));
        // The read-only flag stops typing but not setText, so the field really holds other text
        // here and OK itself has to leave the link's file alone.
        EXPECT_TRUE(pressOk(dlg)) << c.name;
        EXPECT_EQ(link.getChapterFileORWebpageName(), QStringLiteral("/chapters/biology.chp"));
    }
    // Nothing clears the notices inside the loop, so this covers all three cases at once.
    EXPECT_TRUE(ui->noticeTexts().isEmpty());
}

TEST_F(HyperlinkDetails, OnlyALinkWithoutALocationTakesTheClipboard)
{
    clipboardText(QStringLiteral("https://example.org/notes"));
    {
        DlgDetailsHyperlink dlg(pc.chapters(), link, &canvas);
        EXPECT_FALSE(dlg.Edit(Ctl::kLocation)->isReadOnly());
        EXPECT_TRUE(dlg.findChild<QPushButton *>(QStringLiteral("button1001"))->isEnabled());
        EXPECT_EQ(dlg.Edit(Ctl::kLocation)->text(), QStringLiteral("https://example.org/notes"));
        // The pasted text is also fully selected, so typing replaces it.
        EXPECT_EQ(dlg.Edit(Ctl::kLocation)->selectedText(), QStringLiteral("https://example.org/notes"));
        EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Pasted clipboard text")});
        dlg.show();
        testenv::saveScreenshot(dlg, QStringLiteral("hyperlink-details"), 2.0);
        EXPECT_TRUE(pressOk(dlg));
    }
    EXPECT_EQ(link.getChapterFileORWebpageName(), QStringLiteral("https://example.org/notes"));

    // Looking at a link that has its target and pressing OK changes nothing,
    // whatever the clipboard holds; the target is selected, so typing replaces it.
    ui->clear();
    // Differs from the stored target, so taking the clipboard again would change the field.
    clipboardText(QStringLiteral("some other copied text"));
    DlgDetailsHyperlink dlg(pc.chapters(), link, &canvas);
    EXPECT_EQ(dlg.Edit(Ctl::kLocation)->selectedText(), QStringLiteral("https://example.org/notes"));
    EXPECT_TRUE(ui->noticeTexts().isEmpty());
    EXPECT_TRUE(pressOk(dlg));
    EXPECT_EQ(link.getChapterFileORWebpageName(), QStringLiteral("https://example.org/notes"));
}

TEST_F(HyperlinkDetails, ABlankLocationKeepsTheDialogOpen)
{
    // With nothing to paste, the location stays blank and OK has to refuse it.
    clipboard.setContent(nullptr);
    DlgDetailsHyperlink dlg(pc.chapters(), link, &canvas);
    // A dialog that was never shown is not visible either, so the visibility check after OK would
    // fail without this.
    dlg.show();
    EXPECT_FALSE(pressOk(dlg));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ui->noticeTexts(),
              QStringList{QStringLiteral("\r\n\t\tCannot have a blank location to link to\t\t\t\r\n")});
    EXPECT_TRUE(link.getChapterFileORWebpageName().isEmpty());

    // Browse Files fills the location; a cancelled browse leaves it.
    ui->pushText(QStringLiteral("/home/learner/notes.pdf"));
    dlg.OnBrowseFiles();
    ui->pushText(std::nullopt);
    dlg.OnBrowseFiles();
    // Read after both browses: the first path must have survived the cancelled second one.
    EXPECT_EQ(dlg.Edit(Ctl::kLocation)->text(), QStringLiteral("/home/learner/notes.pdf"));
    EXPECT_TRUE(pressOk(dlg));
    EXPECT_EQ(link.getChapterFileORWebpageName(), QStringLiteral("/home/learner/notes.pdf"));
}
