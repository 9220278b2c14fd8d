#include "controller/SettingsFile.h"

#include "model/RegularFile.h"
#include "model/SBuffer.h"
#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"
#include "platform/system/WorkCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

ProgramSettings::ProgramSettings() : WorkingDirectory(QDir::homePath() + u'/') {}

void ProgramSettings::AddRecentFile(const QString &path)
{
    recentFiles.removeAll(path);
    recentFiles.append(path);
    // Only the newest are ever shown or saved: the list stays that short.
    while (recentFiles.size() > SettingsFile::kMaxRecentFiles)
        recentFiles.removeFirst();
}

namespace {

// How a key is written and read back.
enum class Kind {
    Int,     // "%d"
    UInt,    // "%u"
    Counter, // "%d" of an unsigned member: values of 2^31 and above are written negative
    Word,    // "%d" of a 16-bit member; the low 16 bits are read back
    Real,    // "%f"
    Flag,    // "%d" of 0 or 1; any nonzero number reads as true
    One,     // "1" or "0"; only "1" reads as true
    Text,    // escaped text
};

// What a value outside its key's range becomes.
enum class Fix {
    Clamp,   // the nearest end of the range (sizes, periods, counts)
    Default, // the key's default (colours, styles, choices)
};

constexpr double kI32Min = -2147483648.0;
constexpr double kI32Max = 2147483647.0;
constexpr double kU32Max = 4294967295.0;
constexpr double kColourMax = 16777215.0; // 0x00FFFFFF, the largest COLORREF

struct Key
{
    const char16_t *name;
    Kind kind;
    bool readIfEmpty; // false: an empty or missing value keeps the member
    void *(*member)(ProgramSettings &);
    double min = 0, max = 0; // the valid range of a number, ends included
    Fix fix = Fix::Clamp;
    bool zeroIsUnset = false; // 0 is an older program's "never set"; Read fills it in
};

#define QB_M(expr) [](ProgramSettings &s) -> void * { return &(s.expr); }

// The file's keys in the writer's order, each with its valid range; the
// defaults are the members' values in a fresh ProgramSettings. Every key
// written is read back; "WorkingDir" is a second copy of WorkingDirectory
// that wins when present.
const Key kFixedKeys[] = {
    {u"VersionNoOfInstanceData", Kind::Int, true, QB_M(version), kI32Min, kI32Max},
    {u"AmericanDatesTF", Kind::One, true, QB_M(AmericanDatesTF)},
    {u"QWR Top", Kind::Int, true, QB_M(qwrTop), -1e6, 1e6},
    {u"QWR Left", Kind::Int, true, QB_M(qwrLeft), -1e6, 1e6},
    {u"QWR Bottom", Kind::Int, true, QB_M(qwrBottom), -1e6, 1e6},
    {u"QWR Right", Kind::Int, true, QB_M(qwrRight), -1e6, 1e6},
    {u"InstanceObjectCounter", Kind::Counter, true, QB_M(InstanceObjectCounter), 0, kU32Max},
    {u"WorkingDirectory", Kind::Text, true, QB_M(WorkingDirectory)},
    {u"LastActiveTemplate", Kind::Text, true, QB_M(LastActiveTemplate)},
    // The statistics timer ticks every limit / 30 seconds: below 30 it would
    // spin; above a day study time would never stop counting.
    {u"tIntervalInactivityBeforeConsideredNotStudying", Kind::UInt, true, QB_M(stats.inactivityLimit), 30, 86400,
     Fix::Clamp, true},
    {u"tStudyToday", Kind::UInt, true, QB_M(stats.studyToday), 0, kU32Max},
    {u"tStudyReset", Kind::UInt, true, QB_M(stats.studyReset), 0, kU32Max},
    {u"NoIdeasToday", Kind::UInt, true, QB_M(stats.ideasToday), 0, kU32Max},
    {u"NoIdeasReset", Kind::UInt, true, QB_M(stats.ideasReset), 0, kU32Max},
    {u"NoRevisedToday", Kind::UInt, true, QB_M(stats.revisedToday), 0, kU32Max},
    {u"NoRevisedReset", Kind::UInt, true, QB_M(stats.revisedReset), 0, kU32Max},
    {u"tRevisedToday", Kind::UInt, true, QB_M(stats.revisionSecondsToday), 0, kU32Max},
    {u"tRevisedReset", Kind::UInt, true, QB_M(stats.revisionSecondsReset), 0, kU32Max},
    {u"GreenRevisedReset", Kind::UInt, true, QB_M(stats.green), 0, kU32Max},
    {u"OrangeRevisedReset", Kind::UInt, true, QB_M(stats.orange), 0, kU32Max},
    {u"RedRevisedReset", Kind::UInt, true, QB_M(stats.red), 0, kU32Max},
    {u"tStartTomorrow", Kind::UInt, true, QB_M(stats.startTomorrow), 0, kU32Max, Fix::Clamp, true},
    {u"HourOfDay_Start_RefersTo", Kind::UInt, true, QB_M(stats.dayStartHour), 0, 23, Fix::Default},
    {u"tLastResetData", Kind::UInt, true, QB_M(stats.lastReset), 0, kU32Max},
    {u"SplashScreen", Kind::Flag, false, QB_M(data.SplashScreen), kI32Min, kI32Max},
    {u"AutoJoin", Kind::Flag, false, QB_M(data.AutoJoin), kI32Min, kI32Max},
    {u"ReturnTriggersCtrlMTF", Kind::Flag, false, QB_M(data.ReturnTriggersCtrlMTF), kI32Min, kI32Max},
    {u"ResizableEdgeToEditTextTF", Kind::Flag, false, QB_M(data.ResizableEdgeToEditTextTF), kI32Min, kI32Max},
    {u"CheckAllLinked", Kind::Flag, false, QB_M(data.CheckAllLinked), kI32Min, kI32Max},
    {u"ShowTipsAtStartup", Kind::Flag, false, QB_M(data.ShowTipsAtStartup), kI32Min, kI32Max},
    {u"AutoAddInvisibleConnects", Kind::Flag, false, QB_M(data.AutoAddInvisibleConnects), kI32Min, kI32Max},
    {u"ShowTutorialAtStartupTF", Kind::Flag, false, QB_M(data.ShowTutorialAtStartupTF), kI32Min, kI32Max},
    {u"ShowPracticeAnswerBox", Kind::Flag, false, QB_M(data.ShowPracticeAnswerBox), kI32Min, kI32Max},
    {u"ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF", Kind::Flag, false,
     QB_M(data.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF), kI32Min, kI32Max},
    // Fewer than two card windows would have idle time close the one being
    // worked in.
    {u"MaxNoOpenChildWindowsBeforeStartClosingInIdleTime", Kind::UInt, false,
     QB_M(data.MaxNoOpenChildWindowsBeforeStartClosingInIdleTime), 2, 1000},
    // Minutes: the auto-save timer would spin at 0; a day is the longest.
    {u"tStandardBackupInMins", Kind::Int, false, QB_M(data.tStandardBackupInMins), 1, 1440},
    {u"TimeBreakIntervalsInMins", Kind::UInt, false, QB_M(data.TimeBreakIntervalsInMins), 1, 1440},
    {u"PercentagePullForward", Kind::Int, false, QB_M(data.PercentagePullForward), 0, 100},
    {u"TextFontColor", Kind::Int, false, QB_M(data.TextFontColor), 0, kColourMax, Fix::Default},
    {u"TextNewIdeaTextFontColor", Kind::Int, false, QB_M(data.TextNewIdeaTextFontColor), 0, kColourMax, Fix::Default},
    {u"TextNewIdeaTextFontFace", Kind::Text, false, QB_M(data.TextNewIdeaTextFontFace)},
    // Points; the text control keeps twentieths of a point in 16 bits.
    {u"TextNewIdeaTextSize", Kind::Int, false, QB_M(data.TextNewIdeaTextSize), 1, 1638},
    {u"IdeaEdgeWidth", Kind::Real, false, QB_M(data.IdeaEdgeWidth), 0, 100},
    {u"IdeaEdgeColor", Kind::Int, false, QB_M(data.IdeaEdgeColor), 0, kColourMax, Fix::Default},
    {u"IdeaBGColor", Kind::Int, false, QB_M(data.IdeaBGColor), 0, kColourMax, Fix::Default},
    {u"IdeaBGFillColor", Kind::Int, false, QB_M(data.IdeaBGFillColor), 0, kColourMax, Fix::Default},
    {u"IdeaFillStyle", Kind::Int, false, QB_M(data.IdeaFillStyle), 0, 255, Fix::Default},
    {u"IdeaShape", Kind::Int, false, QB_M(data.IdeaShape), 0, 255, Fix::Default},
    {u"AssocDefaultCurve", Kind::Int, false, QB_M(data.AssocDefaultCurve), -100, 100},
    {u"AssocColor", Kind::Int, false, QB_M(data.AssocColor), 0, kColourMax, Fix::Default},
    {u"AssocWidth", Kind::Real, false, QB_M(data.AssocWidth), 0, 100},
    {u"AssocStyleEndArrow", Kind::Word, false, QB_M(data.AssocStyleEndArrow), 0, 65535},
    {u"EnhancementLineWidth", Kind::Real, false, QB_M(data.EnhancementLineWidth), 0, 100},
    {u"EnhancementLineColor", Kind::Int, false, QB_M(data.EnhancementLineColor), 0, kColourMax, Fix::Default},
    {u"EnhancementFillColor", Kind::Int, false, QB_M(data.EnhancementFillColor), 0, kColourMax, Fix::Default},
    {u"EnhancementFillStyle", Kind::Word, false, QB_M(data.EnhancementFillStyle), 0, 65535},
    {u"HyperlinkWormhole", Kind::Text, false, QB_M(data.HyperlinkWormhole)},
    {u"FastAssociation", Kind::UInt, false, QB_M(data.FastAssociation), 0, 60000},
    // Written "%u" of the whole unsigned member, so read back over its whole
    // range: the tip window itself holds a number past its int as the last tip.
    {u"TipNumber", Kind::UInt, false, QB_M(data.TipNumber), 0, kU32Max},
    {u"IsNotFirstTimeOpen", Kind::Int, true, QB_M(IsNotFirstTimeOpen), 0, 1},
    {u"StartupLoadOption", Kind::Int, false, QB_M(StartupLoadOption), 0, 2, Fix::Default},
    {u"WorkingDir", Kind::Text, false, QB_M(WorkingDirectory)},
};

#undef QB_M

// The revision intervals follow, "Intervals0" to "Intervals11", one key a
// step of the interval table: minutes, as far as the default table goes;
// the schedule works in seconds.
template <std::size_t I>
void *intervalMember(ProgramSettings &s)
{
    return &s.intervals[I];
}

template <std::size_t... I>
std::vector<Key> withIntervalKeys(std::index_sequence<I...>)
{
    static const std::array<std::u16string, sizeof...(I)> names = {
        QStringLiteral("Intervals%1").arg(int(I)).toStdU16String()...};
    std::vector<Key> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
    (keys.push_back(Key{names[I].c_str(), Kind::Int, false, &intervalMember<I>, 1, 10000000}), ...);
    return keys;
}

// Every key, in the writer's order.
const std::vector<Key> &allKeys()
{
    static const std::vector<Key> keys =
        withIntervalKeys(std::make_index_sequence<std::tuple_size_v<IntervalTable::Minutes>>());
    return keys;
}

bool isNumber(Kind kind) { return kind != Kind::One && kind != Kind::Text; }

const ProgramSettings &defaults()
{
    static const ProgramSettings fresh;
    return fresh;
}

QString recentKey(int i) { return QStringLiteral("MRUFile%1").arg(i); }

// A number member as a double (exact for every 32-bit value).
double numberOf(const Key &key, ProgramSettings &s)
{
    void *m = key.member(s);
    switch (key.kind) {
    case Kind::Int: return *static_cast<std::int32_t *>(m);
    case Kind::UInt:
    case Kind::Counter: return *static_cast<std::uint32_t *>(m);
    case Kind::Word: return *static_cast<std::uint16_t *>(m);
    case Kind::Real: return *static_cast<float *>(m);
    case Kind::Flag: return *static_cast<bool *>(m) ? 1 : 0;
    case Kind::One:
    case Kind::Text: break;
    }
    return 0;
}

// Stores a number already within the member's type.
void setNumber(const Key &key, ProgramSettings &s, double value)
{
    void *m = key.member(s);
    switch (key.kind) {
    case Kind::Int: *static_cast<std::int32_t *>(m) = std::int32_t(value); break;
    case Kind::UInt:
    case Kind::Counter: *static_cast<std::uint32_t *>(m) = std::uint32_t(value); break;
    case Kind::Word: *static_cast<std::uint16_t *>(m) = std::uint16_t(value); break;
    case Kind::Real: *static_cast<float *>(m) = float(value); break;
    case Kind::Flag: *static_cast<bool *>(m) = value != 0; break;
    case Kind::One:
    case Kind::Text: break;
    }
}

bool inRange(const Key &key, double value)
{
    return std::isfinite(value) && value >= key.min && value <= key.max;
}

// `value` made valid for `key` by its rule.
double corrected(const Key &key, double value)
{
    if (key.fix == Fix::Default || !std::isfinite(value))
        return numberOf(key, const_cast<ProgramSettings &>(defaults()));
    return std::clamp(value, key.min, key.max);
}

// A member brought into its range; true when it had to change. A 0 that
// means "never set" is left for Read to fill in.
bool keepInRange(const Key &key, ProgramSettings &s)
{
    if (!isNumber(key.kind))
        return false;
    const double value = numberOf(key, s);
    if ((key.zeroIsUnset && value == 0) || inRange(key, value))
        return false;
    setNumber(key, s, corrected(key, value));
    return true;
}

// The number in a value's text, as the member's type reads it: a counter
// takes its negative form back as the same 32 bits, a 16-bit value its low
// bits; a real is kept to the six decimals the file holds. Nothing for text
// that is no number, overflows the member's 32 bits, or is not finite.
std::optional<double> parsedNumber(const Key &key, QStringView value)
{
    namespace num = platform::num;
    if (key.kind == Kind::Real) {
        const std::optional<double> real = num::parseWholeFinite(value);
        if (!real)
            return std::nullopt;
        return std::abs(*real) < 1e9 ? std::round(*real * 1e6) / 1e6 : *real;
    }
    std::optional<std::int64_t> whole = num::parseWholeInt(value);
    if (!whole)
        return std::nullopt;
    // A number the member's 32 bits cannot hold is an overflow, not a value
    // to clamp: "4294967296" is no "%u" any program wrote.
    const bool unsignedKind = key.kind == Kind::UInt;
    const bool counter = key.kind == Kind::Counter;
    const double low = unsignedKind ? 0 : kI32Min;
    const double high = unsignedKind || counter ? kU32Max : kI32Max;
    if (double(*whole) < low || double(*whole) > high)
        return std::nullopt;
    if (key.kind == Kind::Counter && *whole < 0 && *whole >= std::int64_t(kI32Min))
        *whole += std::int64_t(1) << 32;
    if (key.kind == Kind::Word)
        *whole &= 0xFFFF;
    return double(*whole);
}

void writeKey(const Key &key, ProgramSettings &s, QString &out)
{
    const QString tag = QString::fromUtf16(key.name);
    void *m = key.member(s);
    switch (key.kind) {
    case Kind::Int: XmlWriteInt(tag, *static_cast<std::int32_t *>(m), out); break;
    case Kind::UInt: XmlWriteUInt(tag, *static_cast<std::uint32_t *>(m), out); break;
    case Kind::Counter: XmlWriteInt(tag, std::int32_t(*static_cast<std::uint32_t *>(m)), out); break;
    case Kind::Word: XmlWriteInt(tag, *static_cast<std::uint16_t *>(m), out); break;
    case Kind::Real: XmlWriteFloat(tag, *static_cast<float *>(m), out); break;
    case Kind::Flag: XmlWriteInt(tag, *static_cast<bool *>(m) ? 1 : 0, out); break;
    case Kind::One: XmlWriteElement(tag, *static_cast<bool *>(m) ? u"1" : u"0", out); break;
    case Kind::Text: XmlWriteText(tag, *static_cast<QString *>(m), out); break;
    }
}

// Reads one key; true when its value had to be corrected (no number, or
// out of range).
bool readKey(const Key &key, QStringView text, ProgramSettings &s)
{
    const QString tag = QString::fromUtf16(key.name);
    const QString value = XmlGetElement(text, tag, 0, key.kind == Kind::Text);
    if (value.isEmpty() && !key.readIfEmpty)
        return false;
    void *m = key.member(s);
    switch (key.kind) {
    case Kind::One: *static_cast<bool *>(m) = value == u"1"; return false;
    case Kind::Text: *static_cast<QString *>(m) = value; return false;
    default: break;
    }
    if (value.isEmpty()) { // a missing key of an older file reads as 0
        setNumber(key, s, 0);
        return false;
    }
    const std::optional<double> number = parsedNumber(key, value);
    if (!number) {
        setNumber(key, s, numberOf(key, const_cast<ProgramSettings &>(defaults())));
        return true;
    }
    if ((key.zeroIsUnset && *number == 0) || inRange(key, *number)) {
        setNumber(key, s, *number);
        return false;
    }
    setNumber(key, s, corrected(key, *number));
    return true;
}

} // namespace

QString SettingsFile::FileName() { return QStringLiteral("mcf.ini"); }

QString SettingsFile::Write(const ProgramSettings &settings)
{
    ProgramSettings s = settings;
    s.version = ProgramSettings::kVersion;
    QString out;
    out.reserve(4096);
    for (const Key &key : allKeys()) {
        // What the reader would correct is never written.
        keepInRange(key, s);
        writeKey(key, s, out);
    }
    const qsizetype count = s.recentFiles.size();
    const qsizetype first = std::max<qsizetype>(0, count - kMaxRecentFiles);
    for (qsizetype i = first; i < count; ++i)
        XmlWriteText(recentKey(int(i - first)), s.recentFiles[i], out);
    return out;
}

void SettingsFile::Read(QStringView text, ProgramSettings &s, QStringList *corrected)
{
    for (const Key &key : allKeys()) {
        const QString name = QString::fromUtf16(key.name);
        if (readKey(key, text, s) && corrected && !corrected->contains(name))
            corrected->append(name);
    }
    // 0 is what an older program left for "never set".
    if (s.stats.inactivityLimit == 0)
        s.stats.inactivityLimit = defaults().stats.inactivityLimit;
    if (s.stats.startTomorrow == 0)
        s.stats.startTomorrow = std::uint32_t(TomorrowAtHour(int(s.stats.dayStartHour)));
    // Edge resizing while editing text is switched on for one run at a time.
    s.data.ResizableEdgeToEditTextTF = false;
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const QString path = XmlGetElement(text, recentKey(i), 0, true);
        if (path.isEmpty())
            break;
        s.AddRecentFile(path);
    }
}

std::optional<SettingsFile::Range> SettingsFile::rangeOf(QStringView key)
{
    for (const Key &k : allKeys())
        if (QStringView(k.name) == key) {
            if (!isNumber(k.kind) || k.kind == Kind::Real || k.kind == Kind::Flag)
                return std::nullopt;
            return Range{std::int64_t(k.min), std::int64_t(k.max)};
        }
    return std::nullopt;
}

QStringList SettingsFile::outOfRange(const ProgramSettings &settings)
{
    QStringList out;
    ProgramSettings s = settings;
    for (const Key &key : allKeys()) {
        if (keepInRange(key, s))
            out << QString::fromUtf16(key.name);
    }
    return out;
}

bool SettingsFile::IsComplete(QStringView text)
{
    // Keys may stand in any order, so only the end tells: a text cut short
    // ends inside a tag or a value, a whole one with a closing tag whose
    // opening tag stands before it. A line break added by hand is harmless.
    const QStringView whole = text.trimmed();
    if (!whole.endsWith(u'>'))
        return false;
    const qsizetype open = whole.lastIndexOf(QStringLiteral("</"));
    if (open < 0)
        return false;
    const QStringView tag = whole.mid(open + 2, whole.size() - open - 3);
    if (tag.isEmpty() || tag.contains(u'<') || tag.contains(u'>'))
        return false;
    const QString opening = u'<' + tag.toString() + u'>';
    const qsizetype found = whole.left(open).lastIndexOf(opening);
    platform::WorkCount::add(std::uint64_t(whole.size() - std::max<qsizetype>(found, 0)));
    return found >= 0;
}

namespace {

// Every save writes elements side by side; anything else between them
// (bytes overwritten in the middle of the file) is text that was not read,
// and the settings it held keep their defaults.
bool hasStrayText(QStringView text)
{
    qsizetype pos = 0;
    QStringView tag, value;
    qsizetype next = 0;
    while (pos < text.size()) {
        if (text[pos].isSpace()) {
            ++pos;
            continue;
        }
        // The element found must start right here, and values are escaped.
        if (text[pos] != u'<' || !XmlNextElement(text, pos, tag, value, next) || tag.data() != text.data() + pos + 1
            || value.contains(u'<'))
            return true;
        pos = next;
    }
    return false;
}

} // namespace

SettingsFile::Status SettingsFile::Load(const QString &path, ProgramSettings &settings, QString *error,
                                        QStringList *corrected)
{
    const auto fail = [&](Status status, const QString &why) {
        if (error)
            *error = why;
        return status;
    };
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return fail(Status::Missing, QStringLiteral("There is no file \"%1\".").arg(path));
    QString notRegular;
    if (!checkRegularFile(path, &notRegular))
        return fail(Status::Refused, notRegular);
    if (info.size() > kMaxBytes)
        return fail(Status::Damaged, QStringLiteral("\"%1\" is too large to be a settings file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Status::Refused, QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return fail(Status::Damaged, QStringLiteral("\"%1\" is too large to be a settings file.").arg(path));
    SBuffer buffer;
    if (!buffer.Append(bytes.constData(), std::uint32_t(bytes.size())))
        return fail(Status::Refused, QStringLiteral("\"%1\" cannot be read.").arg(path));
    QString text = buffer.ToText();
    // An editor that saves the file as UTF-16 puts a byte-order mark in
    // front; it is no text of the settings. Our own writer never adds one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return fail(Status::Damaged, QStringLiteral("\"%1\" is empty.").arg(path));
    if (!IsComplete(text))
        return fail(Status::Damaged, QStringLiteral("\"%1\" is cut short.").arg(path));
    Read(text, settings, corrected);
    if (hasStrayText(text))
        return fail(Status::Mended, QStringLiteral("\"%1\" holds text that is no setting; the settings in that "
                                                   "part of it have their default values.")
                                        .arg(path));
    return Status::Loaded;
}

bool SettingsFile::Save(const QString &path, const ProgramSettings &settings, QString *error)
{
    SBuffer buffer;
    if (!buffer.AppendText(Write(settings))) {
        if (error)
            *error = QStringLiteral("Out of memory.");
        return false;
    }
    return buffer.SaveFile(path, error);
}
