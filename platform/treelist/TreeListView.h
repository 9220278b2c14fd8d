#pragma once
// The view inside a CTList: a QTreeView that turns keys, buttons, double
// clicks and drags into the list's events, edits one cell in place, shows the
// drop mark, and mirrors the model's selected and expanded flags, which stay
// the truth whatever the view resets.
#include "platform/treelist/TreeListModel.h"

#include <QByteArray>
#include <QTreeView>

#include <cstdint>

class QLineEdit;
class QMimeData;

namespace platform {

class CTList;

class TreeListView : public QTreeView
{
    Q_OBJECT
public:
    TreeListView(CTList &list, TreeListModel &model, QWidget *parent = nullptr);
    ~TreeListView() override;

    // Flags to view: one row, every row, or everything after a reset.
    void showSelected(int row, bool selected);
    void showAllSelected();
    void showExpanded(int row, bool expanded);

    // In-place editing of one cell; see CTList::beginEdit.
    bool beginEdit(int row, int column);
    void endEdit(bool keep);
    void cancelEdit();
    bool isEditing() const { return m_edit.active; }
    void setStartingKeyTyped(bool typed) { m_startingKeyTyped = typed; }
    QLineEdit *editor() const { return m_editor; }
    int currentColumn() const { return m_currentColumn; }

    void setDropMark(DropMark mark);
    DropMark dropMark() const { return m_dropMark; }
    void setDragMoveEnabled(bool enabled);
    // The payload of this view's drags; drops of anything else are refused.
    QMimeData *makeDragData() const;

    // The rectangle of a cell's text (after indentation and icon), in
    // viewport coordinates; empty for no row or one under a collapsed parent.
    QRect cellTextRect(int row, int column) const;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Edit
    {
        bool active = false;
        std::uint64_t id = 0;
        int column = 0;
    };

    void commit(const Edit &edit, const QString &text);
    void restoreFromModel();
    static bool mayExpand(int depth);
    void expandSubtree(int top);
    void afterRowsInserted(const QModelIndex &parent);
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void placeEditor();
    bool acceptsDrag(const QMimeData *data) const;
    void setDropTarget(std::uint64_t id);
    int rowAt(const QPoint &pos) const;
    // Emits a button event of the list; false when a handler destroyed us.
    bool reportButton(void (CTList::*signal)(int, int, int, int), const QMouseEvent &event);

    CTList &m_list;
    TreeListModel &m_model;
    QLineEdit *m_editor = nullptr; // child of the viewport, reused for every edit
    Edit m_edit;
    int m_currentColumn = 1;
    DropMark m_dropMark = DropMark::Below;
    std::uint64_t m_dropTarget = 0;
    QByteArray m_dragToken;
    bool m_syncing = false; // flags are being pushed to the view
    bool m_startingKeyTyped = false;
};

} // namespace platform
