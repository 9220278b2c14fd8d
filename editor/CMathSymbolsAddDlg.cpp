/*
 * Edits the caption, characters, offset and font of a single symbol and keeps the result for the
 * caller to read once the dialog is accepted. The caption is copied into the characters for as
 * long as the check box is off, so one entry can fill both. Character, font and preset choices all
 * end in ApplyFont, which stores the font at once and shows it in both edits. The characters,
 * caption and offset are written back only in accept, after the caption has been found not empty.
 */
#include "editor/CMathSymbolsAddDlg.h"

#include "editor/DlgAddSymbol.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPlaceCharacter = 5023;
constexpr int kPlaceFont = 5029;
constexpr int kPlacePreset = 5030;

} // namespace

CMathSymbolsAddDlg::CMathSymbolsAddDlg(QWidget *parent, const QString &characters, const QString &caption,
                                       std::int32_t offset, const LogFontW *font)
    : QDialog(parent), m_characters(characters), m_caption(caption), m_offset(offset),
      m_font(font ? *font : LogFontW::ofFace(QStringLiteral("Ms Sans Serif"), 8))
{
    setWindowTitle(QStringLiteral("Add Math Symbol"));
    auto *grid = new QGridLayout;
    auto *captionLabel = new QLabel(QStringLiteral("&Symbol Caption"), this);
    m_captionEdit = new QLineEdit(this);
    captionLabel->setBuddy(m_captionEdit);
    auto *pickCharacter = new QPushButton(QStringLiteral("..."), this);
    pickCharacter->setToolTip(QStringLiteral("Pick a character from the character map"));
    m_own = new QCheckBox(QStringLiteral("Symbol Characters:"), this);
    m_blankHint = new QLabel(QStringLiteral("(Leave blank for Dialog)"), this);
    m_charactersEdit = new QLineEdit(this);
    auto *offsetLabel = new QLabel(QStringLiteral("Symbol Character &Offset:"), this);
    m_offsetList = new QComboBox(this);
    m_offsetList->addItems({QStringLiteral("Normal"), QStringLiteral("Superscript"), QStringLiteral("Subscript")});
    offsetLabel->setBuddy(m_offsetList);
    auto *fontLabel = new QLabel(QStringLiteral("Symbol &Font:"), this);
    m_faceEdit = new QLineEdit(this);
    m_faceEdit->setReadOnly(true);
    auto *pickFont = new QPushButton(QStringLiteral("..."), this);
    pickFont->setToolTip(QStringLiteral("Choose the font"));
    fontLabel->setBuddy(pickFont);
    m_preset = new QPushButton(QStringLiteral("Preset"), this);
    // The width follows the "..." text plus a margin, in place of the wider default of a push
    // button.
    for (QPushButton *b : {pickCharacter, pickFont})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    grid->addWidget(captionLabel, 0, 0);
    grid->addWidget(m_captionEdit, 0, 1);
    grid->addWidget(pickCharacter, 0, 2);
    auto *ownRow = new QHBoxLayout;
    ownRow->addWidget(m_own);
    ownRow->addWidget(m_blankHint);
    ownRow->addStretch(1);
    grid->addLayout(ownRow, 1, 0, 1, 3);
    grid->addWidget(m_charactersEdit, 2, 1);
    grid->addWidget(offsetLabel, 3, 0);
    grid->addWidget(m_offsetList, 3, 1);
    grid->addWidget(fontLabel, 4, 0);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_faceEdit, 1);
    fontRow->addWidget(pickFont);
    grid->addLayout(fontRow, 4, 1);
    grid->addWidget(m_preset, 4, 2);
    grid->setColumnStretch(1, 1);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_ok, &QPushButton::clicked, this, &CMathSymbolsAddDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMathSymbolsAddDlg::reject);
    // With the box on, the characters belong to the user, and typing a caption must leave them
    // alone.
    connect(m_captionEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_own->isChecked())
            m_charactersEdit->setText(text);
    });
    connect(m_own, &QCheckBox::toggled, this, &CMathSymbolsAddDlg::ownCharactersToggled);
    connect(pickCharacter, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceCharacter, [this] { PickCharacter(); }); });
    connect(pickFont, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceFont, [this] { PickFont(); }); });
    connect(m_preset, &QPushButton::clicked, this, [this] {
        platform::guarded(kPlacePreset, [this] {
            QMenu *menu = makePresetMenu();
            // popup returns at once, so the menu has to live on the heap and delete itself when it
            // closes; otherwise each click would leave one more menu with the dialog.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_preset->mapToGlobal(m_preset->rect().bottomLeft()));
        });
    });

    // A new check box is already off and emits no toggled, so the matching state (characters
    // read-only, hint greyed) is set by hand.
    ownCharactersToggled(false);
    // Characters that differ from the caption must be the user's own. Caption "x" with blank
    // characters, for example, turns the box on, and the blank survives later caption changes.
    if (m_characters != m_caption)
        m_own->setChecked(true);
    // Filled after the box is set, because ownCharactersToggled(false) above copies the still
    // empty caption edit over this field.
    m_charactersEdit->setText(m_characters);
    {
        // The caption edit would copy itself into the characters.
        const QSignalBlocker quiet(m_captionEdit);
        m_captionEdit->setText(m_caption);
    }
    // The list order is Normal, Superscript, Subscript: offset 1 selects row 1, -1 selects row 2,
    // and other values fall back to row 0. accept maps the rows back.
    m_offsetList->setCurrentIndex(m_offset == -1 ? 2 : m_offset == 1 ? 1 : 0);
    ApplyFont(m_font);
    m_captionEdit->setFocus();
}

// Turning the box off discards the user's own characters in favour of the caption; from then on
// the textChanged connection keeps the two alike.
void CMathSymbolsAddDlg::ownCharactersToggled(bool own)
{
    if (!own)
        m_charactersEdit->setText(m_captionEdit->text());
    m_charactersEdit->setReadOnly(!own);
    m_blankHint->setEnabled(own);
}

void CMathSymbolsAddDlg::ApplyFont(const LogFontW &font)
{
    // The member keeps the full size and only the display is capped: a 72 point font shows at 28
    // here, while GetFont still gives 72.
    m_font = font;
    m_faceEdit->setText(font.faceName);
    // The symbol as it will look; the dialog's own size stays readable.
    QFont shown = font.toFont();
    if (shown.pointSizeF() > 28)
        shown.setPointSizeF(28);
    m_captionEdit->setFont(shown);
    m_charactersEdit->setFont(shown);
}

void CMathSymbolsAddDlg::applyPreset(Preset preset)
{
    switch (preset) {
    case Arial: ApplyFont(LogFontW::ofFace(QStringLiteral("Arial"), 10)); break;
    case MsSansSerif: ApplyFont(LogFontW::ofFace(QStringLiteral("Ms Sans Serif"), 8)); break;
    case Tahoma: ApplyFont(LogFontW::ofFace(QStringLiteral("Tahoma"), 8)); break;
    }
}

QMenu *CMathSymbolsAddDlg::makePresetMenu()
{
    auto *menu = new QMenu(this);
    const std::pair<const char *, Preset> items[] = {
        {"&Arial", Arial}, {"&Ms Sans Serif", MsSansSerif}, {"&Tahoma", Tahoma}};
    // The preset is captured through an initialiser because C++17 does not let a lambda capture a
    // structured binding by name.
    for (const auto &[text, preset] : items)
        connect(menu->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, preset = preset] { applyPreset(preset); });
    return menu;
}

void CMathSymbolsAddDlg::PickCharacter()
{
    const QString characters = m_charactersEdit->text();
    // The map opens on the first UTF-16 unit of the current characters, or on code 0 when there
    // are none.
    DlgAddSymbol map(this, m_font, characters.isEmpty() ? char16_t(0) : characters.at(0).unicode());
    if (map.exec() != QDialog::Accepted)
        return;
    // Only the face, character set and pitch come from the map; size, weight and style stay those
    // of the current font.
    LogFontW font = m_font;
    const LogFontW chosen = map.GetLogFont();
    font.faceName = chosen.faceName;
    font.charSet = chosen.charSet;
    font.pitchAndFamily = chosen.pitchAndFamily;
    ApplyFont(font);
    // Through textChanged this also replaces the characters, unless the user keeps their own.
    m_captionEdit->setText(QString(QChar(map.GetCharCode())));
}

void CMathSymbolsAddDlg::PickFont()
{
    // The dialog lists the installed faces only: it opens on the face that
    // stands in for one the desktop lacks.
    QFont initial = m_font.toFont();
    initial.setFamily(QFontInfo(initial).family());
    const std::optional<QFont> chosen = platform::ui().chooseFont(initial);
    if (!chosen)
        return;
    LogFontW font = LogFontW::fromFont(*chosen);
    // The character set and pitch are carried over from the current font, not taken from the
    // converted QFont.
    font.charSet = m_font.charSet;
    font.pitchAndFamily = m_font.pitchAndFamily;
    ApplyFont(font);
}

void CMathSymbolsAddDlg::accept()
{
    const QString caption = m_captionEdit->text();
    // Returning without QDialog::accept keeps the dialog open. Blank characters are let through,
    // since they ask for a text at each click.
    if (caption.isEmpty()) {
        platform::ui().message(QStringLiteral("Symbol Caption is required."));
        m_captionEdit->setFocus();
        return;
    }
    m_caption = caption;
    m_characters = m_charactersEdit->text();
    const int offset = m_offsetList->currentIndex();
    m_offset = offset == 1 ? 1 : offset == 2 ? -1 : 0;
    QDialog::accept();
}
