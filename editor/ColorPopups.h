#pragma once
// The colour popups of the pickers, one row each: the tool that opens the
// popup, the popup's name (the colour picker shows in it and names it in its
// requests) and the setting whose default a colour picked there becomes.
namespace colorpopups {

struct ColorPopup
{
    const char16_t *tool;
    const char16_t *popup;
    const char16_t *setting;
};

inline constexpr ColorPopup kColorPopups[] = {
    {u"IdeaEnhancersLineColorPopup", u"fPickerLineColor", u"EnhancementLineColor"},
    {u"IdeaEnhancersFillColorPopup", u"fPickerFillColor", u"EnhancementFillColor"},
    {u"IdeaEditColorPopup", u"fPickerIdeaColor", u"IdeaBGFillColor"},
    {u"TextEditColorPopup", u"fPickerTextColor", u"TextFontColor"},
};

} // namespace colorpopups
