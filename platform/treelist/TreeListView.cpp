/*
 * Keeps a QTreeView in step with a model addressed by flat row numbers, and turns input on the
 * view into signals of the list. Selected and expanded flags live in the model: pushes from model
 * to view run with m_syncing set, and view signals write flags back when it is clear. One line
 * edit serves in-place editing, and the edited row is remembered by id because handlers may
 * insert, remove or move rows. A handler may even destroy the view, so the key, mouse and drag
 * overrides that touch members after an emit test a QPointer first.
 */
#include "platform/treelist/TreeListView.h"

#include "platform/system/WorkCount.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/VirtualKeys.h"

#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QTimer>

namespace platform {

namespace {

// The format is shared by the views of this class; the payload, a token drawn per view, tells one
// view's drags from another's.
const QString kDragFormat = QStringLiteral("application/x-quillarbor-treelist-rows");

} // namespace

TreeListView::TreeListView(CTList &list, TreeListModel &model, QWidget *parent)
    : QTreeView(parent), m_list(list), m_model(model),
      m_dragToken(QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{
    // setModel installs a new selection model, so it has to come before the connect on
    // selectionModel() below.
    setModel(&m_model);
    // The view then takes one row's height for all of them, so rows of differing heights would be
    // laid out wrongly.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false); // a double click opens the row's object
    setIconSize(QSize(17, 16));
    setDropIndicatorShown(false);   // our own mark, as the handler chose it
    setDragDropMode(QAbstractItemView::NoDragDrop);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(4); // callers size the narrow spacer column themselves

    // As a child of the viewport the editor can take visualRect coordinates unchanged and is
    // clipped at the viewport's edge.
    m_editor = new QLineEdit(viewport());
    m_editor->hide();
    m_editor->installEventFilter(this);

    // Qt runs slots in the order they were connected. setModel has already connected the view's
    // own, so these find the view past its reset, insertion or removal.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TreeListView::restoreFromModel);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int, int) { afterRowsInserted(parent); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { placeEditor(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TreeListView::onSelectionChanged);
    // A change pushed from the model finds m_syncing set and is not written back. The editor is
    // placed again either way, since the rows below have moved.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_syncing)
            m_model.setExpandedFlag(m_model.rowOfIndex(index), true);
        placeEditor();
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_syncing)
            m_model.setExpandedFlag(m_model.rowOfIndex(index), false);
        placeEditor();
    });
}

TreeListView::~TreeListView()
{
    // The editor outlives this part of the view by a moment; its last focus
    // change must not reach a half-destroyed filter.
    m_editor->removeEventFilter(this);
}

// --- flags ------------------------------------------------------------------------

void TreeListView::showSelected(int row, bool selected)
{
    const QModelIndex index = m_model.indexOfRow(row);
    if (!index.isValid())
        return;
    // select() emits selectionChanged before it returns; with m_syncing set, onSelectionChanged
    // leaves the flags alone. The rollback restores the earlier value, so a nested push does not
    // end the outer one.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                        | QItemSelectionModel::Rows);
}

void TreeListView::showAllSelected()
{
    if (m_model.isBatched())
        return;
    // Runs of selected siblings become one range each, so a selection of
    // thousands of rows is handed to the view in one call.
    QItemSelection selection;
    const int last = m_model.columns() - 1;
    QModelIndex first, previous;
    // Closes the open run, whose last row is previous. An invalid first means no run is open, so
    // flushing with nothing selected adds nothing.
    const auto flush = [&] {
        if (first.isValid())
            selection.select(first, m_model.index(previous.row(), last, previous.parent()));
        first = QModelIndex();
    };
    // A run grows while the next selected row is the next sibling under the same parent. With
    // siblings 2, 3, 4 and 7 selected, 3 and 4 extend the run begun at 2; 7 closes it as 2 to 4
    // and opens its own, which the flush after the loop adds. Another order would still select the
    // right rows, but in more ranges.
    for (int i = 0; i < m_model.selectedCount(); ++i) {
        const QModelIndex index = m_model.indexOfRow(m_model.selectedAt(i));
        if (first.isValid() && index.parent() == previous.parent() && index.row() == previous.row() + 1) {
            previous = index;
            continue;
        }
        flush();
        first = previous = index;
    }
    flush();
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    // An empty selection has to go through as well, since ClearAndSelect then clears what the view
    // still shows.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Rows at depth kMaxDepth - 1 or deeper stay closed: if the limit were 10, a row at depth 8 could
// open and one at depth 9 could not. A negative depth is refused too.
bool TreeListView::mayExpand(int depth)
{
    return depth >= 0 && depth < TreeListModel::kMaxDepth - 1;
}

void TreeListView::showExpanded(int row, bool expanded)
{
    const QModelIndex index = m_model.indexOfRow(row);
    // The depth limit binds opening alone; a row of any depth may be collapsed.
    if (!index.isValid() || (expanded && !mayExpand(m_model.depthOf(row))))
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    setExpanded(index, expanded);
}

// A reset makes the view forget what was open and selected, so both are rebuilt from the model's
// flags. The editor comes last, because its rectangle depends on which rows are open.
void TreeListView::restoreFromModel()
{
    // A reset inside a batch closes the editor without committing its text and pushes no flags.
    if (m_model.isBatched()) {
        cancelEdit();
        return;
    }
    {
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        // With a layout pending, each expand only records the row; the one
        // layout afterwards keeps this linear in the number of rows.
        scheduleDelayedItemsLayout();
        const std::vector<int> depths = m_model.depths();
        platform::WorkCount::add(depths.size());
        for (int row = 0; row < int(depths.size()); ++row)
            if (m_model.isExpanded(row) && m_model.childCountOf(row) > 0 && mayExpand(depths[std::size_t(row)]))
                expand(m_model.indexOfRow(row));
    }
    showAllSelected();
    placeEditor();
}

void TreeListView::afterRowsInserted(const QModelIndex &parent)
{
    // A row marked expanded before it had children opens once it has some.
    const int row = m_model.rowOfIndex(parent);
    // For rows added at the top level parent is invalid and there is nothing to open; testing that
    // first keeps depthOf to real rows.
    if (parent.isValid() && !isExpanded(parent) && m_model.isExpanded(row) && mayExpand(m_model.depthOf(row))) {
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        expand(parent);
    }
    placeEditor();
}

void TreeListView::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_syncing || m_model.isBatched())
        return;
    // A range names a parent and its first and last child, so each child is translated to a flat
    // row of its own: children 2 to 4 set three flags. One column stands for the row, as selection
    // is by rows.
    const auto apply = [this](const QItemSelection &ranges, bool on) {
        for (const QItemSelectionRange &range : ranges)
            for (int r = range.top(); r <= range.bottom(); ++r)
                m_model.setSelectedFlag(m_model.rowOfIndex(m_model.index(r, 0, range.parent())), on);
    };
    apply(deselected, false);
    apply(selected, true);
}

// --- editing ------------------------------------------------------------------------

bool TreeListView::edit(const QModelIndex &, EditTrigger, QEvent *)
{
    return false; // editing starts only through beginEdit
}

QRect TreeListView::cellTextRect(int row, int column) const
{
    const QModelIndex index = m_model.indexOfRow(row, column);
    if (!index.isValid())
        return {};
    const QRect item = visualRect(index);
    if (item.isEmpty())
        return {};
    // The style works out the text's place from this option, so it has to describe the item as
    // painted. Without the icon and its size, the rectangle in column 0 would start under the
    // icon.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = item;
    option.index = index;
    option.text = index.data(Qt::DisplayRole).toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QIcon icon = m_model.icon(row);
    if (column == 0 && !icon.isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = icon;
        option.decorationSize = iconSize();
    }
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
}

bool TreeListView::beginEdit(int row, int column)
{
    if (!m_model.isValidRow(row) || m_model.isBatched())
        return false;
    // A negative column asks for the one last clicked. m_currentColumn starts at 1 and never falls
    // below it, so a list with a single column needs 0 instead.
    if (column < 0)
        column = m_model.columns() > 1 ? m_currentColumn : 0;
    if (column >= m_model.columns())
        return false;
    // An edit still open is committed first. Its handlers may move the row
    // (follow it) or refill the list (edit the same place in the new rows).
    const std::uint64_t id = m_model.idOf(row);
    endEdit(true);
    if (const int moved = m_model.rowOfId(id); moved >= 0)
        row = moved;
    // The handlers run by endEdit may have shortened the list or begun a batch, so both checks are
    // repeated.
    if (!m_model.isValidRow(row) || m_model.isBatched())
        return false;
    // Scrolling comes before measuring, because the rectangle is in viewport coordinates. scrollTo
    // also opens collapsed parents, under which the cell would have no rectangle.
    scrollTo(m_model.indexOfRow(row, column));
    const QRect rect = cellTextRect(row, column);
    if (rect.isEmpty())
        return false;
    // The id is read again, since after a refill the row holds another id than the one saved
    // above.
    m_edit = {true, m_model.idOf(row), column};
    m_editor->setText(m_model.cell(row, column));
    m_editor->setGeometry(rect);
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void TreeListView::cancelEdit()
{
    if (!m_edit.active)
        return;
    // Cleared before hide(): hiding a focused editor sends it a FocusOut, which eventFilter would
    // otherwise take as the end of the edit and queue a commit for.
    m_edit.active = false;
    // Read before hide() takes the focus away. The view claims the focus only if the editor had
    // it, not when the user has moved on to another widget.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void TreeListView::endEdit(bool keep)
{
    if (!m_edit.active)
        return;
    // Copies, because a handler run by commit may start another edit, which overwrites both m_edit
    // and the editor's text.
    const Edit edit = m_edit;
    const QString text = m_editor->text();
    cancelEdit(); // the editor is hidden, never deleted, before any handler runs
    if (keep)
        commit(edit, text);
}

// Runs directly from endEdit, or later from the event loop after a loss of focus, when the row may
// already be gone; the text is then dropped. editAccepting can veto through cancel; otherwise the
// cell is stored before editCommitted tells of it.
void TreeListView::commit(const Edit &edit, const QString &text)
{
    QPointer<TreeListView> alive(this);
    int row = m_model.rowOfId(edit.id);
    if (row < 0)
        return;
    bool cancel = false;
    Q_EMIT m_list.editAccepting(row, edit.column, text, cancel);
    if (!alive || cancel)
        return;
    row = m_model.rowOfId(edit.id); // the handler may have changed the rows
    if (row < 0)
        return;
    m_model.setCell(row, edit.column, text);
    Q_EMIT m_list.editCommitted(row, edit.column);
}

void TreeListView::placeEditor()
{
    if (!m_edit.active)
        return;
    // A removed row has a negative number, which yields an empty rectangle just as a hidden row
    // does, so both end in cancelEdit and the typed text is discarded.
    const QRect rect = cellTextRect(m_model.rowOfId(m_edit.id), m_edit.column);
    if (rect.isEmpty())
        cancelEdit(); // its row is gone or hidden
    else
        m_editor->setGeometry(rect);
}

void TreeListView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    placeEditor();
}

void TreeListView::updateGeometries()
{
    // Resizes and layouts can move or hide the cell without any scrolling, so the editor is placed
    // again once the view has settled.
    QTreeView::updateGeometries();
    placeEditor();
}

bool TreeListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || !m_edit.active)
        return QTreeView::eventFilter(watched, event);
    switch (event->type()) {
    // Accepting the override makes Qt deliver Enter or Escape as a key press instead of firing a
    // window shortcut on the same key. The edit ends at the press that follows, not here.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter && key->key() != Qt::Key_Escape)
            break;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            endEdit(enter);
        return true;
    }
    case QEvent::FocusOut: {
        // The editor's own context menu takes the focus for a moment.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            break;
        // The focus also goes when the window around the list is being torn
        // down; the commit waits for the event loop, which a list destroyed
        // by then never reaches, so no handler runs on a dying window.
        const Edit edit = m_edit;
        const QString text = m_editor->text();
        cancelEdit();
        // With this as context Qt drops the call if the view is destroyed first. Until then the
        // copied edit stays valid, as commit looks its row up by id.
        QTimer::singleShot(0, this, [this, edit, text] { commit(edit, text); });
        break;
    }
    default:
        break;
    }
    return QTreeView::eventFilter(watched, event);
}

// --- keys and buttons ----------------------------------------------------------------

int TreeListView::rowAt(const QPoint &pos) const { return m_model.rowOfIndex(indexAt(pos)); }

void TreeListView::keyPressEvent(QKeyEvent *event)
{
    bool consumed = false;
    // Read before the emit, to tell an edit the handler has just opened from one already open; a
    // key is typed into the editor only in the first case.
    const bool wasEditing = m_edit.active;
    QPointer<TreeListView> alive(this);
    Q_EMIT m_list.keyPressed(vk::fromKeyEvent(*event), vk::shiftState(*event), consumed);
    if (!alive)
        return;
    // A key that started editing never navigates; it is typed only where
    // the list asks for it.
    if (consumed || m_edit.active) {
        const QString typed = event->text();
        // beginEdit leaves the whole text selected, so insert replaces it: pressing x on "Plan"
        // leaves "x". An arrow key has no text and changes nothing.
        if (m_startingKeyTyped && !wasEditing && m_edit.active && !typed.isEmpty() && typed.at(0).isPrint())
            m_editor->insert(typed);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Asterisk) {
        expandSubtree(m_model.rowOfIndex(currentIndex()));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Taking the signal as a member pointer lets presses and releases share the conversion to vk
// numbers and the check that the view survived. On false the caller must return without touching a
// member.
bool TreeListView::reportButton(void (CTList::*signal)(int, int, int, int), const QMouseEvent &event)
{
    const QPoint pos = event.position().toPoint();
    QPointer<TreeListView> alive(this);
    Q_EMIT(m_list.*signal)(vk::button(event.button()), vk::shiftState(event.modifiers()), pos.x(), pos.y());
    return !alive.isNull();
}

void TreeListView::expandSubtree(int top)
{
    // Qt's own "*" expands without a depth limit; this one stops where
    // every expansion does.
    if (!m_model.isValidRow(top))
        return;
    const std::vector<int> depths = m_model.depths();
    const int topDepth = depths[std::size_t(top)];
    scheduleDelayedItemsLayout();
    // Rows lie in tree order, so the subtree is the run after top that is deeper than top. With
    // depths 0, 1, 2, 2, 1, 0 and top at row 1, rows 1 to 3 are visited and row 4 ends the loop.
    for (int row = top; row < int(depths.size()) && (row == top || depths[std::size_t(row)] > topDepth); ++row) {
        if (m_model.childCountOf(row) == 0 || !mayExpand(depths[std::size_t(row)]))
            continue;
        // Set by hand, because the slot on expanded skips the flag while m_syncing is set.
        m_model.setExpandedFlag(row, true);
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        expand(m_model.indexOfRow(row));
    }
}

void TreeListView::mousePressEvent(QMouseEvent *event)
{
    if (!reportButton(&CTList::mousePressed, *event))
        return;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A right click on an unselected row makes it the selection, so the
        // popup that follows acts on what the pointer is on.
        const int row = rowAt(pos);
        if (row >= 0 && !m_model.isSelected(row)) {
            const QModelIndex index = m_model.indexOfRow(row);
            // m_syncing is clear here, so onSelectionChanged carries the new selection into the
            // model's flags.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const int column = indexAt(pos).column();
        // Column 0, and the -1 of a click beside the rows, leave the remembered column as it was.
        if (column >= 1)
            m_currentColumn = column;
    }
    QTreeView::mousePressEvent(event);
}

void TreeListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!reportButton(&CTList::mouseReleased, *event))
        return;
    // QTreeView never saw the right button's press, so it is not shown the release either.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TreeListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Settled before the base call, whose signals may lead to changes in the rows under the
    // pointer.
    const bool onRow = event->button() == Qt::LeftButton && rowAt(event->position().toPoint()) >= 0;
    QPointer<TreeListView> alive(this);
    QTreeView::mouseDoubleClickEvent(event);
    if (alive && onRow)
        Q_EMIT m_list.rowDoubleClicked();
}

// --- drag and drop --------------------------------------------------------------------

void TreeListView::setDragMoveEnabled(bool enabled)
{
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    // Drop events arrive at the viewport, so it has to accept them as well as the view.
    viewport()->setAcceptDrops(enabled);
}

void TreeListView::setDropMark(DropMark mark)
{
    if (mark == m_dropMark)
        return;
    m_dropMark = mark;
    viewport()->update();
}

// The token is the whole payload; the rows to move are those selected in the model when the drop
// comes. The caller owns the result, and startDrag hands it to the QDrag.
QMimeData *TreeListView::makeDragData() const
{
    auto *data = new QMimeData;
    data->setData(kDragFormat, m_dragToken);
    return data;
}

bool TreeListView::acceptsDrag(const QMimeData *data) const
{
    // A missing format gives an empty array, which cannot equal the token, as that has at least
    // one digit.
    return data && data->data(kDragFormat) == m_dragToken;
}

// Passing 0 clears the target, which relies on no row having the id 0.
void TreeListView::setDropTarget(std::uint64_t id)
{
    if (id == m_dropTarget)
        return;
    m_dropTarget = id;
    viewport()->update();
}

void TreeListView::startDrag(Qt::DropActions)
{
    bool refuse = false;
    QPointer<TreeListView> alive(this);
    Q_EMIT m_list.dragStarting(refuse);
    if (!alive || refuse || m_model.selectedCount() == 0)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(makeDragData());
    // exec returns when the drag is over, and handlers run meanwhile. Its result is not needed,
    // since dropEvent moves the rows itself.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    if (alive)
        setDropTarget(0);
}

void TreeListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TreeListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    bool refuse = false;
    QPointer<TreeListView> alive(this);
    Q_EMIT m_list.dragMoving(row, pos, refuse);
    if (!alive)
        return;
    const QRect area = viewport()->rect();
    // The base handler is not called, so scrolling near the edges is started here. With a margin
    // of 16 and y from 0 to 199, it starts below 16 or above 183. Doing this before the refusal
    // lets a drag scroll past rows that refuse it.
    if (pos.y() < area.top() + autoScrollMargin() || pos.y() > area.bottom() - autoScrollMargin())
        startAutoScroll();
    if (refuse || row < 0 || !m_model.canDropSelectedOn(row)) {
        // This does more than remove the mark: dropEvent takes its row from the target, so without
        // one a drop is refused.
        setDropTarget(0);
        event->ignore(); // the forbidden cursor
        return;
    }
    setDropTarget(m_model.idOf(row));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TreeListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTarget(0);
    stopAutoScroll();
    event->accept();
}

void TreeListView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    // The row last accepted by dragMoveEvent, so the drop lands where the mark was shown. It has
    // to be read before the next line clears it.
    const int target = m_model.rowOfId(m_dropTarget);
    setDropTarget(0);
    // moveSelected stands last because it changes the model; a foreign drag or a missing target
    // stops before it.
    if (!acceptsDrag(event->mimeData()) || target < 0 || !m_model.moveSelected(target, m_dropMark)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT m_list.rowsDropped();
}

void TreeListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    const QModelIndex index = m_model.indexOfRow(m_model.rowOfId(m_dropTarget));
    if (!index.isValid())
        return;
    const QRect item = visualRect(index);
    if (item.isEmpty())
        return;
    // The mark runs from the item's left edge to the right edge of the viewport, across the other
    // columns.
    const QRect row(item.left(), item.top(), viewport()->width() - item.left(), item.height());
    QPainter painter(viewport());
    const QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(QPen(colour, 2));
    switch (m_dropMark) {
    case DropMark::Above: painter.drawLine(row.topLeft(), row.topRight()); break;
    case DropMark::Below: painter.drawLine(row.bottomLeft(), row.bottomRight()); break;
    // A pen 2 wide straddles its outline, so the frame is drawn one pixel in to stay within the
    // row.
    case DropMark::Onto: painter.drawRect(row.adjusted(1, 1, -1, -1)); break;
    }
}

} // namespace platform
