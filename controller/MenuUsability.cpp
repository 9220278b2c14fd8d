/*
 * Decides whether a menu item is usable by looking its tool name up in two constant tables. The
 * first holds items that can be dead whatever the state, each with a function giving the reason;
 * the second holds tests on MenuState. The first is asked before the second, and a name in neither
 * is usable.
 */
#include "controller/MenuUsability.h"

#include "model/MakerAddresses.h"

#include <array>

namespace {

struct Rule
{
    const char16_t *tool;
    bool (*usable)(const MenuState &);
};

// An open editor takes precedence: with no text selected in it this is false, even when objects
// are selected on the card in front.
bool somethingToCopy(const MenuState &s) { return s.editorOpen ? s.textSelected : s.cardWindow && s.objectsSelected; }

// The items that lead nowhere here, and why.
struct Dead
{
    const char16_t *tool;
    QString (*reason)();
};

// An empty string means the item is not dead. It is worked out at each lookup, and both links go
// by the support page.
QString unpublishedSite() { return maker::isPublished(maker::supportPage()) ? QString() : maker::notPublishedReason(); }

const std::array<Dead, 3> kDead{{
    {u"HelpFeedbackLink", unpublishedSite},
    {u"HelpDiscussionGroupLink", unpublishedSite},
    {u"HelpFile", [] { return QStringLiteral("The Windows help file is not available on Linux."); }},
}};

const std::array<Rule, 6> kRules{{
    {u"FileBack", [](const MenuState &s) { return s.canGoBack; }},
    {u"FileForward", [](const MenuState &s) { return s.canGoForward; }},
    {u"EditCopy", somethingToCopy},
    {u"EditCut", somethingToCopy},
    {u"TextEditLeft", [](const MenuState &s) { return !s.alignedLeft; }},
    {u"ViewDeleteExcessiveOpenChildWindows", [](const MenuState &s) { return s.cardWindows > s.cardWindowsKept; }},
}};

} // namespace

QString menuItemReason(const QString &tool)
{
    for (const Dead &dead : kDead)
        if (tool == dead.tool)
            return dead.reason();
    return {};
}

bool menuItemUsable(const QString &tool, const MenuState &state)
{
    if (!menuItemReason(tool).isEmpty())
        return false;
    for (const Rule &rule : kRules)
        if (tool == rule.tool)
            return rule.usable(state);
    return true;
}
