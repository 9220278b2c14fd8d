#pragma once
// What the command executor asks of the two template panes: keep the card
// or the idea of a card window as a template. The request names the card by
// its composite UID ("<RequestType>...</RequestType><CompUIDOfCard>...
// </CompUIDOfCard>"); a card or window that is gone by then is passed over.
// The panes' windows (tools/) implement it; the main window finds them in
// its pane registry under these keys.
#include <QString>

class TemplatePane
{
public:
    // The panes' keys, as the layouts name their tool windows.
    static inline const QString kCardsKey = QStringLiteral("Template Cards");
    static inline const QString kIdeasKey = QStringLiteral("Template Ideas");

    virtual ~TemplatePane() = default;

    // Runs a template command; requests of another kind are ignored.
    virtual void DoCommand(const QString &request) = 0;
};
