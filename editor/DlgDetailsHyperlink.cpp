/*
 * Builds the details form in code, fills it from the link and writes an edited location back. The
 * constructor makes the fields read-only and the browse buttons disabled; OnInitDialog then fills
 * them and unlocks the location for a link that is not a wormhole. Widgets are found again by
 * object name, so creation and lookup must form the name in the same way. Pasting, typing and
 * browsing change only the field: the link is written in OnOK, and Cancel leaves it as it was.
 */
#include "editor/DlgDetailsHyperlink.h"

#include "controller/ChapterRegistry.h"
#include "model/Card.h"
#include "model/Hyperlink.h"
#include "platform/canvas/ClipboardPort.h"
#include "platform/system/Guard.h"
#include "platform/system/Numbers.h"
#include "platform/system/UiServices.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Place numbers handed to platform::guarded, a different one for each guarded block of this
// dialog.
constexpr int kGuardInit = 4960;
constexpr int kGuardBrowse = 4961;
constexpr int kGuardOk = 4962;

// Both setObjectName and findChild get their strings here, so a change of the format keeps the two
// in step.
QString controlName(const char *kind, int id) { return QLatin1String(kind) + QString::number(id); }

QString clipboardText()
{
    // The content pointer may be null, and content without text, such as a picture, gives an empty
    // string too, so the caller needs a single test.
    const QMimeData *content = platform::canvas::ClipboardPort::instance().content();
    return content && content->hasText() ? content->text() : QString();
}

} // namespace

DlgDetailsHyperlink::DlgDetailsHyperlink(const ChapterRegistry &chapters, Hyperlink &link, platform::CMetaDraw *canvas,
                                         QWidget *parent)
    : QDialog(parent), m_chapters(chapters), m_link(link), m_canvas(canvas)
{
    setWindowTitle(QStringLiteral("Details of Hyperlink Wormhole"));
    auto *form = new QFormLayout;
    // A field made here cannot be edited until OnInitDialog says so, and it does that for the
    // location alone.
    const auto edit = [&](Control id) {
        auto *line = new QLineEdit(this);
        line->setObjectName(controlName("edit", id));
        line->setReadOnly(true);
        return line;
    };
    auto *location = edit(kLocation);
    auto *browseFiles = new QPushButton(QStringLiteral("Browse Files"), this);
    browseFiles->setObjectName(controlName("button", kBrowseFiles));
    auto *browseWeb = new QPushButton(QStringLiteral("Browse Web"), this);
    browseWeb->setObjectName(controlName("button", kBrowseWeb));
    browseFiles->setEnabled(false);
    browseWeb->setEnabled(false);
    // The location is the one field the learner works in: it gets the width.
    location->setMinimumWidth(360);
    auto *browseRow = new QHBoxLayout;
    browseRow->addStretch(1);
    browseRow->addWidget(browseFiles);
    browseRow->addWidget(browseWeb);
    form->addRow(QStringLiteral("Name of Chapter / File  or  Web page"), location);
    form->addRow(QString(), browseRow);
    form->addRow(QStringLiteral("UID of Chapter"), edit(kChapterUid));
    form->addRow(QStringLiteral("UID of Card"), edit(kCardUid));
    form->addRow(QStringLiteral("Name of Card if applicable (end of wormhole)"), edit(kCardName));
    auto *point = new QHBoxLayout;
    point->addWidget(edit(kExitX));
    point->addWidget(edit(kExitY));
    form->addRow(QStringLiteral("Coordinates if applicable (end of wormhole)"), point);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Browse Web has nothing behind it: a browser cannot hand a page back.
    connect(browseFiles, &QPushButton::clicked, this, &DlgDetailsHyperlink::OnBrowseFiles);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgDetailsHyperlink::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Must come last: OnInitDialog looks the widgets up among the dialog's children, so they must
    // exist and carry their names by now.
    platform::guarded(kGuardInit, [this] { OnInitDialog(); });
}

DlgDetailsHyperlink::~DlgDetailsHyperlink() = default;

// Null for an id that is not a text field: kBrowseFiles, for instance, is named with "button", not
// "edit".
QLineEdit *DlgDetailsHyperlink::Edit(Control id) const
{
    return findChild<QLineEdit *>(controlName("edit", id));
}

QString DlgDetailsHyperlink::targetCardName(const ChapterRegistry &chapters, const Hyperlink &link)
{
    // A first UID part of 0 means the link names no card, so the registry is not searched.
    if (link.getCardUID().uid1 == 0)
        return QStringLiteral("N/A");
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    // The title is read through `card`, so a successful search must also have set the pointer.
    if (chapters.FindElementByUid(link.getCardUID(), &card, &chapter, false) && card)
        return card->DisplayTitle();
    return QStringLiteral("??? (Card Not in an open chapter)");
}

void DlgDetailsHyperlink::OnInitDialog()
{
    QLineEdit *location = Edit(kLocation);
    location->setText(m_link.getChapterFileORWebpageName());
    Edit(kCardName)->setText(targetCardName(m_chapters, m_link));
    Edit(kChapterUid)->setText(FormatCompUID(m_link.getChapterUID()));
    Edit(kCardUid)->setText(FormatCompUID(m_link.getCardUID()));
    Edit(kExitX)->setText(platform::num::fromInt(m_link.getPtX()));
    Edit(kExitY)->setText(platform::num::fromInt(m_link.getPtY()));
    // A wormhole stops here: its fields stay read-only, its browse buttons stay disabled and the
    // clipboard is not read.
    if (m_link.isWormhole())
        return;
    location->setReadOnly(false);
    findChild<QPushButton *>(controlName("button", kBrowseFiles))->setEnabled(true);
    findChild<QPushButton *>(controlName("button", kBrowseWeb))->setEnabled(true);
    location->setFocus();
    // Only a link without a location takes the clipboard: pasting over a
    // stored target would replace it when the learner merely looked and
    // pressed OK.
    if (m_link.getChapterFileORWebpageName().isEmpty()) {
        const QString pasted = clipboardText();
        if (!pasted.isEmpty()) {
            location->setText(pasted);
            platform::ui().notice(QStringLiteral("Pasted clipboard text"), 2000);
        }
    }
    // After the paste, because setText drops a selection made earlier.
    location->selectAll();
}

void DlgDetailsHyperlink::OnBrowseFiles()
{
    platform::guarded(kGuardBrowse, [this] {
        const QString path = platform::ui().openFileName(QString(), QString(), QStringLiteral("All files (*)"));
        // An empty path means that no file was chosen; what the field holds is kept.
        if (!path.isEmpty())
            Edit(kLocation)->setText(path);
    });
}

void DlgDetailsHyperlink::OnOK()
{
    platform::guarded(kGuardOk, [this] {
        const QString text = Edit(kLocation)->text();
        // Free text: it is checked when the link is opened, not here.
        if (!text.isEmpty() && !m_link.isWormhole())
            m_link.setChapterFileORWebpageName(text);
        // The link is tested, not the field: with the field emptied, a link that already had a
        // location keeps it and the dialog closes. The notice below is reached when the link still
        // has none, and the dialog then stays open.
        if (!m_link.getChapterFileORWebpageName().isEmpty()) {
            accept();
            return;
        }
        platform::ui().notice(QStringLiteral("\r\n\t\tCannot have a blank location to link to\t\t\t\r\n"), 3000);
    });
}
