/*
 * Shows a page of advice with three buttons, and closes with Accepted whichever of them is used.
 * The two tutorial buttons first send a command request through the sender given to the
 * constructor; skipping sends nothing. The constructor also writes the page to disk, but the
 * browser is filled from the same text in memory, so the dialog does not depend on that file.
 */
#include "setup/DlgAskIfStartTutorial.h"

#include "model/Requests.h"
#include "platform/system/AppPaths.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DialogFrame.h"
#include "platform/system/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

DlgAskIfStartTutorial::DlgAskIfStartTutorial(RequestSender sendRequest, QWidget *parent)
    : QDialog(parent), m_sendRequest(std::move(sendRequest))
{
    setWindowTitle(QStringLiteral("Recently Installed New Version - suggest review Tutorial"));
    resize(560, 360);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("1020"));
    // Keeps the browser from navigating away from the advice if a link in it is clicked.
    m_browser->setOpenLinks(false);
    auto *flash = new QPushButton(QStringLiteral("View Flash Tutorial"), this);
    flash->setObjectName(QStringLiteral("1639"));
    auto *handsOn = new QPushButton(QStringLiteral("View 'Hands On' Tutorial"), this);
    handsOn->setObjectName(QStringLiteral("1640"));
    auto *skip = new QPushButton(QStringLiteral("Skip Tutorials"), this);
    skip->setObjectName(QStringLiteral("1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(flash);
    buttons->addWidget(handsOn);
    buttons->addStretch();
    buttons->addWidget(skip);
    layout->addLayout(buttons);

    connect(flash, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnFlashTutorial(); }); });
    connect(handsOn, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnHandsOnTutorial(); }); });
    connect(skip, &QPushButton::clicked, this, &QDialog::accept);
    platform::fixDialogFrame(*this);

    // The page is kept in the program folder as well; the browser shows the
    // text itself, since it reads a page without a byte-order mark as UTF-8.
    WritePage(pagePath());
    m_browser->setHtml(pageText());
    // Default button and focus both go to the hands-on tutorial, so pressing Enter straight away
    // starts that one.
    handsOn->setDefault(true);
    handsOn->setFocus();
}

QString DlgAskIfStartTutorial::pageText()
{
    return QStringLiteral(
        "<HTML><BODY scroll=no><H3>Since you have recently installed Quillarbor or upgraded to a new version it "
        "is recommended you review the tutorial flash or hands on tutorial chapter.</h3><h3>New Users</h3><b>You "
        "are recommended to run through the flash tutorial first (10 mins) and then do the 'hands on' "
        "tutorial</b><h3>Experienced Users</h3><b>You are recommended to start the 'hands on' tutorial chapter "
        "and click immediately on \"What's New\"</b></BODY></HTML>");
}

QString DlgAskIfStartTutorial::pagePath() { return platform::AppPaths::programFolder() + u"mess.htm"_qs; }

// Splits each UTF-16 unit by hand, low byte first, so the file is the same whatever the machine's
// byte order: "<" (U+003C) becomes the bytes 3C 00. The buffer therefore needs exactly two bytes
// per unit.
bool DlgAskIfStartTutorial::WritePage(const QString &path)
{
    const QString text = pageText();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return platform::saveAtomically(path, bytes);
}

void DlgAskIfStartTutorial::OnFlashTutorial()
{
    // An empty sender is allowed: nothing is sent and the dialog still closes.
    if (m_sendRequest)
        m_sendRequest(toRequest(requests::DoCommand{QStringLiteral("HelpFlash")}));
    accept();
}

void DlgAskIfStartTutorial::OnHandsOnTutorial()
{
    // Sent before accept(), so an exception from the sender leaves the dialog unaccepted.
    if (m_sendRequest)
        m_sendRequest(toRequest(requests::DoCommand{QStringLiteral("HelpTutorial")}));
    accept();
}
