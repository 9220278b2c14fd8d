/*
 * Parses any bytes as captured cards and traps if a returned card breaks the rules on its idea
 * count, positions or associations.
 */
#include "model/CapturedCard.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CapturedCardParse parsed = capturedcard::parse(bytes);
    for (const CapturedCardPlan &card : parsed.cards) {
        // Equal sizes mean an index checked against rtfs below also fits positions.
        if (card.positions.size() != card.rtfs.size() || card.rtfs.size() > size_t(capturedcard::kMaxIdeas))
            __builtin_trap();
        for (const QPoint &p : card.positions)
            if (p.x() < 0 || p.y() < 0 || p.x() >= capturedcard::kCardDrawingSize
                || p.y() >= capturedcard::kCardDrawingSize)
                __builtin_trap(); // every idea stands inside the card
        // With three ideas the valid ends are 0 to 2; an end of 3, or a pair like 1 and 1, traps.
        for (const auto &[parent, child] : card.associations)
            if (parent < 0 || child < 0 || size_t(parent) >= card.rtfs.size() || size_t(child) >= card.rtfs.size()
                || parent == child)
                __builtin_trap();
    }
    return 0;
}
