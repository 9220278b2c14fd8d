#pragma once
// The composite UID that names every chapter, card and card object: UID1 the
// creation time in seconds, UID2 the milliseconds plus 1000 times the running
// instance counter. Its text is the two numbers in decimal, back to back.
#include <QString>
#include <cstdint>

struct CompUID
{
    std::uint32_t uid1 = 0;
    std::uint32_t uid2 = 0;

    bool isNull() const { return uid1 == 0 && uid2 == 0; }
    friend bool operator==(const CompUID &, const CompUID &) = default;
};

// "%u%u" of UID1 then UID2.
QString FormatCompUID(const CompUID &uid);
QString FormatCompUID(std::uint32_t uid1, std::uint32_t uid2);
// UID1 from the first ten characters, UID2 from the rest. A text shorter than
// 13 characters fails: uid1 becomes 0, uid2 is left alone.
bool ParseCompUID(QStringView text, CompUID &uid);

// Makes new UID pairs from the clock. The counter starts at 1, so UID2 is
// never below 1000 and every UID text parses back.
class UidSource
{
public:
    explicit UidSource(std::uint32_t counter = 1) : m_counter(counter < 1 ? 1 : counter) {}
    CompUID next();
    std::uint32_t counter() const { return m_counter; }
    void setCounter(std::uint32_t counter) { m_counter = counter < 1 ? 1 : counter; }

private:
    std::uint32_t m_counter;
};
