#pragma once
// The tips file: 8-bit Windows-1252 text with CR LF line ends. Every line that
// is neither empty nor begins with a tab, a blank or ";" is one tip in the
// HTML label's markup, its line feed kept; tip 0 is the welcome text. A line
// longer than kPieceChars is taken in pieces, each counting as a line.
#include <QString>
#include <QStringList>

class TipsFile
{
public:
    static constexpr int kPieceChars = 9997;
    // Only the first this many bytes are read: far more than any tips text,
    // and it keeps a wrong file from filling memory.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    // Reads the file at `path`; false (and no tips) when it is not a regular
    // file or cannot be read.
    bool Load(const QString &path);
    // The tips of decoded text (CR LF or LF line ends).
    static QStringList tipsOf(const QString &text);

    int Count() const { return int(m_tips.size()); }
    // Tip `index`, empty outside the file.
    QString Tip(qint64 index) const;

private:
    QStringList m_tips;
};
