#pragma once
// A push button that shows one character of a symbol font, such as the
// arrows of the Tip of the Day window. Symbol fonts of Windows are rarely
// installed here, so a Wingdings code is shown as the Unicode character it
// stands for, in the button's own font family.
#include <QPushButton>

class CSymbolButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CSymbolButton(QWidget *parent = nullptr);

    // `pointSize` at 96 DPI; `face` may be empty for the button's own family.
    void SetSymbol(int pointSize, const QString &face, int code);
    int Code() const { return m_code; }
    // The font height the symbol is drawn with (negative: character height).
    int fontHeight() const { return m_height; }
    // The character that shows `code` of `face`.
    static QChar symbolCharacter(const QString &face, int code);

private:
    void Apply();

    QString m_face = QStringLiteral("WingDings");
    int m_height = -30;
    int m_code = 180;
};
