/*
 * Builds a dialog's two closing buttons and lays them out right-aligned, leaving the signals and
 * the row's place to the caller.
 */
#include "platform/widgets/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace platform {

DialogButtons dialogButtons(QWidget &owner, const QString &forwardText, const QString &forwardId)
{
    auto *forward = new QPushButton(forwardText, &owner);
    forward->setObjectName(forwardId);
    forward->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &owner);
    cancel->setObjectName(QStringLiteral("2"));
    // Made without a parent, so it belongs to nobody until the caller adds it to a layout.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(forward);
    row->addWidget(cancel);
    return {row, forward, cancel};
}

} // namespace platform
