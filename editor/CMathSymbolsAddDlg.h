#pragma once
// "Add Math Symbol": defines or changes one symbol of the math symbol
// toolbar by hand: its caption, the characters it inserts (the caption's by
// default; blank asks for a text at each click), its offset and its font.
#include "editor/CMathSymbolsInfo.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class CMathSymbolsAddDlg final : public QDialog
{
    Q_OBJECT
public:
    // `font` null: "Ms Sans Serif" at 8 points.
    CMathSymbolsAddDlg(QWidget *parent, const QString &characters, const QString &caption, std::int32_t offset,
                       const LogFontW *font);

    // The values after OK.
    QString GetCharacters() const { return m_characters; }
    QString GetCaption() const { return m_caption; }
    std::int32_t GetOffset() const { return m_offset; }
    LogFontW GetFont() const { return m_font; }
    MathSymbol getSymbol() const { return {m_characters, m_caption, m_font, m_offset}; }

    enum Preset { Arial, MsSansSerif, Tahoma };
    void applyPreset(Preset preset);
    void ApplyFont(const LogFontW &font);
    // The "..." beside the caption: a character from the character map.
    void PickCharacter();
    // The "..." beside the face: the font dialog.
    void PickFont();
    // The "Preset" menu, parented to the dialog.
    QMenu *makePresetMenu();

    QLineEdit *captionEdit() const { return m_captionEdit; }
    QLineEdit *charactersEdit() const { return m_charactersEdit; }
    QCheckBox *ownCharacters() const { return m_own; }
    QLabel *blankHint() const { return m_blankHint; }
    QComboBox *offsetList() const { return m_offsetList; }
    QLineEdit *faceEdit() const { return m_faceEdit; }
    QPushButton *okButton() const { return m_ok; }

    void accept() override;

private:
    void ownCharactersToggled(bool own);

    QString m_characters, m_caption;
    std::int32_t m_offset = 0;
    LogFontW m_font;
    QLineEdit *m_captionEdit = nullptr;
    QLineEdit *m_charactersEdit = nullptr;
    QCheckBox *m_own = nullptr;
    QLabel *m_blankHint = nullptr;
    QComboBox *m_offsetList = nullptr;
    QLineEdit *m_faceEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_preset = nullptr;
};
