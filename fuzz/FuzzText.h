#pragma once
// Turns fuzzer bytes into UTF-16 text, two bytes a code unit, as stored files
// are read.
#include <QString>
#include <cstddef>
#include <cstdint>

inline QString fuzzText(const std::uint8_t *data, std::size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < size / 2; ++i)
        text[qsizetype(i)] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}
