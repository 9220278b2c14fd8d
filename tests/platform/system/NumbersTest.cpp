/*
 * Checks the number readers and writers against fixed expectations. Prefix readers take what they
 * can from the front of a text and report how much that was, while whole-text readers give nullopt
 * unless the entire text is one number in range. Both are driven by tables whose input is printed
 * on failure. The last test changes the process-wide C and Qt locales, so it must reset them
 * before other tests run.
 */
#include "platform/system/Numbers.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

using namespace platform;

TEST(Numbers, ParseDecimalPrefix)
{
    struct Case
    {
        QString text;
        std::uint32_t value;
        // Digits alone, without blanks or sign: "  \t-7xyz" counts 1, and 0 means no number was
        // found.
        int digits;
    };
    const std::vector<Case> cases = {
        {"42", 42, 2},
        {"  \t-7xyz", std::uint32_t(-7), 1},
        {"+15", 15, 2},
        {"4294967295", 4294967295u, 10},
        {"4294967296", 0, 10},          // wraps modulo 2^32, no overflow test
        {"12abc34", 12, 2},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
    };
    for (const Case &c : cases) {
        // Starts at -1, which no case expects, so a parser that leaves the count unwritten fails.
        int digits = -1;
        EXPECT_EQ(num::parseUInt(c.text, &digits), c.value) << c.text.toStdString();
        EXPECT_EQ(digits, c.digits) << c.text.toStdString();
    }
    EXPECT_EQ(num::parseInt(u"-2147483648"), INT32_MIN);
    EXPECT_EQ(num::parseInt(u"4294967295"), -1); // "%u" written, read back as the same bits
}

TEST(Numbers, WholeReadersRefuseOverflowAndWhatIsNotFinite)
{
    // The last entry is an Arabic-Indic two: a Unicode digit, yet refused.
    const std::vector<std::pair<QString, std::optional<std::int64_t>>> ints = {
        {" 42 ", 42},
        {"+15", 15},
        {"-2147483648", INT32_MIN},
        {"4294967296", 4294967296LL}, // kept whole: the range check decides
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"\u0662", std::nullopt},
    };
    for (const auto &[text, value] : ints)
        EXPECT_EQ(num::parseWholeInt(text), value) << text.toStdString();

    // 1e999 is beyond the largest double, about 1.8e308, so it is refused like a written "inf".
    const std::vector<std::pair<QString, std::optional<double>>> reals = {
        {"2.000000", 2.0}, {" -0.5", -0.5}, {"1e3", 1000.0}, {"1e38", 1e38},
        {"nan", std::nullopt}, {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
        {"1e999", std::nullopt}, {"2.0x", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[text, value] : reals)
        EXPECT_EQ(num::parseWholeFinite(text), value) << text.toStdString();
}

TEST(Numbers, IgnoreTheProcessLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = old ? old : "C";
    // Where a German locale exists, it must change nothing.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    EXPECT_EQ(num::fromFloat(1.5), "1.500000");
    EXPECT_EQ(num::fromFloat(-0.25f), "-0.250000");
    EXPECT_EQ(num::fromInt(-1234567), "-1234567");
    EXPECT_EQ(num::fromUInt(4000000000u), "4000000000");
    bool ok = false;
    EXPECT_DOUBLE_EQ(num::parseDouble(u"1.500000", &ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(num::parseDouble(u" -2.5e2 px", &ok), -250.0);
    // Reading stops at the comma; German rules would give 1.5.
    EXPECT_DOUBLE_EQ(num::parseDouble(u"1,5"), 1.0);
    EXPECT_DOUBLE_EQ(num::parseDouble(u"junk", &ok), 0.0);
    EXPECT_FALSE(ok);

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}
