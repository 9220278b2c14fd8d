/*
 * Holds a block of malloc memory that grows on demand, moves it to and from files and reads it as
 * text. m_data owns the block, m_size counts the bytes in use and m_capacity those allocated, with
 * m_size no greater than m_capacity. Appending goes through Grow, which picks a new capacity, and
 * Reallocate, which applies it; a loaded file overwrites the block from its start. Growth, which
 * ToText may cause too, can move the block, so a pointer from Data() must then be fetched again.
 * WideToNarrow stands apart: it converts a QString into a caller's array through iconv.
 */
#include "model/SBuffer.h"

#include "model/RegularFile.h"

#include "platform/system/AtomicFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {
// The largest value the 32-bit size fields hold, one byte short of 4 GiB. Sums are formed in 64
// bits before the comparison, since in 32 bits they would wrap and pass.
constexpr std::uint64_t kMaxCapacity = 0xFFFFFFFFull;
}

SBuffer::SBuffer() = default;

SBuffer::~SBuffer() { std::free(m_data); }

SBuffer::SBuffer(SBuffer &&other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity)
{
    // The source must let go of the block, or both destructors would free it; null with zero sizes
    // leaves it usable as an empty buffer.
    other.m_data = nullptr;
    other.m_size = other.m_capacity = 0;
}

SBuffer &SBuffer::operator=(SBuffer &&other) noexcept
{
    // Without this test a self-assignment would free its own block and lose the content.
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
    }
    return *this;
}

bool SBuffer::Reallocate(std::uint64_t capacity)
{
    if (capacity > kMaxCapacity)
        return false;
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated, and m_data must still reach it. The capacity must not be 0, where realloc may
    // free the block; both callers ask for at least 2.
    auto *grown = static_cast<std::uint8_t *>(std::realloc(m_data, std::size_t(capacity)));
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = std::uint32_t(capacity);
    return true;
}

bool SBuffer::Grow(std::uint32_t n)
{
    const std::uint64_t needed = std::uint64_t(m_size) + n;
    if (n == 0 || m_capacity > needed)
        return true;
    if (needed > kMaxCapacity)
        return false;
    // With capacity 100 a request for 20 gives 120 * 3 / 2 = 180, while one for 200 exceeds the
    // capacity and gives 2 * 300 = 600. The sum starts from the capacity, not the size, so the
    // result covers what is needed.
    const std::uint64_t sum = std::uint64_t(m_capacity) + n;
    std::uint64_t capacity = n > m_capacity ? 2 * sum : sum * 3 / 2;
    // Near the 32-bit limit take what is left rather than fail a request that fits.
    if (capacity > kMaxCapacity)
        capacity = kMaxCapacity;
    return Reallocate(capacity);
}

bool SBuffer::Append(const void *bytes, std::uint32_t n)
{
    if (n == 0)
        return true;
    if (!bytes || !Grow(n) || std::uint64_t(m_size) + n > m_capacity)
        return false;
    std::memcpy(m_data + m_size, bytes, n);
    m_size += n;
    return true;
}

bool SBuffer::AppendText(QStringView text)
{
    const std::uint64_t bytes = std::uint64_t(text.size()) * 2;
    if (bytes > kMaxCapacity)
        return false;
    if (!Grow(std::uint32_t(bytes)) || m_size + bytes > m_capacity)
        return false;
    std::uint8_t *p = m_data + m_size;
    for (QChar c : text) {
        *p++ = std::uint8_t(c.unicode() & 0xFF);
        *p++ = std::uint8_t(c.unicode() >> 8);
    }
    m_size += std::uint32_t(bytes);
    return true;
}

QString SBuffer::ToText()
{
    // Keeps room for a terminator as the stored buffers always did.
    if (std::uint64_t(m_capacity) <= std::uint64_t(m_size) + 2) {
        // Capacity 0 becomes 4, and 10 becomes 18. The two zeros lie beyond m_size and are not
        // content; when memory runs out the text is still read, as the loop below is bounded by
        // the size.
        const std::uint64_t capacity = m_capacity < 2 ? 2ull * m_capacity + 4 : (3ull * m_capacity + 6) / 2;
        if (Reallocate(std::min(capacity, kMaxCapacity)) && m_capacity >= m_size + 2ull) {
            m_data[m_size] = 0;
            m_data[m_size + 1] = 0;
        }
    }
    const std::uint32_t units = m_size / 2;
    QString text;
    text.resize(units);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::uint32_t i = 0;
    for (; i < units; ++i) {
        const char16_t u = char16_t(m_data[2 * i] | (m_data[2 * i + 1] << 8));
        if (u == 0)
            break;
        out[i] = u;
    }
    text.truncate(i);
    return text;
}

bool SBuffer::ReadOpenFile(QFile &file)
{
    if (!file.seek(0))
        return false;
    const qint64 length = file.size();
    // This bound also keeps the casts of the length to 32 bits exact.
    if (length < 0 || std::uint64_t(length) >= kMaxCapacity)
        return false;
    const std::uint32_t oldSize = m_size;
    // With the size at 0, Grow counts just the file's bytes and reuses the present block if that
    // is large enough.
    m_size = 0;
    if (!Grow(std::uint32_t(length))) {
        m_size = oldSize;
        return false;
    }
    qint64 total = 0;
    while (total < length) {
        const qint64 n = file.read(reinterpret_cast<char *>(m_data) + total, length - total);
        if (n < 0) {
            m_size = oldSize;
            return false;
        }
        // The file ended before the length measured above; what was read so far becomes the
        // content.
        if (n == 0)
            break;
        total += n;
    }
    m_size = std::uint32_t(total);
    return true;
}

bool SBuffer::LoadFile(const QString &path, QString *error)
{
    if (!checkRegularFile(path, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!ReadOpenFile(file)) {
        if (error)
            *error = QStringLiteral("'%1' could not be read whole.").arg(path);
        return false;
    }
    return true;
}

bool SBuffer::SaveFile(const QString &path, QString *error) const
{
    // fromRawData wraps the block without copying it, so the block must stay in place until the
    // save returns.
    return platform::saveAtomically(path, QByteArray::fromRawData(reinterpret_cast<const char *>(m_data),
                                                                  qsizetype(m_size)),
                                    error);
}

void SBuffer::SetSize(std::uint32_t size) { m_size = std::min(size, m_capacity); }

QByteArray SBuffer::ToByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_data), qsizetype(m_size));
}

namespace {

std::string iconvName(unsigned codePage)
{
    switch (codePage) {
    case 0: // the system's code pages; UTF-8 on this platform
    case 1:
    case 2:
    case 3:
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28605: return "ISO-8859-15";
    default: return "CP" + std::to_string(codePage);
    }
}

} // namespace

char *WideToNarrow(char *out, const QString *text, int outSize, unsigned codePage)
{
    if (!out || !text)
        return nullptr;
    if (outSize > 0)
        out[0] = 0;
    if (outSize <= 0)
        return nullptr;
    iconv_t cd = iconv_open(iconvName(codePage).c_str(), "UTF-16LE");
    if (cd == iconv_t(-1))
        return nullptr;
    QByteArray source(reinterpret_cast<const char *>(text->utf16()), text->size() * 2);
    char *in = source.data();
    size_t inLeft = size_t(source.size());
    char *dst = out;
    size_t outLeft = size_t(outSize);
    bool ok = true;
    while (inLeft > 0) {
        // iconv moves `in` and `dst` past what it converted, so after an error `in` stands at the
        // unit that stopped it and the next round resumes from there.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Unmappable or a lone surrogate: one "?" for the code unit.
            if (outLeft == 0) {
                ok = false;
                break;
            }
            *dst++ = '?';
            --outLeft;
            in += 2;
            inLeft = inLeft >= 2 ? inLeft - 2 : 0;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            ok = false; // E2BIG: no room
            break;
        }
    }
    if (ok) {
        size_t flushed = iconv(cd, nullptr, nullptr, &dst, &outLeft);
        ok = flushed != size_t(-1);
    }
    iconv_close(cd);
    // The terminator needs a byte of its own: "abc" in ASCII with outSize 3 leaves outLeft 0 and
    // is refused, with 4 it fits. Emptying `out` hides a partial result.
    if (!ok || outLeft == 0) {
        out[0] = 0;
        return nullptr;
    }
    *dst = 0;
    return out;
}
