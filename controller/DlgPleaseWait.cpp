/*
 * Builds a waiting box and fills its controls from the public members once, before the first show.
 * The caller then drives it through stepIt and setProgressText. A cancel only raises a flag and
 * closes the box, so the long operation has to poll that flag to stop.
 */
#include "controller/DlgPleaseWait.h"

#include "controller/ProgramFolders.h"
#include "platform/system/Numbers.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kNoBar = QStringLiteral("99999999");
}

DlgPleaseWait::DlgPleaseWait(QWidget *parent, ProgramFolders *settings) : FirstShowDialog(parent), m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please wait...."), this));
    m_progress = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    layout->addWidget(m_progress);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &DlgPleaseWait::reject);
}

QPoint DlgPleaseWait::Placement(int x, int y, int mainRight, int mainBottom)
{
    // Only y selects the default place; x is then ignored. Right 1280 and bottom 1024 give (490,
    // 222), while 0 and 0 give negative values that end up as (0, 0).
    if (y == -1) {
        x = mainRight / 2 - 150;
        y = (mainBottom - 40) / 2 - 270;
    } else {
        x += 200;
        y += 15;
    }
    return QPoint(std::max(x, 0), std::max(y, 0));
}

void DlgPleaseWait::initDialog()
{
    cancelled = false;
    int right = 0;
    int bottom = 0;
    if (m_settings) {
        right = m_settings->Settings().qwrRight;
        bottom = m_settings->Settings().qwrBottom;
    }
    move(Placement(posX, posY, right, bottom));
    setWindowTitle(caption);
    if (range == kNoBar) {
        m_bar->hide();
    } else {
        // A range of 220 steps by 4, one of 30 by 1. A maximum of 0 makes Qt show a busy bar.
        const int maximum = std::max(0, platform::num::parseInt(range));
        m_bar->setRange(0, maximum);
        m_bar->setValue(0);
        // A small range must still move the bar.
        m_step = std::max(1, maximum / kBarSteps);
    }
    if (cancelVisibility == u"false")
        m_cancel->hide();
    m_progress->setText(progressText);
}

void DlgPleaseWait::stepIt()
{
    if (!m_bar->isHidden())
        m_bar->setValue(std::min(m_bar->maximum(), m_bar->value() + m_step));
}

void DlgPleaseWait::setProgressText(const QString &text)
{
    progressText = text;
    m_progress->setText(text);
}

// Escape arrives here too, so the flag can be set even while the Cancel button is hidden.
void DlgPleaseWait::reject()
{
    cancelled = true;
    QDialog::reject();
}
