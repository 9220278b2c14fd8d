/*
 * Keeps a tree of owned nodes under a hidden root and presents it both as a flat pre-order list of
 * rows and as a Qt item model. The flat list is a cache: a structural change marks it dirty, and
 * the next lookup by row number rebuilds it in one walk, also refreshing the position stored in
 * each node. Public row methods turn a row number into a node first, then work on node pointers,
 * which stay valid while rows shift. Model indexes carry the node pointer itself, so structural
 * edits are bracketed by Qt's begin/end calls unless the model is batched, when views are shown no
 * rows. Selection is a flag on each node with a running count and a second lazily built list of
 * selected row numbers.
 */
#include "platform/treelist/TreeListModel.h"

#include "platform/system/WorkCount.h"


#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace platform {

// Children are owned through their parent's vector, while the parent pointer is a plain back link
// that has to be set whenever a node changes hands. Rows live on the heap, so reordering the
// vectors never changes a node's address. The root is a Node too, but it is not a row: it never
// enters the flat list and keeps id 0.
struct TreeListModel::Node
{
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    QString text;
    QStringList cells; // columns 1..n
    QString data;
    QIcon icon;
    std::uint64_t id = 0;
    int flat = -1;    // valid while the flat order is clean
    int sibling = -1; // position among the parent's children, likewise
    bool expanded = false;
    bool selected = false;
    // Set only within moveSelected, to tell departing children from staying ones; it is cleared
    // again before the nodes are reinserted.
    bool moving = false;
};

// Trees can be as deep as a file makes them; tearing one down node by node
// keeps the stack flat where recursive destructors would overflow it.
void TreeListModel::destroyTree(NodePtr top)
{
    std::vector<NodePtr> pending;
    pending.push_back(std::move(top));
    // Each node hands its children to the pending list before it is released at the end of the
    // iteration, so its own destructor finds nothing left to recurse into.
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        if (!node)
            continue;
        platform::WorkCount::add(1);
        for (auto &child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

// Follows the last child down to a leaf. In pre-order that leaf closes the subtree, so a subtree
// fills the unbroken range from node->flat to lastDescendant(node)->flat. A node without children
// is its own last descendant.
TreeListModel::Node *TreeListModel::lastDescendant(Node *node)
{
    std::uint64_t steps = 1;
    for (; !node->children.empty(); ++steps)
        node = node->children.back().get();
    platform::WorkCount::add(steps);
    return node;
}

TreeListModel::TreeListModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

TreeListModel::~TreeListModel() { destroyTree(std::move(m_root)); }

// --- flat order ---------------------------------------------------------------

void TreeListModel::ensureFlat() const
{
    // The initial clean state is correct, because an empty list matches a root without children.
    // The method is const since it only refreshes mutable caches and the positions held in the
    // nodes.
    if (!m_flatDirty)
        return;
    m_flat.clear();
    // Each entry pairs a node with the index of its next child to visit, replacing recursion so
    // that depth costs heap rather than call stack. For A with children B and C, followed by
    // top-level D, the flat numbers are A 0, B 1, C 2, D 3 and the sibling numbers 0, 0, 1, 1.
    std::vector<std::pair<Node *, std::size_t>> stack;
    stack.emplace_back(m_root.get(), 0);
    while (!stack.empty()) {
        Node *node = stack.back().first;
        const std::size_t i = stack.back().second;
        if (i >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        // The entry must be advanced before the child is pushed, because the push makes the child
        // the back of the stack and may reallocate it.
        ++stack.back().second;
        Node *child = node->children[i].get();
        child->sibling = int(i);
        child->flat = int(m_flat.size());
        m_flat.push_back(child);
        stack.emplace_back(child, 0);
    }
    platform::WorkCount::add(m_flat.size());
    m_flatDirty = false;
}

// Must follow any change of tree shape that does not patch the flat list itself. The selected list
// is dropped as well, since it stores flat row numbers that may have shifted. Until the next
// rebuild m_flat may hold pointers to destroyed nodes, so it must not be read without ensureFlat.
void TreeListModel::structureChanged()
{
    m_flatDirty = true;
    m_selectedDirty = true;
}

int TreeListModel::size() const
{
    ensureFlat();
    return int(m_flat.size());
}

TreeListModel::Node *TreeListModel::nodeAt(int row) const
{
    ensureFlat();
    if (row < 0 || std::size_t(row) >= m_flat.size())
        return nullptr;
    return m_flat[std::size_t(row)];
}

// An invalid index stands for the root, following Qt's convention for the parent of top-level
// rows. Otherwise the pointer is the one createIndex stored, so the index must come from this
// model and its node must still exist.
TreeListModel::Node *TreeListModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex TreeListModel::indexOfNode(Node *node, int column) const
{
    // The root has no index of its own, and a batched model hands out none at all.
    if (!node || node == m_root.get() || m_batched)
        return {};
    // The sibling number is only trustworthy while the flat order is clean.
    ensureFlat();
    return createIndex(node->sibling, column, node);
}

QModelIndex TreeListModel::indexOfRow(int row, int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    return indexOfNode(nodeAt(row), column);
}

int TreeListModel::rowOfIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    ensureFlat();
    return nodeOf(index)->flat;
}

// --- adding and removing -------------------------------------------------------

void TreeListModel::clipCells(QStringList &cells) const
{
    // Column 0 lives in the row text, so three columns leave room for two cells. Shorter lists are
    // left short; readers treat the missing cells as empty.
    if (cells.size() > m_columns - 1)
        cells.resize(std::max(0, m_columns - 1));
}

std::unique_ptr<TreeListModel::Node> TreeListModel::makeNode(const QString &text, const QStringList &cells) const
{
    auto node = std::make_unique<Node>();
    node->text = text;
    node->cells = cells;
    clipCells(node->cells);
    return node;
}

// Shared by the three ways of adding a row. The position must lie in 0 to the parent's child
// count, and the result is the new row's flat number.
int TreeListModel::insertChild(Node *parent, std::size_t position, std::unique_ptr<Node> node)
{
    // Ids start at 1 and are not reused, not even after clear, which leaves the counter alone.
    node->id = m_nextId++;
    node->parent = parent;
    Node *added = node.get();
    if (notifying())
        beginInsertRows(indexOfNode(parent), int(position), int(position));
    // An append to the root arrives here without a row lookup, so in a batch the order may still
    // be dirty, and the test below reads m_flat.back().
    ensureFlat();
    // The common fill appends in pre-order: the new row lands at the very end
    // of the flat order, which then needs no rebuild.
    const bool atEnd = position == parent->children.size()
                       && (m_flat.empty() ? parent == m_root.get() : lastDescendant(parent) == m_flat.back());
    parent->children.insert(parent->children.begin() + std::ptrdiff_t(position), std::move(node));
    // On this path no existing row number changes and the new row is unselected, so the cached
    // selected list stays valid too.
    if (atEnd) {
        added->sibling = int(position);
        added->flat = int(m_flat.size());
        m_flat.push_back(added);
    } else {
        structureChanged();
    }
    m_lastAdded = added;
    if (notifying())
        endInsertRows();
    ensureFlat();
    return added->flat;
}

int TreeListModel::appendChild(int parent, const QString &text, const QStringList &cells)
{
    Node *p = parent == -1 ? m_root.get() : nodeAt(parent);
    if (!p)
        return -1;
    return insertChild(p, p->children.size(), makeNode(text, cells));
}

int TreeListModel::insertBefore(int index, const QString &text)
{
    // This row number is one past the end, so no node could be found for it and it has to be
    // handled before the lookup.
    if (index == size())
        return appendChild(-1, text);
    Node *before = nodeAt(index);
    if (!before)
        return -1;
    return insertChild(before->parent, std::size_t(before->sibling), makeNode(text, {}));
}

int TreeListModel::insertAfter(int row, const QString &text)
{
    Node *after = nodeAt(row);
    if (!after)
        return -1;
    // The next sibling slot comes after the whole subtree in flat order. With A at 0 and its child
    // B at 1, inserting after row 0 gives row 2.
    return insertChild(after->parent, std::size_t(after->sibling) + 1, makeNode(text, {}));
}

// Settles the selected count and the last-added pointer for rows about to go. It has to run while
// the subtree is still attached, because it scans the subtree's range of the flat list.
void TreeListModel::forgetSubtree(Node *node)
{
    ensureFlat();
    const int last = lastDescendant(node)->flat;
    platform::WorkCount::add(std::uint64_t(last - node->flat + 1));
    for (int i = node->flat; i <= last; ++i) {
        Node *n = m_flat[std::size_t(i)];
        if (n->selected)
            --m_selectedCount;
        if (n == m_lastAdded)
            m_lastAdded = nullptr;
    }
}

bool TreeListModel::removeSubtree(int row)
{
    Node *node = nodeAt(row);
    if (!node)
        return false;
    Node *parent = node->parent;
    const int position = node->sibling;
    if (notifying())
        beginRemoveRows(indexOfNode(parent), position, position);
    forgetSubtree(node);
    // Ownership is held here until endRemoveRows has returned, so nodes that model indexes point
    // to are not freed while views are still being told of the removal.
    NodePtr owned = std::move(parent->children[std::size_t(position)]);
    parent->children.erase(parent->children.begin() + position);
    structureChanged();
    if (notifying())
        endRemoveRows();
    destroyTree(std::move(owned));
    return true;
}

void TreeListModel::clear()
{
    if (notifying())
        beginResetModel();
    // The exchange installs the fresh root before the old tree is torn down. The caches can then
    // be emptied and marked clean directly, as an empty tree needs no walk.
    destroyTree(std::exchange(m_root, std::make_unique<Node>()));
    m_flat.clear();
    m_flatDirty = false;
    m_selectedRows.clear();
    m_selectedDirty = false;
    m_selectedCount = 0;
    m_lastAdded = nullptr;
    if (notifying())
        endResetModel();
}

int TreeListModel::lastAdded() const
{
    if (!m_lastAdded)
        return -1;
    ensureFlat();
    return m_lastAdded->flat;
}

// --- per-row values --------------------------------------------------------------

int TreeListModel::parentOf(int row) const
{
    const Node *node = nodeAt(row);
    // The root's flat number is not a row, so top-level rows are answered separately. For other
    // rows the parent's number is current, because nodeAt has just cleaned the order.
    if (!node || node->parent == m_root.get())
        return -1;
    return node->parent->flat;
}

int TreeListModel::depthOf(int row) const
{
    const Node *node = nodeAt(row);
    if (!node)
        return -1;
    int depth = 0;
    for (node = node->parent; node != m_root.get() && depth < kMaxDepth; node = node->parent)
        ++depth;
    return depth;
}

std::vector<int> TreeListModel::depths() const
{
    ensureFlat();
    std::vector<int> out(m_flat.size());
    for (std::size_t i = 0; i < m_flat.size(); ++i) {
        const Node *parent = m_flat[i]->parent;
        // A parent precedes its children in pre-order, so its depth is already filled in. A
        // holding B holding C, then top-level D, gives 0, 1, 2, 0.
        out[i] = parent == m_root.get() ? 0 : out[std::size_t(parent->flat)] + 1;
    }
    return out;
}

int TreeListModel::childCountOf(int row) const
{
    const Node *node = nodeAt(row);
    return node ? int(node->children.size()) : 0;
}

QString TreeListModel::text(int row) const
{
    const Node *node = nodeAt(row);
    return node ? node->text : QString();
}

void TreeListModel::setText(int row, const QString &text) { setCell(row, 0, text); }

QString TreeListModel::rowData(int row) const
{
    const Node *node = nodeAt(row);
    return node ? node->data : QString();
}

void TreeListModel::setRowData(int row, const QString &data)
{
    if (Node *node = nodeAt(row))
        node->data = data;
}

QIcon TreeListModel::icon(int row) const
{
    const Node *node = nodeAt(row);
    return node ? node->icon : QIcon();
}

void TreeListModel::setIcon(int row, const QIcon &icon)
{
    Node *node = nodeAt(row);
    if (!node)
        return;
    node->icon = icon;
    if (notifying()) {
        const QModelIndex index = indexOfNode(node);
        Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
    }
}

QString TreeListModel::cell(int row, int column) const
{
    const Node *node = nodeAt(row);
    if (!node || column < 0 || column >= m_columns)
        return QString();
    // QStringList::value gives an empty string past the end, which covers rows that store fewer
    // cells than there are columns.
    return column == 0 ? node->text : node->cells.value(column - 1);
}

void TreeListModel::setCell(int row, int column, const QString &text)
{
    Node *node = nodeAt(row);
    if (!node || column < 0 || column >= m_columns)
        return;
    if (column == 0) {
        node->text = text;
    } else {
        // Column c is stored at index c - 1, so the list needs at least c entries. Writing column
        // 3 of a row with one cell grows the list to three and fills index 2, leaving index 1
        // empty.
        if (node->cells.size() < column)
            node->cells.resize(column);
        node->cells[column - 1] = text;
    }
    if (notifying()) {
        const QModelIndex index = indexOfNode(node, column);
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
}

std::uint64_t TreeListModel::idOf(int row) const
{
    const Node *node = nodeAt(row);
    return node ? node->id : 0;
}

int TreeListModel::rowOfId(std::uint64_t id) const
{
    // Zero means no row. Other ids are found by a linear scan, so the cost grows with the number
    // of rows.
    if (id == 0)
        return -1;
    ensureFlat();
    for (const Node *node : m_flat)
        if (node->id == id)
            return node->flat;
    return -1;
}

// --- flags -------------------------------------------------------------------------

bool TreeListModel::isExpanded(int row) const
{
    const Node *node = nodeAt(row);
    return node && node->expanded;
}

void TreeListModel::setExpandedFlag(int row, bool expanded)
{
    if (Node *node = nodeAt(row))
        node->expanded = expanded;
}

bool TreeListModel::isSelected(int row) const
{
    const Node *node = nodeAt(row);
    return node && node->selected;
}

void TreeListModel::setSelectedFlag(int row, bool selected)
{
    Node *node = nodeAt(row);
    // Setting a flag to the value it already has must stop here, or the running count would drift
    // from the flags.
    if (!node || node->selected == selected)
        return;
    node->selected = selected;
    m_selectedCount += selected ? 1 : -1;
    m_selectedDirty = true;
}

void TreeListModel::setAllSelectedFlags(bool selected)
{
    ensureFlat();
    platform::WorkCount::add(m_flat.size());
    for (Node *node : m_flat)
        node->selected = selected;
    m_selectedCount = selected ? int(m_flat.size()) : 0;
    m_selectedDirty = true;
}

int TreeListModel::selectedAt(int i) const
{
    // Rebuilt only after a selection or structure change, so stepping i through all selected rows
    // scans the tree once. Walking the flat list makes the result ascending without a sort.
    if (m_selectedDirty) {
        ensureFlat();
        m_selectedRows.clear();
        m_selectedRows.reserve(std::size_t(m_selectedCount));
        platform::WorkCount::add(m_flat.size());
        for (const Node *node : m_flat)
            if (node->selected)
                m_selectedRows.push_back(node->flat);
        m_selectedDirty = false;
    }
    if (i < 0 || std::size_t(i) >= m_selectedRows.size())
        return -1;
    return m_selectedRows[std::size_t(i)];
}

// --- columns -----------------------------------------------------------------------

void TreeListModel::setColumns(int count)
{
    // The tree column cannot be removed, so a count of 0 or less becomes 1.
    count = std::max(1, count);
    if (count == m_columns)
        return;
    if (notifying())
        beginResetModel();
    m_columns = count;
    ensureFlat();
    for (Node *node : m_flat)
        clipCells(node->cells);
    m_headers.resize(count);
    if (notifying())
        endResetModel();
}

QString TreeListModel::headerText(int column) const { return m_headers.value(column); }

void TreeListModel::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= m_columns)
        return;
    // The header list starts empty although there is already one column, so it may be shorter than
    // the column count and is filled up before the write.
    if (m_headers.size() < m_columns)
        m_headers.resize(m_columns);
    m_headers[column] = text;
    if (notifying())
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// --- sorting ---------------------------------------------------------------------------

int TreeListModel::compareText(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare whole numbers by value: leading zeros skipped, then the
            // longer run is the larger number, then digit by digit.
            qsizetype si = i, sj = j;
            while (si < a.size() && a[si] == u'0')
                ++si;
            while (sj < b.size() && b[sj] == u'0')
                ++sj;
            // Numbers are never converted, so a run of digits of any length cannot overflow. A run
            // made up only of zeros becomes empty here and equals any other such run.
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int digits = a.mid(si, ei - si).compare(b.mid(sj, ej - sj));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char16_t ca = a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one text is used up at this point, so whichever has characters left is the larger:
    // "ab" comes before "abc".
    const qsizetype restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

void TreeListModel::sortTopLevel(int column, bool ascending)
{
    if (column < 0 || column >= m_columns)
        return;
    if (notifying())
        beginResetModel();
    // The key is a view into the node's own string, which stays put because sorting moves only the
    // owning pointers. A missing cell acts as empty text.
    const auto key = [column](const NodePtr &n) -> QStringView {
        if (column == 0)
            return n->text;
        return column - 1 < n->cells.size() ? QStringView(n->cells[column - 1]) : QStringView();
    };
    auto &rows = m_root->children;
    platform::WorkCount::add(rows.size());
    std::stable_sort(rows.begin(), rows.end(), [&](const NodePtr &x, const NodePtr &y) {
        const int c = compareText(key(x), key(y));
        // Descending order flips the test instead of reversing the result, so rows with equal keys
        // keep their earlier order in both directions.
        return ascending ? c < 0 : c > 0;
    });
    structureChanged();
    if (notifying())
        endResetModel();
}

// --- moving ----------------------------------------------------------------------------

bool TreeListModel::canDropSelectedOn(int target) const
{
    const Node *node = nodeAt(target);
    if (!node || m_selectedCount == 0)
        return false;
    std::uint64_t steps = 0;
    // Climbs from the target itself to the root and stops at the first selected node. Getting as
    // far as the root proves that the target is neither selected nor inside a selected subtree, so
    // a move cannot put a row beneath itself.
    for (; node != m_root.get(); node = node->parent, ++steps)
        if (node->selected)
            break;
    platform::WorkCount::add(steps);
    return node == m_root.get();
}

bool TreeListModel::moveSelected(int target, DropMark mark)
{
    if (!canDropSelectedOn(target))
        return false;
    if (notifying())
        beginResetModel();
    ensureFlat();
    // The target is kept as a pointer because its row number stops being meaningful once rows are
    // taken out. The check above guarantees that the anchor is not among the moving rows.
    Node *anchor = m_flat[std::size_t(target)];

    // The moving rows: selected rows not inside another moving row's subtree.
    std::vector<Node *> roots;
    int skipUntil = -1;
    platform::WorkCount::add(m_flat.size());
    for (Node *node : m_flat) {
        // With A at 0 holding B and C, D at 3, and A, B and D selected, A sets skipUntil to 2. B
        // is passed over, since it travels inside A, and D is taken as a second root.
        if (node->flat <= skipUntil || !node->selected)
            continue;
        node->moving = true;
        roots.push_back(node);
        skipUntil = lastDescendant(node)->flat;
    }

    // Take them out of their parents, each parent's children compacted once.
    std::vector<NodePtr> taken;
    taken.reserve(roots.size());
    std::unordered_set<Node *> parents;
    for (Node *root : roots)
        parents.insert(root->parent);
    std::unordered_map<Node *, NodePtr> byNode;
    for (Node *parent : parents) {
        std::vector<NodePtr> keep;
        keep.reserve(parent->children.size());
        platform::WorkCount::add(parent->children.size());
        for (auto &child : parent->children) {
            // The owning pointer is parked by node address, because parents are visited in no
            // fixed order. Staying children go to a new vector in their old order, which leaves no
            // empty slots behind.
            if (child->moving)
                byNode.emplace(child.get(), std::move(child));
            else
                keep.push_back(std::move(child));
        }
        parent->children = std::move(keep);
    }
    // Walking roots again restores flat order among the moved rows, whichever parents they came
    // from.
    for (Node *root : roots) {
        root->moving = false;
        taken.push_back(std::move(byNode[root]));
    }

    // Onto makes the moved rows the last children of the anchor; Above and Below make them its
    // siblings.
    Node *destination = mark == DropMark::Onto ? anchor : anchor->parent;
    std::size_t position = destination->children.size();
    if (mark != DropMark::Onto) {
        // The anchor is searched for again because its stored sibling number predates the removal.
        // Moving X below Z in X, Y, Z leaves Y, Z with Z at 1, so the insert position is 2 and the
        // result is Y, Z, X.
        const auto at = std::find_if(destination->children.begin(), destination->children.end(),
                                     [anchor](const NodePtr &n) { return n.get() == anchor; });
        position = std::size_t(at - destination->children.begin()) + (mark == DropMark::Below ? 1 : 0);
    } else {
        anchor->expanded = true; // the dropped rows stay in sight
    }
    // The nodes themselves are moved, so ids, selection and icons go along, and neither the
    // selected count nor m_lastAdded needs correcting.
    for (auto &node : taken)
        node->parent = destination;
    destination->children.insert(destination->children.begin() + std::ptrdiff_t(position),
                                 std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    structureChanged();
    if (notifying())
        endResetModel();
    return true;
}

// --- whole list -----------------------------------------------------------------------

TreeListRows TreeListModel::exportRows() const
{
    ensureFlat();
    TreeListRows rows;
    rows.reserve(m_flat.size());
    platform::WorkCount::add(m_flat.size());
    for (const Node *node : m_flat) {
        TreeListRow row;
        // Parents are written as flat numbers, which always point to an earlier row, the form
        // importRows checks for. Icons, ids and selection are not part of a row.
        row.parent = node->parent == m_root.get() ? -1 : node->parent->flat;
        row.text = node->text;
        row.cells = node->cells;
        row.data = node->data;
        row.expanded = node->expanded;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TreeListModel::importRows(const TreeListRows &rows, QString *error)
{
    // Pre-order holds when each parent is on the path from the top to the
    // row before: that path is a stack of rising indices.
    std::vector<int> path;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int parent = rows[i].parent;
        // Parents -1, 0, 1, 0 leave the path at 0, 3 after the last row. A next row naming parent
        // 1 pops 3, finds 0 instead of 1 and is refused, because row 1's subtree has already
        // ended. A parent below -1 empties the path and is refused as well.
        while (!path.empty() && path.back() > parent)
            path.pop_back();
        if (parent != -1 && (path.empty() || path.back() != parent)) {
            if (error)
                *error = QStringLiteral("Row %1 names %2 as its parent, which is not one of the rows it can follow.")
                             .arg(i)
                             .arg(parent);
            return false;
        }
        path.push_back(int(i));
        // The path length is the row's depth plus one, so the deepest accepted row has depth
        // kMaxDepth - 1.
        if (path.size() > std::size_t(kMaxDepth)) {
            if (error)
                *error = QStringLiteral("Row %1 nests deeper than %2 levels.").arg(i).arg(kMaxDepth);
            return false;
        }
    }

    // The new tree is built aside, after the whole input has passed, so a refused import touches
    // neither the rows nor the id counter. Indexing built by parent is in range because the check
    // admits only earlier rows.
    auto root = std::make_unique<Node>();
    std::vector<Node *> built;
    built.reserve(rows.size());
    for (const TreeListRow &row : rows) {
        Node *parent = row.parent == -1 ? root.get() : built[std::size_t(row.parent)];
        auto node = makeNode(row.text, row.cells);
        node->data = row.data;
        node->expanded = row.expanded;
        node->id = m_nextId++;
        node->parent = parent;
        built.push_back(node.get());
        parent->children.push_back(std::move(node));
    }

    if (notifying())
        beginResetModel();
    destroyTree(std::exchange(m_root, std::move(root)));
    structureChanged();
    // Imported nodes start unselected with fresh ids, and the old last-added node no longer
    // exists.
    m_selectedCount = 0;
    m_lastAdded = nullptr;
    if (notifying())
        endResetModel();
    return true;
}

void TreeListModel::setBatched(bool batched)
{
    if (batched == m_batched)
        return;
    // Views see an empty model while batched, so no stale index can reach
    // them however the rows change; the end of the batch is one reset.
    beginResetModel();
    // The flag flips between the two reset calls, so views query the model afresh under the new
    // state whether a batch starts or ends.
    m_batched = batched;
    endResetModel();
}

// --- QAbstractItemModel -----------------------------------------------------------------

QModelIndex TreeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 carries children, as is usual for Qt tree models; rowCount applies the same
    // rule, and the two must agree.
    if (m_batched || column < 0 || column >= m_columns || (parent.isValid() && parent.column() != 0))
        return {};
    const Node *p = nodeOf(parent);
    if (row < 0 || std::size_t(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[std::size_t(row)].get());
}

QModelIndex TreeListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || m_batched)
        return {};
    // For a top-level row the parent is the root, which indexOfNode turns into the invalid index
    // Qt expects. Other parents are given in column 0.
    return indexOfNode(nodeOf(child)->parent);
}

int TreeListModel::rowCount(const QModelIndex &parent) const
{
    if (m_batched || (parent.isValid() && parent.column() != 0))
        return 0;
    return int(nodeOf(parent)->children.size());
}

int TreeListModel::columnCount(const QModelIndex &) const { return m_columns; }

QVariant TreeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || m_batched)
        return {};
    const Node *node = nodeOf(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        // A cell shows on one line; its stored text keeps its line breaks.
        QString shown = column == 0 ? node->text : node->cells.value(column - 1);
        // The pair \r\n is replaced first so that it becomes one space; treating its characters
        // singly would give two. EditRole below returns the text unaltered.
        if (shown.contains(u'\n') || shown.contains(u'\r'))
            shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        return shown;
    }
    case Qt::EditRole:
        return column == 0 ? node->text : node->cells.value(column - 1);
    case Qt::DecorationRole:
        if (column == 0 && !node->icon.isNull())
            return node->icon;
        return {};
    case RowDataRole:
        return node->data;
    default:
        return {};
    }
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_headers.value(section);
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

} // namespace platform
