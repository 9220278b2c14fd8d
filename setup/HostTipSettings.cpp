/*
 * Hands each Tip of the Day setting to the model host as an integer and keeps no copy, so every
 * read asks the host again. The show flag is written as 1 or 0, but any nonzero stored value reads
 * as true.
 */
#include "setup/HostTipSettings.h"

#include "model/ModelHost.h"

namespace {
const QString kShowTips = QStringLiteral("ShowTipsAtStartup");
const QString kTipNumber = QStringLiteral("TipNumber");
const QString kNotFirstTime = QStringLiteral("IsNotFirstTimeOpen");
} // namespace

bool HostTipSettings::ShowTipsAtStartup() const { return modelHost().SettingInt(kShowTips) != 0; }
void HostTipSettings::SetShowTipsAtStartup(bool show) { modelHost().SetSettingInt(kShowTips, show ? 1 : 0); }
int HostTipSettings::TipNumber() const { return modelHost().SettingInt(kTipNumber); }
void HostTipSettings::SetTipNumber(int index) { modelHost().SetSettingInt(kTipNumber, index); }
int HostTipSettings::IsNotFirstTimeOpen() const { return modelHost().SettingInt(kNotFirstTime); }
void HostTipSettings::SetIsNotFirstTimeOpen(int value) { modelHost().SetSettingInt(kNotFirstTime, value); }
