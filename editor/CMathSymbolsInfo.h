#pragma once
// The symbols of the math symbol toolbar and their file "Symbols.dat".
//
// The file keeps the class library's archive layout, little-endian: the
// characters list and the captions list (a count, then each text), the fonts
// (a 32-bit count, then 92-byte LOGFONTW records) and the offsets (a count,
// then 32-bit integers). A count below 0xFFFF is 16 bits, else 0xFFFF and a
// 32-bit count. A text is 0xFF, the 16-bit marker 0xFFFE and its length, then
// UTF-16 code units; without the marker it is 8-bit Windows-1252 text.
#include <QByteArray>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The Windows LOGFONTW record as the file stores it (92 bytes).
struct LogFontW
{
    static constexpr int kBytes = 92;
    static constexpr int kFaceUnits = 32;

    std::int32_t height = 0; // negative: the em height in pixels at 96 DPI
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0; // 0 = any weight, 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    QString faceName; // at most 32 code units; stored zero-padded

    // The record of `face` at `points`, every other field 0.
    static LogFontW ofFace(const QString &face, int points);
    // Stored sizes are pinned to 96 DPI, so the conversions are too.
    QFont toFont() const;
    static LogFontW fromFont(const QFont &font);
    // The height in points that lfHeight stands for.
    double pointSize() const;

    bool operator==(const LogFontW &other) const = default;
};

// One button of the toolbar.
struct MathSymbol
{
    QString characters; // empty: the text is asked for at each click
    QString caption;
    LogFontW font;
    std::int32_t offset = 0; // 0 normal, 1 superscript, -1 subscript

    bool operator==(const MathSymbol &other) const = default;
};

class CMathSymbolsInfo
{
public:
    // No file keeps more symbols than this; a count above it is damage.
    static constexpr std::uint32_t kMaxSymbols = 4096;

    // The fourteen symbols a new or reset toolbar starts with.
    static std::vector<MathSymbol> Defaults();

    enum class ReadResult {
        Read,       // `symbols` holds the file's symbols
        Mismatched, // the four lists differ in length: the set is empty
        Damaged,    // the bytes are not such a file: `error` says why
    };
    // Reads the file's bytes into `symbols` (emptied first). Every count and
    // length is bound by the bytes left, so no input asks for more memory
    // than its own size. Never throws.
    static ReadResult Read(const QByteArray &bytes, std::vector<MathSymbol> &symbols,
                           QString *error = nullptr);
    // The file's bytes for `symbols`, always with UTF-16 texts.
    static QByteArray Write(const std::vector<MathSymbol> &symbols);

    // No file of the toolbar is larger; a larger one is read as damaged.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    struct Loaded
    {
        std::vector<MathSymbol> symbols;
        bool damaged = false; // the file was unreadable and is kept aside
        QString error;        // why, when damaged
    };
    // The toolbar's symbols from the file at `path`. A missing file, or one
    // whose lists differ in length, gives the defaults, written to `path`.
    // A damaged file is moved aside (kept, never overwritten) and then
    // replaced by the defaults the same way.
    static Loaded Load(const QString &path);
    // Why `symbols` cannot go into the file so that Read takes them back
    // whole (more than kMaxSymbols, or more than kMaxFileBytes); empty when
    // they can. The toolbar refuses an addition or a change that would make
    // it so, and Save refuses to write it.
    static QString whyNotStorable(const std::vector<MathSymbol> &symbols);

    // Writes `symbols` to `path` atomically, but only when the file exists:
    // the toolbar that never made its file keeps none. False with `error`
    // set when the save failed or the set is not storable (the file is then
    // left as it was).
    static bool Save(const QString &path, const std::vector<MathSymbol> &symbols, QString *error = nullptr);
};
