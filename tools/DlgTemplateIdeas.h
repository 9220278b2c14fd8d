#pragma once
// DlgTemplateIdeas ("Template Ideas"): a docked window holding a column of
// template ideas (each a shape and its text picture, kept together) and the
// default idea above it, whose look every new idea copies. The learner
// drags an idea onto a card window, double-clicks one to make it the
// default, deletes one (the column closes up) or clears the default; the
// template commands of the main window add the idea selected in a card
// window to the top of the column.
//
// Both files are written after every change, atomically.
#include "tools/TemplateColumnPane.h"

class DlgTemplateIdeas : public TemplateColumnPane
{
    Q_OBJECT
public:
    static inline const QString &kDockName = TemplatePane::kIdeasKey;
    static inline const QString kListFile = QStringLiteral("TempIdeas.ocx");
    static inline const QString kDefaultFile = QStringLiteral("TempIdeasDefault.ocx");
    static inline const QString kNeedAnIdea = QStringLiteral("Need to select an Idea");
    static constexpr int kDefaultHeight = 60;
    static constexpr int kGap = 20;

    // Publishes the default-idea canvas for new ideas as long as it lives.
    DlgTemplateIdeas(const ProgramJobs &jobs, CardWindowFinder findCardWindow, QWidget *parent = nullptr);

    // The idea selected (shape and text picture, nothing else) in the
    // card's window goes on top of the column, the others move down by its
    // height + 20; for new ideas it also becomes the default. Anything else
    // selected gives kNeedAnIdea; a card without a window does nothing.
    void DefineTemplate(Use use, const QString &cardUid) override;

    // A click selected one half of an idea: its other half joins it.
    void selectPairs();
    void clearDefaultIdea();
    // Delete on the list: the selection goes and the column closes up.
    void DeleteSelection();
    // The ideas stand in one column at x = 10 from y = 10, 10 apart, in
    // the order of their tops.
    void restack();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpCanvases();
    void emptyDefault() override;
    void saveAfterNewDefault() override;
    void deleteOnKey() override;
    void saveFiles();
};
