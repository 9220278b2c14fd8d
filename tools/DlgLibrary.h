#pragma once
// DlgLibrary ("Layout Library"): a docked list of the layouts the learner
// saved, so that a whole working state reopens with a double click. Its rows
// (column 1 the layout's title, column 2 its full path) are kept in
// "LLTree.ini" in the program folder, saved after every change and when the
// window goes. Layouts saved since it last looked wait in "NewLLFiles.ini"
// and are taken in by claiming that file first (LayoutLibraryEntries.h), so
// a crash at any point loses no entry and doubles none.
//
// Deleting a row keeps the layout file; renaming a row changes only its
// label. It is an on-demand pane of the main window (its tool window is
// added when the layout has none); closing the window or its tool window
// (its close button, or Escape in the list) queues "DestroyLibrary" and the
// pane is let go.
#include "controller/ProgramJobs.h"

#include <QString>
#include <QWidget>

namespace platform {
class CTList;
}

class DlgLibrary final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kListId = 1012;
    static const QString kCaption;
    // The pane's key: its tool window's name in the layouts.
    static const QString kDockName;
    // The Delete key's question: its title, and its text naming the layout
    // (its label and file).
    static const QString kDeleteQuestion;
    static QString deleteQuestionText(const QString &label, const QString &path);
    static const QString kOpeningNotice;
    static const QString kListUnreadable;

    // `controller` outlives the window. Sets up the list and loads its rows.
    explicit DlgLibrary(const ProgramJobs &jobs, QWidget *parent = nullptr);
    // Saves the rows.
    ~DlgLibrary() override;

    // Takes in the layouts saved since the library last looked: first what
    // an import cut short left claimed (paths already listed skipped), then
    // "NewLLFiles.ini". Each claim is removed only once "LLTree.ini" holding
    // its rows is saved. O(rows + entries).
    void ImportNewLayoutFiles();
    // Adds a row for the layout at `path`.
    void AddLayoutRow(const QString &path);
    // Saves the rows to "LLTree.ini"; false (the former file whole) when that fails.
    bool saveRows();

    QString rowFilePath() const;
    QString EntriesPath() const;
    platform::CTList &List() const { return *m_list; }

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetupList();
    bool LoadRows();
    // Adds the claim's rows, saves and removes the claim. False when the
    // rows could not be saved (the claim then stays for the next import).
    bool importClaim(const QString &claim, bool skipListed);
    void onKey(int virtualKey, int shiftState, bool &consumed);
    void closePane();
    void onEditAccepting(int row, int column, const QString &text, bool &cancel);
    void onDoubleClick();

    ProgramJobs m_jobs;
    platform::CTList *m_list;
};
