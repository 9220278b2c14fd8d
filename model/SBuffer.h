#pragma once
// The growable byte buffer through which whole files and byte blocks move,
// with the UTF-16 conversions of the stored formats (raw little-endian code
// units, no byte-order mark, no terminator). Sizes are 32-bit: a buffer never
// holds 4 GiB or more, and growth that would need it fails.
#include <QString>
#include <cstdint>

class QFile;

class SBuffer
{
public:
    SBuffer();
    ~SBuffer();
    SBuffer(const SBuffer &) = delete;
    SBuffer &operator=(const SBuffer &) = delete;
    SBuffer(SBuffer &&other) noexcept;
    SBuffer &operator=(SBuffer &&other) noexcept;

    // Makes room for n more bytes (half again, or twice the sum for a large
    // request). False when that would pass 4 GiB or memory runs out; the
    // content is then unchanged.
    bool Grow(std::uint32_t n);
    // Appends n bytes; false (nothing appended) when they do not fit.
    bool Append(const void *bytes, std::uint32_t n);
    // Appends the code units of the text, low byte first.
    bool AppendText(QStringView text);
    // The content read as UTF-16 code units: floor(size/2) units, ending early
    // at the first zero unit. An odd trailing byte is ignored.
    QString ToText();

    // Replace the content with the whole file; false on an error or a file of
    // 4 GiB or more (the former content is then kept).
    bool ReadOpenFile(QFile &file);
    // The same for the file at `path`, which must be a regular file (a FIFO
    // would block for ever); `error` says why it failed.
    bool LoadFile(const QString &path, QString *error = nullptr);
    // Writes the content to `path` with the atomic save; false on failure,
    // and the former file stays whole.
    bool SaveFile(const QString &path, QString *error = nullptr) const;

    std::uint8_t *Data() { return m_data; }
    const std::uint8_t *Data() const { return m_data; }
    std::uint32_t Size() const { return m_size; }
    std::uint32_t Capacity() const { return m_capacity; }
    // Sets the bytes in use (after writing into Data()); clamped to capacity.
    void SetSize(std::uint32_t size);
    void Clear() { m_size = 0; }
    QByteArray ToByteArray() const;

private:
    bool Reallocate(std::uint64_t capacity);

    std::uint8_t *m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

// Converts the text and its terminator to the 8-bit code page (0 and 1 the
// system's, which is UTF-8 here; 65001 UTF-8; 20127 ASCII; others "CP<n>").
// Characters the code page lacks become "?". Gives `out`, or null when a
// pointer is null, the code page is unknown or the result does not fit
// `outSize` bytes; `out` starts as an empty string in any case.
char *WideToNarrow(char *out, const QString *text, int outSize, unsigned codePage);
