/*
 * A small dialog whose example button sends a request through the sender given to the constructor
 * and then closes the dialog. OK and the example button both end it with Accepted, so a caller
 * cannot tell them apart by the result; Cancel ends it with Rejected.
 */
#include "setup/DlgEditorOptions.h"

#include "model/Requests.h"
#include "platform/system/Guard.h"
#include "platform/widgets/DialogButtons.h"

#include <QPushButton>
#include <QVBoxLayout>

DlgEditorOptions::DlgEditorOptions(RequestSender sendRequest, QWidget *parent)
    : QDialog(parent), m_sendRequest(std::move(sendRequest))
{
    setWindowTitle(QStringLiteral("Editor Options Dialog"));
    setMinimumWidth(300);

    auto *example = new QPushButton(QStringLiteral("Start An ExampleChapter"), this);
    example->setObjectName(QStringLiteral("1642"));
    const platform::DialogButtons buttons = platform::dialogButtons(*this, QStringLiteral("OK"), QStringLiteral("1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(example);
    layout->addLayout(buttons.row);

    connect(example, &QPushButton::clicked, this,
            [this] { platform::guarded(0, [this] { OnStartExampleChapter(); }); });
    connect(buttons.forward, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgEditorOptions::OnStartExampleChapter()
{
    // Without a sender the request is dropped, but the dialog still closes as accepted.
    if (m_sendRequest)
        m_sendRequest(toRequest(requests::StartAnExampleChapter{}));
    accept();
}
