#include "setup/CSymbolButton.h"

namespace {

struct SymbolEntry
{
    int code;
    char16_t character;
};

// The Wingdings codes the program uses, with their Unicode characters.
constexpr SymbolEntry kWingdings[] = {
    {180, u'\u2BD1'}, // the button's default: a question in a diamond
    {239, u'\u21E6'}, {240, u'\u21E8'}, {241, u'\u21E7'}, {242, u'\u21E9'}, // white arrows
};

} // namespace

CSymbolButton::CSymbolButton(QWidget *parent) : QPushButton(parent) { Apply(); }

QChar CSymbolButton::symbolCharacter(const QString &face, int code)
{
    if (face.compare(QStringLiteral("Wingdings"), Qt::CaseInsensitive) == 0)
        for (const SymbolEntry &e : kWingdings)
            if (e.code == code)
                return QChar(e.character);
    return QChar(char16_t(code & 0xFFFF));
}

void CSymbolButton::SetSymbol(int pointSize, const QString &face, int code)
{
    m_face = face;
    m_height = -((pointSize * 96 + 36) / 72); // rounded, as MulDiv does
    m_code = code;
    Apply();
}

void CSymbolButton::Apply()
{
    QFont f = font();
    f.setPixelSize(std::max(1, -m_height));
    f.setWeight(QFont::Normal);
    setFont(f);
    setText(QString(symbolCharacter(m_face, m_code)));
}
