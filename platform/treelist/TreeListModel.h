#pragma once
// The rows of a tree list: a tree of nodes in which every row is addressed by
// its flat index, 0-based and pre-order over the whole tree (children after
// their parent, collapsed rows included). The model holds everything the
// program reads back from a list: texts, cells, hidden data, icons, and the
// expanded and selected flags, which travel with their rows. It is also the
// Qt item model a view shows, but needs no view: every operation works and is
// tested headless.
//
// Out-of-range rows never fail loudly: getters give -1, empty or false, and
// setters do nothing. No operation throws except on out of memory.
#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One row as it is stored in a row file: its parent's flat index (-1 for a
// top-level row), which must be an earlier row.
struct TreeListRow
{
    int parent = -1;
    QString text;
    QStringList cells; // columns 1..n
    QString data;
    bool expanded = false;
};
using TreeListRows = std::vector<TreeListRow>;

// Where dragged rows go relative to the row they are dropped on.
enum class DropMark { Onto = 1, Above = 2, Below = 3 };

class TreeListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The row's hidden data text, for views that want it.
    static constexpr int RowDataRole = Qt::UserRole + 1;

    explicit TreeListModel(QObject *parent = nullptr);
    ~TreeListModel() override;

    // --- rows ---------------------------------------------------------------
    int size() const;
    void clear();
    // Adds the row as the last child of `parent` (-1: last top-level row) and
    // gives its flat index, or -1 when `parent` is out of range. Cells beyond
    // the column count are dropped.
    int appendChild(int parent, const QString &text, const QStringList &cells = {});
    // Inserts before the row now at `index`, as its sibling; `index == size()`
    // appends a top-level row. Gives the new index or -1.
    int insertBefore(int index, const QString &text);
    // Adds a next sibling of `row`, placed right after `row`'s subtree.
    int insertAfter(int row, const QString &text);
    // Removes the row with its subtree; false when out of range.
    bool removeSubtree(int row);
    // The row added last by any of the three adds, -1 when it is gone.
    int lastAdded() const;

    int parentOf(int row) const;
    int childCountOf(int row) const;
    bool isValidRow(int row) const { return row >= 0 && row < size(); }

    QString text(int row) const;
    void setText(int row, const QString &text);
    QString rowData(int row) const;
    void setRowData(int row, const QString &data);
    QIcon icon(int row) const;
    void setIcon(int row, const QIcon &icon);
    // Column 0 is the tree column and shows the row text; columns 1..n hold
    // the cells. Out of range or past the column count: empty.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    // A row's identity, kept while it lives and moves: 0 for no row.
    std::uint64_t idOf(int row) const;
    int rowOfId(std::uint64_t id) const;

    // --- flags (no view notification: the list widget mirrors them) --------
    bool isExpanded(int row) const;
    void setExpandedFlag(int row, bool expanded);
    bool isSelected(int row) const;
    void setSelectedFlag(int row, bool selected);
    void setAllSelectedFlags(bool selected);
    int selectedCount() const { return m_selectedCount; }
    // The i-th selected row in ascending flat order, -1 when out of range.
    // Linear over all i: the ordered list is built once per change.
    int selectedAt(int i) const;

    // --- columns ------------------------------------------------------------
    int columns() const { return m_columns; }
    void setColumns(int count); // at least 1; drops cells past the new count
    QString headerText(int column) const;
    void setHeaderText(int column, const QString &text);

    // --- whole-list operations ----------------------------------------------
    // Stable sort of the top-level rows (each with its subtree) by the text of
    // `column`, compared with `compareText`.
    void sortTopLevel(int column, bool ascending);
    // Digit-aware, case-insensitive, locale-free: "T9" < "t10" < "T13".
    static int compareText(QStringView a, QStringView b);

    // Whether the selected rows may be dropped on `target`: false when none
    // is selected or `target` is one of them or lies in one's subtree.
    bool canDropSelectedOn(int target) const;
    // Moves the selected rows (each with its subtree, a selected row inside
    // another's subtree only once, in flat order) relative to `target`.
    bool moveSelected(int target, DropMark mark);

    TreeListRows exportRows() const;
    // Replaces every row when `rows` forms a valid pre-order (every parent -1
    // or an ancestor-or-self of the row before) no deeper than kMaxDepth;
    // otherwise false with `error` set, and the rows are unchanged.
    bool importRows(const TreeListRows &rows, QString *error = nullptr);
    // Qt's tree view lays out expanded rows recursively, one call per level,
    // so nesting must stay far shallower than the stack allows: files may not
    // nest deeper, and views never expand a row whose children would lie
    // deeper (top-level rows have depth 0).
    static constexpr int kMaxDepth = 1000;
    // The row's number of ancestors, counted up to kMaxDepth at most; -1 for
    // no row.
    int depthOf(int row) const;
    // Every row's depth in flat order, in one pass.
    std::vector<int> depths() const;

    // While batched the model raises no per-row notifications and shows views
    // no rows; ending the batch resets views once.
    void setBatched(bool batched);
    bool isBatched() const { return m_batched; }

    // The model index of a row in column `column`, invalid when out of range.
    QModelIndex indexOfRow(int row, int column = 0) const;
    int rowOfIndex(const QModelIndex &index) const;

    // --- QAbstractItemModel -------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node;
    using NodePtr = std::unique_ptr<Node>;

    static void destroyTree(NodePtr top);
    static Node *lastDescendant(Node *node);
    Node *nodeAt(int row) const;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(Node *node, int column = 0) const;
    void ensureFlat() const;
    void structureChanged();
    int insertChild(Node *parent, std::size_t position, std::unique_ptr<Node> node);
    std::unique_ptr<Node> makeNode(const QString &text, const QStringList &cells) const;
    void clipCells(QStringList &cells) const;
    void forgetSubtree(Node *node);
    bool notifying() const { return !m_batched; }

    std::unique_ptr<Node> m_root;
    mutable std::vector<Node *> m_flat;
    mutable bool m_flatDirty = false;
    mutable std::vector<int> m_selectedRows;
    mutable bool m_selectedDirty = false;
    int m_selectedCount = 0;
    Node *m_lastAdded = nullptr;
    std::uint64_t m_nextId = 1;
    int m_columns = 1;
    QStringList m_headers;
    bool m_batched = false;
};

} // namespace platform
