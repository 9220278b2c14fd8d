#include "setup/WizardButtons.h"

#include "platform/system/Guard.h"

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
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("<<< BACK"), &page);
    auto *forward = new QPushButton(forwardText, &page);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &page);
    back->setObjectName(QString::number(kBackId));
    forward->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    forward->setDefault(true);
    buttons->addWidget(back);
    buttons->addStretch(1);
    buttons->addWidget(forward);
    buttons->addWidget(cancel);
    QObject::connect(back, &QPushButton::clicked, &page, [onBack] { platform::guarded(kBackId, [&] { onBack(); }); });
    QObject::connect(forward, &QPushButton::clicked, &page, [onForward] { platform::guarded(1, [&] { onForward(); }); });
    QObject::connect(cancel, &QPushButton::clicked, &page, &QDialog::reject);
    return buttons;
}

} // namespace installpages
