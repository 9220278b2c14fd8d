#include "controller/MenuUsability.h"

#include <array>

namespace {

struct Rule
{
    const char16_t *tool;
    bool (*usable)(const MenuState &);
};

bool somethingToCopy(const MenuState &s) { return s.editorOpen ? s.textSelected : s.cardWindow && s.objectsSelected; }

const std::array<Rule, 6> kRules{{
    {u"FileBack", [](const MenuState &s) { return s.canGoBack; }},
    {u"FileForward", [](const MenuState &s) { return s.canGoForward; }},
    {u"EditCopy", somethingToCopy},
    {u"EditCut", somethingToCopy},
    {u"TextEditLeft", [](const MenuState &s) { return !s.alignedLeft; }},
    {u"ViewDeleteExcessiveOpenChildWindows", [](const MenuState &s) { return s.cardWindows > s.cardWindowsKept; }},
}};

} // namespace

bool menuItemUsable(const QString &tool, const MenuState &state)
{
    for (const Rule &rule : kRules)
        if (tool == rule.tool)
            return rule.usable(state);
    return true;
}
