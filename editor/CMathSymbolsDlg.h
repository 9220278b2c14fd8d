#pragma once
// The "Math Symbols" tool window: one button per symbol, inserting its
// characters into the idea being edited, a grip that opens the symbol menu,
// and the menus to add, change, order and remove symbols. The set lives in
// "Symbols.dat" in the program folder.
#include "editor/CMathSymbolsInfo.h"
#include "editor/MathSymbolsLayout.h"
#include "platform/richedit/CIdeaRichEdit.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QDialog;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;

class CMathSymbolsDlg : public QWidget
{
    Q_OBJECT
public:
    // A hidden tool window over `parent` (the main window), keeping its set
    // in the file at `symbolsPath`. Loads the set at once.
    CMathSymbolsDlg(QWidget *parent, const QString &symbolsPath);
    // Saves the set (only when its file exists).
    ~CMathSymbolsDlg() override;

    // The rich edit symbols go into; held weakly, since an edit can end
    // while one of the toolbar's prompts is open.
    void setTarget(platform::CIdeaRichEdit *target);
    platform::CIdeaRichEdit *Target() const { return m_target; }
    // Shows the window at the bottom right of its parent.
    void showFor(platform::CIdeaRichEdit *target);
    // The same, opening beside `button` (global; below it, or above when the
    // screen ends) the first time it shows; an empty rectangle opens it at the
    // owner's corner.
    void showFor(platform::CIdeaRichEdit *target, const QRect &button);

    const std::vector<MathSymbol> &Symbols() const { return m_symbols; }
    int Count() const { return int(m_symbols.size()); }
    // Symbol operations; an index outside the set does nothing.
    void InsertSymbol(int index);
    void DeleteSymbol(int index);
    enum class Move { Backward, Forward };
    void MoveSymbol(int index, Move direction);
    void ResetToolbar();
    // Adds a symbol before `position` (-1: at the end), from the character
    // map or, with `advanced`, from the Add Math Symbol dialog; nothing when
    // the learner cancels, and a box instead of the dialog when the file
    // could keep no more (CMathSymbolsInfo::whyNotStorable).
    void AddSymbol(int position, bool advanced);
    // Changes symbol `index` through the Add Math Symbol dialog.
    void ModifySymbol(int index);
    void getSymbolFont(int index);
    // Keeps the set to the file now (also done when the window goes).
    void SaveSymbols();

    // The symbol menu for symbol `index` (-1: none), parented to this window.
    QMenu *makeContextMenu(int index);
    // Buttons in symbol order; the label can differ from the caption.
    QPushButton *Button(int index) const;
    QWidget *Grip() const { return m_grip; }
    QMenuBar *MenuBar() const { return m_menuBar; }
    const MathSymbolsLayout &Layout() const { return m_layout; }
    int scrollPosition() const;

    static QString resetQuestion() { return QStringLiteral("Reset Math Symbols toolbar?"); }
    static QString toolbarTitle() { return QStringLiteral("Math Symbols Toolbar"); }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSymbols();
    void rebuildButtons();
    void layoutButtons(int keep);
    void scrollTo(int row);
    void placeAtParentCorner();
    void placeBeside(const QRect &button);
    void keepOnScreen();
    // Runs `dialog` modally with the main window disabled meanwhile.
    int runModal(QDialog &dialog);
    // True, after a box saying why, when the file could not keep `symbols`.
    bool refuseUnstorable(const std::vector<MathSymbol> &symbols);
    void insertNewSymbol(int position, const MathSymbol &symbol);
    QPushButton *makeButton(const MathSymbol &symbol);
    int indexOf(const QObject *button) const;
    void showMenu(int index, const QPoint &globalPos);
    bool valid(int index) const { return index >= 0 && index < Count(); }

    QString m_path;
    std::vector<MathSymbol> m_symbols;
    std::vector<QPushButton *> m_buttons; // children of m_client
    QPointer<platform::CIdeaRichEdit> m_target;
    QMenuBar *m_menuBar = nullptr;
    QWidget *m_client = nullptr;
    QWidget *m_grip = nullptr;
    QScrollBar *m_scroll = nullptr;
    MathSymbolsLayout m_layout;
};
