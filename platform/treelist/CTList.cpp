/*
 * Joins a TreeListModel, which holds the rows, their flags and the cells, to a TreeListView, which
 * shows and edits them. Most calls go straight to one of the two. Expansion and selection go to
 * both, model first and then view, and setRedraw() switches both together. Calls that replace the
 * whole content cancel an open edit before they touch the model.
 */
#include "platform/treelist/CTList.h"

#include "platform/treelist/TreeListView.h"

#include <QHeaderView>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

// The view is built on *m_model, so m_model must stay declared before m_view in the class.
CTList::CTList(QWidget *parent)
    : QWidget(parent), m_model(new TreeListModel(this)), m_view(new TreeListView(*this, *m_model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to this widget passes to the view, which is where the keys are handled.
    setFocusProxy(m_view);
    setColumns(1);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &CTList::headerClicked);
}

// Left to itself, QWidget would delete its children in the order they were added, the model before
// the view.
CTList::~CTList()
{
    // The view goes first, so it never sees the model half destroyed.
    delete m_view;
    m_view = nullptr;
}

void CTList::setRedraw(bool on)
{
    // Calls do not nest: after two setRedraw(false), a single setRedraw(true) turns drawing on
    // again. Without this return, a repeated call would reach the model's batching a second time.
    if (on == redraw())
        return;
    m_view->setUpdatesEnabled(on);
    m_model->setBatched(!on);
}

bool CTList::redraw() const { return !m_model->isBatched(); }

void CTList::clear()
{
    // The edit must end first, because the cell it belongs to is about to disappear.
    m_view->cancelEdit();
    m_model->clear();
}

int CTList::rowCount() const { return m_model->size(); }
int CTList::addRow(const QString &text, int parent) { return m_model->appendChild(parent, text); }
// The row text, which is column 0, stays empty; the cells are for the columns after it.
int CTList::addRow(const QStringList &cells, int parent) { return m_model->appendChild(parent, QString(), cells); }
int CTList::insertRow(int index, const QString &text) { return m_model->insertBefore(index, text); }
int CTList::addRowAfter(const QString &text, int row) { return m_model->insertAfter(row, text); }
bool CTList::removeRow(int row) { return m_model->removeSubtree(row); }
int CTList::parentRow(int row) const { return m_model->parentOf(row); }
int CTList::childCount(int row) const { return m_model->childCountOf(row); }

QString CTList::rowText(int row) const { return m_model->text(row); }
void CTList::setRowText(int row, const QString &text) { m_model->setText(row, text); }
QString CTList::rowData(int row) const { return m_model->rowData(row); }
void CTList::setRowData(int row, const QString &data) { m_model->setRowData(row, data); }
QIcon CTList::rowIcon(int row) const { return m_model->icon(row); }
void CTList::setRowIcon(int row, const QIcon &icon) { m_model->setIcon(row, icon); }

bool CTList::loadIcon(const QString &resource, QIcon &icon)
{
    const QPixmap pixmap(resource);
    // On failure `icon` keeps what it held before.
    if (pixmap.isNull())
        return false;
    icon = QIcon(pixmap);
    return true;
}

bool CTList::isExpanded(int row) const { return m_model->isExpanded(row); }

void CTList::setExpanded(int row, bool expanded)
{
    // The model's flag is the one isExpanded() reads, so it is set first; the view is then told to
    // match.
    m_model->setExpandedFlag(row, expanded);
    m_view->showExpanded(row, expanded);
}

int CTList::selectedCount() const { return m_model->selectedCount(); }
int CTList::selectedRow(int i) const { return m_model->selectedAt(i); }
bool CTList::isSelected(int row) const { return m_model->isSelected(row); }

void CTList::clearSelection()
{
    // Same order as for a single row: the flags in the model change first, then the view takes all
    // of them over in one call.
    m_model->setAllSelectedFlags(false);
    m_view->showAllSelected();
}

void CTList::setSelected(int row, bool selected)
{
    m_model->setSelectedFlag(row, selected);
    m_view->showSelected(row, selected);
}

void CTList::selectAll()
{
    m_model->setAllSelectedFlags(true);
    m_view->showAllSelected();
}

void CTList::setStartingKeyTyped(bool typed) { m_view->setStartingKeyTyped(typed); }

void CTList::setExtendedSelection(bool extended)
{
    m_view->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QRect CTList::rowRect(int row, RowPart part) const
{
    if (part == RowPart::Text)
        return m_view->cellTextRect(row, 0);
    // An out-of-range row gives an invalid index and so an empty rectangle.
    const QModelIndex index = m_model->indexOfRow(row);
    return index.isValid() ? m_view->visualRect(index) : QRect();
}

bool CTList::beginEdit(int row, int column) { return m_view->beginEdit(row, column); }
void CTList::endEdit(bool keep) { m_view->endEdit(keep); }
bool CTList::isEditing() const { return m_view->isEditing(); }
int CTList::currentColumn() const { return m_view->currentColumn(); }

void CTList::setColumns(int count)
{
    m_model->setColumns(count);
    // Read back from the model, so that the layout follows the count it really holds and not the
    // one passed in.
    const bool list = m_model->columns() > 1;
    m_view->setHeaderHidden(!list);
    m_view->setRootIsDecorated(!list);
    // A list has no levels to show, so its rows start at the left edge. Going back to one column
    // restores the style's own indentation.
    if (list)
        m_view->setIndentation(0);
    else
        m_view->resetIndentation();
}

int CTList::columns() const { return m_model->columns(); }
void CTList::setHeader(int column, const QString &text) { m_model->setHeaderText(column, text); }
QString CTList::headerText(int column) const { return m_model->headerText(column); }

void CTList::setColumnWidthTwips(int column, double twips)
{
    // NaN and infinity are refused here because they cannot be rounded to an int.
    if (column < 0 || column >= m_model->columns() || !std::isfinite(twips) || twips < 0)
        return;
    // At 96 DPI, 1440 twips give 96 pixels, and 100 twips give 6.67, rounded to 7.
    const double pixels = twips * logicalDpiX() / 1440.0;
    // Capped before the conversion, since a large finite width would not fit an int: 1e12 twips at
    // 96 DPI are about 6.7e10 pixels and become 100000.
    m_view->setColumnWidth(column, int(std::lround(std::min(pixels, 100000.0))));
}

void CTList::setColumnHidden(int column, bool hidden)
{
    if (column >= 0 && column < m_model->columns())
        m_view->setColumnHidden(column, hidden);
}

bool CTList::isColumnHidden(int column) const { return m_view->isColumnHidden(column); }
QString CTList::cellText(int row, int column) const { return m_model->cell(row, column); }
void CTList::setCellText(int row, int column, const QString &text) { m_model->setCell(row, column, text); }
void CTList::sortTopLevel(int column, bool ascending) { m_model->sortTopLevel(column, ascending); }

void CTList::setDragMoveEnabled(bool enabled) { m_view->setDragMoveEnabled(enabled); }

void CTList::setDropMark(int mark)
{
    // Checked before the cast, so the view only receives marks from Onto to Below; with 0 or 4 the
    // earlier mark stays.
    if (mark >= int(DropMark::Onto) && mark <= int(DropMark::Below))
        m_view->setDropMark(DropMark(mark));
}

int CTList::dropMark() const { return int(m_view->dropMark()); }

TreeListRows CTList::exportRows() const { return m_model->exportRows(); }

bool CTList::importRows(const TreeListRows &rows, QString *error)
{
    // Cancelled before the rows are checked, so an open edit is lost even when the import is
    // refused and the old rows stay.
    m_view->cancelEdit();
    return m_model->importRows(rows, error);
}

QTreeView *CTList::view() const { return m_view; }
QWidget *CTList::viewport() const { return m_view->viewport(); }
QHeaderView *CTList::header() const { return m_view->header(); }
QLineEdit *CTList::editor() const { return m_view->editor(); }

} // namespace platform
