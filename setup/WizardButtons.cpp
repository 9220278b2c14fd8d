/*
 * Gives an installer page its shared frame: setUpPage names, titles and sizes the dialog, and
 * wizardButtons takes the row with the forward and Cancel buttons from platform::dialogButtons and
 * puts a back button in front of them.
 */
#include "setup/WizardButtons.h"

#include "platform/system/Guard.h"
#include "platform/widgets/DialogButtons.h"

#include <QPushButton>

namespace installpages {

void setUpPage(QDialog &page, int dialogId, const QString &step, QSize size)
{
    page.setObjectName(QString::number(dialogId));
    page.setWindowTitle(QStringLiteral("Quillarbor Setup - ") + step);
    page.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    page.resize(size);
}

QHBoxLayout *wizardButtons(QDialog &page, const QString &forwardText, std::function<void()> onForward,
                           std::function<void()> onBack)
{
    // Made before the other two, so the tab order runs from it.
    auto *back = new QPushButton(QStringLiteral("<<< BACK"), &page);
    back->setObjectName(QString::number(kBackId));
    const platform::DialogButtons buttons = platform::dialogButtons(page, forwardText, QStringLiteral("1"));
    buttons.row->insertWidget(0, back);
    // onBack is copied into the connection, because a click comes after this function has returned
    // and its parameters are gone. With the page as context, the connection ends when the page is
    // destroyed.
    QObject::connect(back, &QPushButton::clicked, &page, [onBack] { platform::guarded(kBackId, [&] { onBack(); }); });
    QObject::connect(buttons.forward, &QPushButton::clicked, &page,
                     [onForward] { platform::guarded(1, [&] { onForward(); }); });
    QObject::connect(buttons.cancel, &QPushButton::clicked, &page, &QDialog::reject);
    return buttons.row;
}

} // namespace installpages
