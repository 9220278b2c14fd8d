#include "platform/system/DialogFrame.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>

#include <algorithm>

namespace platform {

namespace {

// The window icon, the minimise, maximise and close buttons and the
// margins between them, as the common window managers' themes draw them.
constexpr int kTitleBarControls = 140;

} // namespace

int titleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

void fixDialogFrame(QDialog &dialog)
{
    if (QLayout *layout = dialog.layout())
        layout->activate();
    QSize size = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    size = size.expandedTo(dialog.minimumSizeHint());
    size.setWidth(std::max(size.width(), titleBarWidth(dialog.windowTitle())));
    dialog.setFixedSize(size);
}

} // namespace platform
