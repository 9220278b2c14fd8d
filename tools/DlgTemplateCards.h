#pragma once
// DlgTemplateCards ("Template Cards"): a docked window holding the current
// template list as a column of card pictures, the default card at its top
// left and the list chooser below it. The learner switches lists, deletes
// an entry (Delete; Ctrl+Z takes it back), drags one onto a card window,
// double-clicks one to make it the default card of every new card, or
// clears the default. The template commands of the main window add the
// current card window's card to a list they ask for.
//
// Every change (an entry added or deleted, the default set or cleared) is
// written at once and atomically, so a crash loses none of it.
#include "tools/TemplateColumnPane.h"

#include <QList>
#include <QPointer>

class QComboBox;

class DlgTemplateCards : public TemplateColumnPane
{
    Q_OBJECT
public:
    static inline const QString &kDockName = TemplatePane::kCardsKey;
    static inline const QString kDefaultFile = QStringLiteral("TempCardDefault.ocx");
    static inline const QString kLoadingNotice =
        QStringLiteral("\n\r    Loading template list ......Please wait.    \n\r");
    static inline const QString kProcessingNotice =
        QStringLiteral("\n\r    Processing template card......Please wait.    \n\r");
    static constexpr int kEntryWidth = 150;
    static constexpr int kEntryPitch = 100;

    // The list to add to, asked of the learner: `names` are the lists there
    // are, `selected` the current one (-1: none). Empty after Cancel.
    using ListAsker = std::function<QString(const QStringList &names, int selected)>;

    // Publishes the default-card canvas for new cards as long as it lives.
    DlgTemplateCards(const ProgramJobs &jobs, CardWindowFinder findCardWindow, QWidget *parent = nullptr);
    ~DlgTemplateCards() override;

    // Replaces the modal DlgSelectTemplate (for a caller that asks otherwise).

    // The learner picks the list; the card becomes its last entry and, for
    // new cards, the default. A card without a window does nothing.
    void DefineTemplate(Use use, const QString &cardUid) override;

    // The list combo's names again from the program folder, the current list
    // (LastActiveTemplate) selected and loaded.
    void fillListCombo();
    // Makes `name` the current list, adding it to the combo when missing,
    // and loads it.
    void selectList(const QString &name);
    // The current list, read from its file (a missing file: an empty list).
    void loadList();
    // Writes the current list; false without a list name or when it fails.
    bool saveList();
    void clearDefaultCard();
    // Delete on the list: the current entry goes and those below it move up
    // by its height. Nothing happens without a current entry.
    void deleteCurrentEntry();

    int entryCount() const;
    QString currentListName() const;

    // The least height that shows one whole entry below the default card
    // and the list box, and the list's scroll bar.
    int wholeEntryHeight() const { return m_wholeEntryHeight; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void fitMinimumToScreen();
    void setUpCanvases();
    void onListChosen(int index);
    void emptyDefault() override;
    void saveAfterNewDefault() override;
    void deleteOnKey() override;
    bool addEntry(DlgChild &child);
    bool saveDefault();

    ListAsker m_askList;
    std::unique_ptr<platform::CMetaDraw> m_work; // never shown: pictures are made on it
    QComboBox *m_lists = nullptr;
    bool m_filling = false;
    int m_wholeEntryHeight = 0;
    int m_leastHeight = 0; // where the screen leaves no room for a whole entry
    bool m_shrinking = false; // the window goes back onto the screen soon
    QList<QPointer<QWidget>> m_watched; // the widgets the pane stands in
};
