/*
 * Turns UID pairs into decimal text and back, and makes new pairs from the clock and a running
 * counter.
 */
#include "model/CompUID.h"

#include "model/TimeStamp.h"
#include "platform/system/Numbers.h"

QString FormatCompUID(std::uint32_t uid1, std::uint32_t uid2)
{
    return platform::num::fromUInt(uid1) + platform::num::fromUInt(uid2);
}

QString FormatCompUID(const CompUID &uid) { return FormatCompUID(uid.uid1, uid.uid2); }

bool ParseCompUID(QStringView text, CompUID &uid)
{
    if (text.size() < 13) {
        uid.uid1 = 0;
        return false;
    }
    // The split at ten suits a UID1 of ten digits: 1700000000 and 2345 are written as
    // 17000000002345 and parse back the same.
    uid.uid1 = platform::num::parseUInt(text.left(10));
    uid.uid2 = platform::num::parseUInt(text.mid(10));
    return true;
}

CompUID UidSource::next()
{
    std::uint16_t ms = 0;
    CompUID uid;
    uid.uid1 = NowSeconds(&ms);
    uid.uid2 = std::uint32_t(ms) + 1000u * m_counter;
    ++m_counter;
    if (m_counter == 0)
        m_counter = 1;
    return uid;
}
