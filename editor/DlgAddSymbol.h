#pragma once
// The character map "Add Symbol": the installed fonts in a list that marks
// scalable and signed faces, and a 16 x 16 grid of one page of 256 character
// codes, for the math symbol toolbar and the Add Math Symbol dialog.
#include "editor/CMathSymbolsInfo.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;

// One page of 256 codes: the character in row r, column c is
// page x 256 + r x 16 + c (kept to 16 bits).
class CSymbolGrid final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCells = 16;
    static constexpr int kCell = 28;
    static constexpr int kMargin = 2; // the raised edge around the cells
    static constexpr int kSide = kCells * kCell + 2 * kMargin;

    explicit CSymbolGrid(QWidget *parent = nullptr);

    std::uint32_t Page() const { return m_page; }
    void SetPage(std::uint32_t page);
    int SelectedRow() const { return m_row; }
    int selectedColumn() const { return m_column; }
    void Select(int row, int column);
    void setGridFont(const QFont &font);
    char16_t codeAt(int row, int column) const;
    // Lone surrogates would put invalid UTF-16 into idea texts and the
    // symbols file: their cells cannot be chosen.
    static bool Choosable(char16_t code) { return code < 0xD800 || code > 0xDFFF; }
    // The cell's rectangle in the grid's own coordinates.
    static QRect CellRect(int row, int column);

    QSize sizeHint() const override { return {kSide, kSide}; }

Q_SIGNALS:
    void selectionChanged();
    // A double click on a choosable cell, which closes the map like "Add".
    void cellActivated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool cellAt(const QPoint &pos, int &row, int &column) const;

    std::uint32_t m_page = 0;
    int m_row = 0, m_column = 0;
    int m_hoverRow = -1, m_hoverColumn = -1;
    QFont m_font;
};

// The installed faces, sorted, each drawn with its marks, its name and the
// sample "abcdeABCDE" in the face itself.
class CFontCombo final : public QComboBox
{
    Q_OBJECT
public:
    enum Mark { NoMark = 0, TrueType = 1, Signed = 2 };
    explicit CFontCombo(QWidget *parent = nullptr);
    void FillFonts();
    // The mark of the face at `index`, worked out at its first showing and
    // kept for the run.
    Mark markOf(int index) const;
    static QString SampleText() { return QStringLiteral("abcdeABCDE"); }
    void showPopup() override;
};

class DlgAddSymbol final : public QDialog
{
    Q_OBJECT
public:
    // Opens on `preset`'s face (when listed) with the cell of `initialCode`
    // selected.
    DlgAddSymbol(QWidget *parent, const LogFontW &preset, char16_t initialCode);
    ~DlgAddSymbol() override;

    // After "Add": the chosen code, face, its character set (1, or 2 for a
    // symbol font), its pitch and family, and the face at 20 points.
    char16_t GetCharCode() const;
    QString GetFontName() const { return m_faceName; }
    std::uint8_t GetCharSet() const;
    std::uint8_t getPitchAndFamily() const;
    LogFontW GetLogFont() const;

    CSymbolGrid *Grid() const { return m_grid; }
    CFontCombo *Fonts() const { return m_fonts; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QPushButton *AddButton() const { return m_add; }
    void Prev() { turnPage(-1); }
    void Next() { turnPage(1); }
    // The face now in use for the grid ("Courier New" for one not listed).
    QString currentFace() const { return m_face; }
    // Takes the face typed or picked in the list.
    void FontChanged();

    // The character map programs tried for "Advanced...", in order: only by
    // absolute path, never looked up in the current folder.
    static QStringList characterMapPrograms();
    // Starts the first of `candidates` that is an executable file; a box
    // titled "Error" says why when none could be started. False then.
    static bool runCharacterMap(const QStringList &candidates);

    void accept() override;

private:
    void turnPage(int step);
    void updateAddButton();

    CFontCombo *m_fonts = nullptr;
    CSymbolGrid *m_grid = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_add = nullptr;
    QString m_face;
    QString m_faceName; // taken on "Add"
};
