#include "setup/DlgEditorOptions.h"

#include "model/Requests.h"
#include "platform/system/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DlgEditorOptions::DlgEditorOptions(RequestSender sendRequest, QWidget *parent)
    : QDialog(parent), m_sendRequest(std::move(sendRequest))
{
    setWindowTitle(QStringLiteral("Editor Options Dialog"));
    setMinimumWidth(300);

    auto *example = new QPushButton(QStringLiteral("Start An ExampleChapter"), this);
    example->setObjectName(QStringLiteral("1642"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(example);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(example, &QPushButton::clicked, this,
            [this] { platform::guarded(0, [this] { OnStartExampleChapter(); }); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgEditorOptions::OnStartExampleChapter()
{
    if (m_sendRequest)
        m_sendRequest(toRequest(requests::StartAnExampleChapter{}));
    accept();
}
