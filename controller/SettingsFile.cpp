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

std::array<std::int32_t, 12> DefaultIntervals()
{
    std::array<std::int32_t, 12> table{};
    std::int64_t minutes = 10;
    for (auto &entry : table) {
        entry = std::int32_t(std::min<std::int64_t>(minutes, 10000000));
        minutes *= 8;
    }
    return table;
}

ProgramSettings::ProgramSettings() : WorkingDirectory(QDir::homePath() + u'/') {}

void ProgramSettings::AddRecentFile(const QString &path)
{
    recentFiles.removeAll(path);
    recentFiles.append(path);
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

struct Key
{
    const char16_t *name;
    Kind kind;
    bool readIfEmpty; // false: an empty or missing value keeps the member
    void *(*member)(ProgramSettings &);
};

#define QB_M(expr) [](ProgramSettings &s) -> void * { return &(s.expr); }

// The file's keys in the writer's order. Every key written is read back;
// "WorkingDir" is a second copy of WorkingDirectory that wins when present.
const Key kKeys[] = {
    {u"VersionNoOfInstanceData", Kind::Int, true, QB_M(version)},
    {u"AmericanDatesTF", Kind::One, true, QB_M(AmericanDatesTF)},
    {u"QWR Top", Kind::Int, true, QB_M(qwrTop)},
    {u"QWR Left", Kind::Int, true, QB_M(qwrLeft)},
    {u"QWR Bottom", Kind::Int, true, QB_M(qwrBottom)},
    {u"QWR Right", Kind::Int, true, QB_M(qwrRight)},
    {u"InstanceObjectCounter", Kind::Counter, true, QB_M(InstanceObjectCounter)},
    {u"WorkingDirectory", Kind::Text, true, QB_M(WorkingDirectory)},
    {u"LastActiveTemplate", Kind::Text, true, QB_M(LastActiveTemplate)},
    {u"tIntervalInactivityBeforeConsideredNotStudying", Kind::UInt, true, QB_M(stats.inactivityLimit)},
    {u"tStudyToday", Kind::UInt, true, QB_M(stats.studyToday)},
    {u"tStudyReset", Kind::UInt, true, QB_M(stats.studyReset)},
    {u"NoIdeasToday", Kind::UInt, true, QB_M(stats.ideasToday)},
    {u"NoIdeasReset", Kind::UInt, true, QB_M(stats.ideasReset)},
    {u"NoRevisedToday", Kind::UInt, true, QB_M(stats.revisedToday)},
    {u"NoRevisedReset", Kind::UInt, true, QB_M(stats.revisedReset)},
    {u"tRevisedToday", Kind::UInt, true, QB_M(stats.revisionSecondsToday)},
    {u"tRevisedReset", Kind::UInt, true, QB_M(stats.revisionSecondsReset)},
    {u"GreenRevisedReset", Kind::UInt, true, QB_M(stats.green)},
    {u"OrangeRevisedReset", Kind::UInt, true, QB_M(stats.orange)},
    {u"RedRevisedReset", Kind::UInt, true, QB_M(stats.red)},
    {u"tStartTomorrow", Kind::UInt, true, QB_M(stats.startTomorrow)},
    {u"HourOfDay_Start_RefersTo", Kind::UInt, true, QB_M(stats.dayStartHour)},
    {u"tLastResetData", Kind::UInt, true, QB_M(stats.lastReset)},
    {u"SplashScreen", Kind::Flag, false, QB_M(data.SplashScreen)},
    {u"AutoJoin", Kind::Flag, false, QB_M(data.AutoJoin)},
    {u"ReturnTriggersCtrlMTF", Kind::Flag, false, QB_M(data.ReturnTriggersCtrlMTF)},
    {u"ResizableEdgeToEditTextTF", Kind::Flag, false, QB_M(data.ResizableEdgeToEditTextTF)},
    {u"CheckAllLinked", Kind::Flag, false, QB_M(data.CheckAllLinked)},
    {u"ShowTipsAtStartup", Kind::Flag, false, QB_M(data.ShowTipsAtStartup)},
    {u"AutoAddInvisibleConnects", Kind::Flag, false, QB_M(data.AutoAddInvisibleConnects)},
    {u"ShowTutorialAtStartupTF", Kind::Flag, false, QB_M(data.ShowTutorialAtStartupTF)},
    {u"ShowPracticeAnswerBox", Kind::Flag, false, QB_M(data.ShowPracticeAnswerBox)},
    {u"ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF", Kind::Flag, false,
     QB_M(data.ReviewOptionsBeforeOpeningACardThatIsDueForTestingTF)},
    {u"MaxNoOpenChildWindowsBeforeStartClosingInIdleTime", Kind::UInt, false,
     QB_M(data.MaxNoOpenChildWindowsBeforeStartClosingInIdleTime)},
    {u"tStandardBackupInMins", Kind::Int, false, QB_M(data.tStandardBackupInMins)},
    {u"TimeBreakIntervalsInMins", Kind::UInt, false, QB_M(data.TimeBreakIntervalsInMins)},
    {u"PercentagePullForward", Kind::Int, false, QB_M(data.PercentagePullForward)},
    {u"TextFontColor", Kind::Int, false, QB_M(data.TextFontColor)},
    {u"TextNewIdeaTextFontColor", Kind::Int, false, QB_M(data.TextNewIdeaTextFontColor)},
    {u"TextNewIdeaTextFontFace", Kind::Text, false, QB_M(data.TextNewIdeaTextFontFace)},
    {u"TextNewIdeaTextSize", Kind::Int, false, QB_M(data.TextNewIdeaTextSize)},
    {u"IdeaEdgeWidth", Kind::Real, false, QB_M(data.IdeaEdgeWidth)},
    {u"IdeaEdgeColor", Kind::Int, false, QB_M(data.IdeaEdgeColor)},
    {u"IdeaBGColor", Kind::Int, false, QB_M(data.IdeaBGColor)},
    {u"IdeaBGFillColor", Kind::Int, false, QB_M(data.IdeaBGFillColor)},
    {u"IdeaFillStyle", Kind::Int, false, QB_M(data.IdeaFillStyle)},
    {u"IdeaShape", Kind::Int, false, QB_M(data.IdeaShape)},
    {u"AssocDefaultCurve", Kind::Int, false, QB_M(data.AssocDefaultCurve)},
    {u"AssocColor", Kind::Int, false, QB_M(data.AssocColor)},
    {u"AssocWidth", Kind::Real, false, QB_M(data.AssocWidth)},
    {u"AssocStyleEndArrow", Kind::Word, false, QB_M(data.AssocStyleEndArrow)},
    {u"EnhancementLineWidth", Kind::Real, false, QB_M(data.EnhancementLineWidth)},
    {u"EnhancementLineColor", Kind::Int, false, QB_M(data.EnhancementLineColor)},
    {u"EnhancementFillColor", Kind::Int, false, QB_M(data.EnhancementFillColor)},
    {u"EnhancementFillStyle", Kind::Word, false, QB_M(data.EnhancementFillStyle)},
    {u"HyperlinkWormhole", Kind::Text, false, QB_M(data.HyperlinkWormhole)},
    {u"FastAssociation", Kind::UInt, false, QB_M(data.FastAssociation)},
    {u"TipNumber", Kind::UInt, false, QB_M(data.TipNumber)},
    {u"IsNotFirstTimeOpen", Kind::Int, true, QB_M(IsNotFirstTimeOpen)},
    {u"StartupLoadOption", Kind::Int, false, QB_M(StartupLoadOption)},
    {u"WorkingDir", Kind::Text, false, QB_M(WorkingDirectory)},
    {u"Intervals0", Kind::Int, false, QB_M(intervals[0])},
    {u"Intervals1", Kind::Int, false, QB_M(intervals[1])},
    {u"Intervals2", Kind::Int, false, QB_M(intervals[2])},
    {u"Intervals3", Kind::Int, false, QB_M(intervals[3])},
    {u"Intervals4", Kind::Int, false, QB_M(intervals[4])},
    {u"Intervals5", Kind::Int, false, QB_M(intervals[5])},
    {u"Intervals6", Kind::Int, false, QB_M(intervals[6])},
    {u"Intervals7", Kind::Int, false, QB_M(intervals[7])},
    {u"Intervals8", Kind::Int, false, QB_M(intervals[8])},
    {u"Intervals9", Kind::Int, false, QB_M(intervals[9])},
    {u"Intervals10", Kind::Int, false, QB_M(intervals[10])},
    {u"Intervals11", Kind::Int, false, QB_M(intervals[11])},
};

#undef QB_M

// The last key every save writes before the recent files.
const QString kLastFixedKey = QStringLiteral("Intervals11");

QString recentKey(int i) { return QStringLiteral("MRUFile%1").arg(i); }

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

void readKey(const Key &key, QStringView text, ProgramSettings &s)
{
    const QString tag = QString::fromUtf16(key.name);
    const QString value = XmlGetElement(text, tag, 0, key.kind == Kind::Text);
    if (value.isEmpty() && !key.readIfEmpty)
        return;
    void *m = key.member(s);
    namespace num = platform::num;
    switch (key.kind) {
    case Kind::Int: *static_cast<std::int32_t *>(m) = num::parseInt(value); break;
    case Kind::UInt:
    case Kind::Counter: *static_cast<std::uint32_t *>(m) = num::parseUInt(value); break;
    case Kind::Word: *static_cast<std::uint16_t *>(m) = std::uint16_t(num::parseUInt(value)); break;
    case Kind::Real: *static_cast<float *>(m) = float(num::parseDouble(value)); break;
    case Kind::Flag: *static_cast<bool *>(m) = num::parseInt(value) != 0; break;
    case Kind::One: *static_cast<bool *>(m) = value == u"1"; break;
    case Kind::Text: *static_cast<QString *>(m) = value; break;
    }
}

} // namespace

QString SettingsFile::FileName() { return QStringLiteral("mcf.ini"); }

QString SettingsFile::Write(const ProgramSettings &settings)
{
    ProgramSettings s = settings;
    s.version = ProgramSettings::kVersion;
    QString out;
    out.reserve(4096);
    for (const Key &key : kKeys)
        writeKey(key, s, out);
    const qsizetype count = s.recentFiles.size();
    const qsizetype first = std::max<qsizetype>(0, count - kMaxRecentFiles);
    for (qsizetype i = first; i < count; ++i)
        XmlWriteText(recentKey(int(i - first)), s.recentFiles[i], out);
    return out;
}

void SettingsFile::Read(QStringView text, ProgramSettings &s)
{
    for (const Key &key : kKeys)
        readKey(key, text, s);
    // 0 is what an older program left for "never set".
    if (s.stats.inactivityLimit == 0)
        s.stats.inactivityLimit = 300;
    // The statistics timer ticks every inactivity limit / 30 seconds: below 30
    // it would spin with a period of 0.
    s.stats.inactivityLimit = std::max<std::uint32_t>(s.stats.inactivityLimit, 30);
    // The auto-save timer takes this in minutes; 0 or less would spin.
    s.data.tStandardBackupInMins = std::max(s.data.tStandardBackupInMins, 1);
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

bool SettingsFile::IsComplete(QStringView text)
{
    const qsizetype last = text.lastIndexOf(QStringLiteral("</%1>").arg(kLastFixedKey));
    platform::WorkCount::add(std::uint64_t(text.size() - std::max<qsizetype>(last, 0)));
    if (last < 0)
        return false;
    // After the fixed keys only whole recent-file elements may follow.
    qsizetype pos = last + kLastFixedKey.size() + 3;
    while (pos < text.size()) {
        if (text[pos].isSpace()) { // a line break added by hand is harmless
            ++pos;
            continue;
        }
        QString tag, value;
        qsizetype next = pos;
        if (!XmlNextElement(text, pos, tag, value, next, false) || !tag.startsWith(u"MRUFile"))
            return false;
        // Nothing but the element itself may stand before it.
        if (text[pos] != u'<')
            return false;
        pos = next;
    }
    return true;
}

SettingsFile::Status SettingsFile::Load(const QString &path, ProgramSettings &settings, QString *error)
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
    if (!CheckRegularFile(path, &notRegular))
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
    const QString text = buffer.ToText();
    if (text.isEmpty())
        return fail(Status::Damaged, QStringLiteral("\"%1\" is empty.").arg(path));
    if (!IsComplete(text))
        return fail(Status::Damaged, QStringLiteral("\"%1\" is cut short.").arg(path));
    Read(text, settings);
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
