/*
 * Answers the card model by passing its questions on to the program controller; the sound player
 * is the one thing it runs itself. Settings are looked up by key text and read or written directly
 * in the controller's InstanceData, so a value set here is what the next read returns. The lookup
 * helpers return null for a key they don't know, and the callers then try the next kind of value.
 */
#include "controller/ProgramModelHost.h"

#include "controller/ProgramController.h"
#include "model/SystemUtils.h"

#include <cmath>

namespace {

// The settings the card model reads, by their settings-file key.
std::int32_t *intSetting(InstanceData &d, const QString &key)
{
    // Holds pointers to members, not addresses, so one table built at the first call serves
    // whichever InstanceData is passed in.
    static const QHash<QString, std::int32_t InstanceData::*> table = {
        {QStringLiteral("IdeaEdgeColor"), &InstanceData::IdeaEdgeColor},
        {QStringLiteral("IdeaBGColor"), &InstanceData::IdeaBGColor},
        {QStringLiteral("IdeaBGFillColor"), &InstanceData::IdeaBGFillColor},
        {QStringLiteral("IdeaFillStyle"), &InstanceData::IdeaFillStyle},
        {QStringLiteral("IdeaShape"), &InstanceData::IdeaShape},
        {QStringLiteral("AssocDefaultCurve"), &InstanceData::AssocDefaultCurve},
        {QStringLiteral("AssocColor"), &InstanceData::AssocColor},
        {QStringLiteral("TextNewIdeaTextFontColor"), &InstanceData::TextNewIdeaTextFontColor},
        {QStringLiteral("TextNewIdeaTextSize"), &InstanceData::TextNewIdeaTextSize},
    };
    const auto it = table.constFind(key);
    return it == table.constEnd() ? nullptr : &(d.*(it.value()));
}

// The widths are floats and can't share the integer table.
float *realSetting(InstanceData &d, const QString &key)
{
    if (key == u"AssocWidth")
        return &d.AssocWidth;
    if (key == u"IdeaEdgeWidth")
        return &d.IdeaEdgeWidth;
    return nullptr;
}

} // namespace

ProgramModelHost::ProgramModelHost(ProgramController &controller) : m_controller(controller) {}

CompUID ProgramModelHost::NewUID() { return m_controller.NewUID(); }

std::int32_t ProgramModelHost::IntervalMinutes(int index) { return m_controller.IntervalMinutes(index); }

std::int32_t ProgramModelHost::SettingInt(const QString &key)
{
    InstanceData &d = m_controller.Data();
    if (std::int32_t *value = intSetting(d, key))
        return *value;
    // Rounds to the nearest whole number, halves away from zero: 1.5 reads as 2, where a bare cast
    // would give 1.
    if (float *value = realSetting(d, key))
        return std::int32_t(std::lround(*value));
    if (key == u"ResizableEdgeToEditTextTF")
        return d.ResizableEdgeToEditTextTF ? 1 : 0;
    // An unknown key reads as 0, which a caller can't tell from a stored 0.
    return 0;
}

QString ProgramModelHost::SettingText(const QString &key)
{
    const InstanceData &d = m_controller.Data();
    if (key == u"TextNewIdeaTextFontFace")
        return d.TextNewIdeaTextFontFace;
    if (key == u"HyperlinkWormhole")
        return d.HyperlinkWormhole;
    return QString();
}

// Tries the kinds in the same order as SettingInt; an unknown key changes nothing.
void ProgramModelHost::SetSettingInt(const QString &key, std::int32_t value)
{
    InstanceData &d = m_controller.Data();
    if (std::int32_t *member = intSetting(d, key))
        *member = value;
    else if (float *real = realSetting(d, key))
        *real = float(value);
    else if (key == u"ResizableEdgeToEditTextTF")
        d.ResizableEdgeToEditTextTF = value != 0;
}

bool ProgramModelHost::RepairChapter(Chapter &chapter) { return m_controller.RepairChapter(chapter); }

// The leading :: picks the free function; without it the member would call itself without end.
bool ProgramModelHost::OpenWithShell(const QString &target) { return ::OpenWithShell(target); }

bool ProgramModelHost::PlaySoundAsync(const QString &path) { return m_player.PlaySoundAsync(path); }

void ProgramModelHost::StopSound() { m_player.StopSound(); }

platform::CMetaDraw *ProgramModelHost::TemplateIdeaCanvas() { return m_controller.State().defaultIdeaCanvas.data(); }
