#include "setup/ProgramTipSettings.h"

#include "controller/InstanceData.h"

#include <algorithm>
#include <climits>

bool ProgramTipSettings::ShowTipsAtStartup() const { return m_settings.data.ShowTipsAtStartup; }
void ProgramTipSettings::setShowTipsAtStartup(bool show) { m_settings.data.ShowTipsAtStartup = show; }

// The file keeps the index unsigned; the window counts in int, so a stored
// value past INT_MAX reads as the largest index and wraps round from there.
int ProgramTipSettings::TipNumber() const
{
    return static_cast<int>(std::min<std::uint32_t>(m_settings.data.TipNumber, INT_MAX));
}
void ProgramTipSettings::setTipNumber(int index)
{
    m_settings.data.TipNumber = static_cast<std::uint32_t>(std::max(index, 0));
}

int ProgramTipSettings::IsNotFirstTimeOpen() const { return m_settings.IsNotFirstTimeOpen; }
void ProgramTipSettings::setIsNotFirstTimeOpen(int value) { m_settings.IsNotFirstTimeOpen = value; }
