// A template list may be copied in from another learner: reading it within
// its caps and expanding each entry's card record into a card (without a
// view) must never crash, hang or grow without bound.
#include "model/Card.h"
#include "model/TemplateList.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/PictureFormat.h"
#include "tests/support/TestModelServices.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    platform::canvas::pictureformat::initImageReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TestModelServices services;
    static const ModelServices installed = ModelServices::Install(services.All());
    (void)installed;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::CMetaDraw list;
    if (!templatelist::Read(list, bytes))
        return 0;
    // Only the first entries: each expansion reads a whole card.
    int expanded = 0;
    for (const auto &entry : list.drawing().objects()) {
        const QVariant xml = entry.value(templatelist::kCardXml);
        if (!xml.isValid() || ++expanded > 8)
            continue;
        Card card;
        platform::CMetaDraw canvas;
        card.CreateFromTemplateXml(canvas, xml.toString(), entry.bounds.left, entry.bounds.top);
    }
    return 0;
}
