// Request parsing over any queue text: the pops give back exactly what was
// sent, in order, the reader takes any of them, every declared request either
// reads it or refuses it, what reads is built again into a text that reads
// and builds the same, and a field built from any text reads back unchanged.
#include "FuzzText.h"
#include "controller/RequestQueue.h"
#include "model/Requests.h"

#include <cstdlib>
#include <tuple>

namespace {

// A request read as T builds a text that T reads again; from there on the
// text stays the same (reals are written with six decimals, so the first
// rebuild may round).
template <typename T>
void rebuildsStably(const RequestReader &reader)
{
    const requests::Parsed<T> read = requests::from<T>(reader);
    if (!read) {
        if (read.refusal().describe().isEmpty())
            std::abort();
        return;
    }
    const QString once = toRequest(*read);
    const requests::Parsed<T> again = requests::from<T>(RequestReader(once));
    if (!again || toRequest(*again) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString text = fuzzText(data + 1, size - 1);

    // Sent in pieces at an arbitrary split, popped whole.
    RequestQueue queue;
    const qsizetype split = text.isEmpty() ? 0 : qsizetype(data[0]) % (text.size() + 1);
    queue.Send(QStringView(text).left(split));
    queue.Send(QStringView(text).mid(split));
    QString joined;
    bool first = true;
    while (!queue.IsEmpty()) {
        const QString request = queue.Pop();
        if (request.isEmpty() || (!first && !request.startsWith(Request::kOpening)))
            std::abort();
        requestTypeOf(request);
        requestField(request, QStringLiteral("CompUIDOfCard"));
        requestInt(request, QStringLiteral("X"));
        // The reader takes each element once: never more fields than units.
        const RequestReader reader(request);
        if (reader.Count() > request.size())
            std::abort();
        reader.Int(u"X");
        reader.LastIndexOf(u"RefersTo", 1);
        std::apply([&](auto... r) { (rebuildsStably<decltype(r)>(reader), ...); }, requests::AllRequests{});
        joined += request;
        first = false;
    }
    if (joined != text || !queue.Pop().isEmpty())
        std::abort();

    // Any value travels in one field of one request.
    queue.Send(Request(u"UpdateCardTitle").Text(QStringLiteral("Title"), text).Int(QStringLiteral("X"), 7));
    const QString request = queue.Pop();
    if (!queue.IsEmpty() || requestField(request, QStringLiteral("Title")) != text ||
        requestInt(request, QStringLiteral("X")) != 7 || requestTypeOf(request) != u"UpdateCardTitle")
        std::abort();
    const RequestReader reader(request);
    if (reader.Type() != u"UpdateCardTitle" || reader.Count() != 2 || reader.Text(u"Title") != text ||
        reader.Int(u"X") != 7)
        std::abort();
    return 0;
}
