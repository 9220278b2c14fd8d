// The search text is typed by the learner and the idea texts come from any
// chapter: tokenizing, matching and the address test must end on any input.
// The first half of the bytes is the search text, the rest the idea text.
#include "model/WordSearch.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *units = reinterpret_cast<const char16_t *>(data);
    const qsizetype count = qsizetype(size / 2);
    const QString search = QString::fromUtf16(units, count / 2);
    const QString text = QString::fromUtf16(units + count / 2, count - count / 2);

    const CWordList list(search);
    qsizetype total = 0;
    for (const SearchTerm &t : list.Terms()) {
        if (t.word.isEmpty() || (t.kind != 0 && t.kind != 1))
            std::abort();
        total += t.word.size();
        QString address;
        IsUrl(t.word, address);
    }
    if (total > search.size())
        std::abort();
    list.Matches(text, true);
    list.Matches(text, false);
    QString address;
    IsUrl(search, address);
    return 0;
}
