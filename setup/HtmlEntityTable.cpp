#include "setup/HtmlEntityTable.h"

namespace {

// The euro, bullet and trade-mark signs were Windows-1252 positions (0x80,
// 0x95, 0x99) in older tips; drawn as 16-bit values those are C1 control
// characters, so the table holds the Unicode characters they stand for.
constexpr HtmlEntityTable::Entry kEntries[HtmlEntityTable::kCount] = {
    {u"&amp;", u'&'},     {u"&bull;", u'\u2022'}, {u"&copy;", u'\u00A9'}, {u"&euro;", u'\u20AC'},
    {u"&gt;", u'>'},      {u"&iquest;", u'\u00BF'}, {u"&lt;", u'<'},      {u"&nbsp;", u' '},
    {u"&para;", u'\u00B6'}, {u"&pound;", u'\u00A3'}, {u"&quot;", u'"'},   {u"&reg;", u'\u00AE'},
    {u"&trade;", u'\u2122'},
};

} // namespace

QChar HtmlEntityTable::CharacterOf(char16_t code)
{
    const int i = int(code) - 2;
    return i >= 0 && i < kCount ? QChar(kEntries[i].character) : QChar(u' ');
}

QString HtmlEntityTable::Substitute(const QString &text)
{
    QString result = text;
    for (int i = 0; i < kCount; ++i) {
        const QChar pair[] = {QChar(kMarker), QChar(codeOf(i))};
        result.replace(QString::fromUtf16(kEntries[i].name), QString(pair, 2), Qt::CaseSensitive);
    }
    return result;
}
