#pragma once
// The tree-list control of the study program: the Knowledge Tree, Results and
// Operations, the Layout Library and the interval list of the Testing Options
// page. Rows are addressed by flat index (pre-order over the whole tree,
// collapsed rows included) and shift on every insert, remove and move.
//
// One column makes a tree without a header; more columns make a flat list
// with headers, in which column 0 is a narrow spacer and the cells fill
// columns 1..n. Out-of-range rows and columns are ignored: getters give -1,
// empty or false, setters do nothing, and nothing throws.
//
// Events carry the numbers the handlers were written against: Windows
// virtual-key codes, shift bits 1/2/4, buttons 1/2/4, positions in viewport
// pixels (the same coordinates as rowRect). Handlers veto through the
// reference arguments; they must be connected directly (the default).
#include "platform/treelist/TreeListModel.h"

#include <QWidget>

class QHeaderView;
class QLineEdit;
class QTreeView;

namespace platform {

class TreeListView;

class CTList : public QWidget
{
    Q_OBJECT
public:
    explicit CTList(QWidget *parent = nullptr);
    ~CTList() override;

    // false before a bulk change: no per-row view work; true shows the rows
    // again with one reset, their expanded and selected flags kept.
    void setRedraw(bool on);
    bool redraw() const;

    // --- rows ---------------------------------------------------------------
    // Removes every row; an open edit ends without events.
    void clear();
    int rowCount() const;
    // New last child of `parent` (-1: last top-level row); gives its index,
    // -1 when `parent` is out of range.
    int addRow(const QString &text, int parent = -1);
    // A row of cells for columns 1..n, taken as they are (no separator).
    int addRow(const QStringList &cells, int parent = -1);
    // Inserts before the row now at `index` as its sibling; index == rowCount()
    // appends a top-level row.
    int insertRow(int index, const QString &text);
    // Next sibling of `row`, right after `row`'s subtree.
    int addRowAfter(const QString &text, int row);
    // Removes the row and its subtree.
    bool removeRow(int row);
    int parentRow(int row) const;
    int childCount(int row) const;

    QString rowText(int row) const;
    void setRowText(int row, const QString &text);
    QString rowData(int row) const;
    void setRowData(int row, const QString &data);
    QIcon rowIcon(int row) const;
    void setRowIcon(int row, const QIcon &icon);
    // A 17 x 16 row icon from a Qt resource or file; false when it is missing.
    static bool loadIcon(const QString &resource, QIcon &icon);

    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);

    // --- selection ------------------------------------------------------------
    int selectedCount() const;
    // The i-th selected row in ascending order; -1 when out of range.
    int selectedRow(int i) const;
    bool isSelected(int row) const;
    void clearSelection();
    void setSelected(int row, bool selected);
    void selectAll();
    // Extended (the default) or single selection.
    void setExtendedSelection(bool extended);

    // The row's text part (Text: after indentation and icon) or whole item
    // rectangle in viewport coordinates (outside the viewport when scrolled
    // away); empty for no row or a row under a collapsed parent.
    enum class RowPart { Text, Item };
    QRect rowRect(int row, RowPart part = RowPart::Text) const;

    // --- editing ----------------------------------------------------------------
    // Starts editing a cell with its text selected: the row text in a tree,
    // in a list the given column or, with -1, the cell last clicked (column 1
    // at first). Enter commits, Escape cancels, losing the focus commits.
    // A commit emits editAccepting, stores the text unless cancelled, then
    // emits editCommitted; handlers may clear or refill the list.
    bool beginEdit(int row, int column = -1);
    // Whether the key whose keyPressed handler started an edit is typed
    // into it as its first character (off: the key is spent, as a tree's
    // label edit spends it). Lists of numbers turn it on, so that "-5"
    // typed onto a row is "-5", not "5".
    void setStartingKeyTyped(bool typed);
    void endEdit(bool keep);
    bool isEditing() const;
    int currentColumn() const;

    // --- columns ----------------------------------------------------------------
    void setColumns(int count);
    int columns() const;
    void setHeader(int column, const QString &text);
    QString headerText(int column) const;
    // Twips are 1/1440 inch: 15 to a pixel at 96 DPI.
    void setColumnWidthTwips(int column, double twips);
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    // Column 0 reads the row text; hidden columns read like any other.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);

    // Stable sort of the top-level rows with their subtrees by a column's text,
    // digit-aware and case-insensitive (TreeListModel::compareText).
    void sortTopLevel(int column, bool ascending);

    // --- drag and drop ------------------------------------------------------------
    // Lets the user drag the selected rows within this list (off by default).
    void setDragMoveEnabled(bool enabled);
    // 1 onto the row (as its last children), 2 above it, 3 below its subtree;
    // set from the dragMoving handler. Other values are ignored.
    void setDropMark(int mark);
    int dropMark() const;

    // --- whole list ------------------------------------------------------------------
    TreeListRows exportRows() const;
    // All or nothing; see TreeListModel::importRows. Selection is cleared.
    bool importRows(const TreeListRows &rows, QString *error = nullptr);

    TreeListModel &model() { return *m_model; }
    const TreeListModel &model() const { return *m_model; }
    QTreeView *view() const;
    QWidget *viewport() const;
    QHeaderView *header() const;
    QLineEdit *editor() const;

Q_SIGNALS:
    // A double click on a row; the row is selected by then.
    void rowDoubleClicked();
    void editAccepting(int row, int column, const QString &newText, bool &cancel);
    void editCommitted(int row, int column);
    // Before the list's own key handling; `consumed` stops it.
    void keyPressed(int virtualKey, int shiftState, bool &consumed);
    void mousePressed(int button, int shiftState, int x, int y);
    void mouseReleased(int button, int shiftState, int x, int y);
    void dragStarting(bool &refuse);
    // `row` is under the pointer, -1 for none; refusing, or no row, shows the
    // forbidden cursor and allows no drop.
    void dragMoving(int row, const QPoint &pos, bool &refuse);
    // The dragged rows have moved.
    void rowsDropped();
    void headerClicked(int column);

private:
    TreeListModel *m_model; // child of this widget
    TreeListView *m_view;   // likewise
};

} // namespace platform
