#pragma once
// What the command executor asks of the two template panes: keep the card
// or the idea of a card window as a template. The card is named by its
// composite UID; a card or window that is gone by then is passed over. The
// panes' windows (tools/) implement it; the main window finds them in its
// pane registry under these keys.
#include <QString>

class TemplatePane
{
public:
    // The panes' keys, as the layouts name their tool windows.
    static inline const QString kCardsKey = QStringLiteral("Template Cards");
    static inline const QString kIdeasKey = QStringLiteral("Template Ideas");

    // Where the template goes: into the pane's list, or into it as what new
    // cards (or ideas) start from as well.
    enum class Use { ForList, ForNew };

    virtual ~TemplatePane() = default;

    // Keeps the card, or the idea selected in it, of the card window
    // showing `cardUid` as a template for `use`.
    virtual void DefineTemplate(Use use, const QString &cardUid) = 0;
};
