#pragma once
// What the tree benchmarks measure against and with: Qt's own tree view on a
// plain item model, set up as the tree list sets up its view, the row icon
// both show, and the wait for a view to have painted what it was given.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

namespace bench {

inline void settle(QWidget &w)
{
    w.repaint();
    QApplication::processEvents();
}

inline QIcon rowIcon()
{
    QPixmap pixmap(17, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

struct BaselineTree
{
    BaselineTree()
    {
        view.setModel(&model);
        view.setUniformRowHeights(true);
        view.setHeaderHidden(true);
        view.resize(400, 800);
        view.show();
    }

    QTreeView view;
    QStandardItemModel model;
};

} // namespace bench
