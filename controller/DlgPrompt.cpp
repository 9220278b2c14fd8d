/*
 * Runs a one-line question whose text travels between the public answer and the edit field. Set-up
 * copies the members into the controls once, before the first show. Both ways of closing copy the
 * field back before the dialog ends, but only OK trims the text.
 */
#include "controller/DlgPrompt.h"

#include "model/SystemUtils.h"
#include "platform/system/UiServices.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPromptWidth = 420;
}

DlgPrompt::DlgPrompt(QWidget *parent) : FirstShowDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_bar = new QProgressBar(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgPrompt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgPrompt::reject);
}

bool DlgPrompt::asksForPassword(const QString &prompt)
{
    // A match at index 49 still counts and one at 50 does not; indexOf gives -1 when there is
    // none.
    const qsizetype at = prompt.toLower().indexOf(QStringLiteral("password"));
    return at >= 0 && at < 50;
}

void DlgPrompt::initDialog()
{
    toControls();
    if (asksForPassword(prompt))
        m_edit->setEchoMode(QLineEdit::Password);
    // A preset answer is selected whole, so that typing replaces it.
    if (!answer.isEmpty()) {
        m_edit->setText(answer);
        m_edit->selectAll();
    }
    // The bar is hidden only for kind 1; any other kind brings up a message box during set-up and
    // leaves the bar in place.
    if (kind == 1)
        m_bar->hide();
    else if (kind == 2)
        platform::ui().message(QStringLiteral("not ready for this "));
    else
        platform::ui().message(QStringLiteral("default error 65"));
    setWindowTitle(caption);
    // The text arrives after the first layout: a wrapped prompt of several
    // lines gets a readable width and the height it needs, none of it cut.
    m_prompt->setMinimumWidth(kPromptWidth);
    if (QLayout *box = layout())
        box->setSizeConstraint(QLayout::SetMinimumSize);
    adjustSize();
    m_edit->setFocus();
}

void DlgPrompt::toControls()
{
    m_prompt->setText(prompt);
    m_edit->setText(answer);
}

void DlgPrompt::fromControls() { answer = m_edit->text(); }

void DlgPrompt::accept()
{
    fromControls();
    // Only space characters count as blanks here, as the stored titles expect.
    const QString trimmed = trimmedOf(answer, u' ');
    if (trimmed != answer) {
        answer = trimmed;
        platform::ui().message(QStringLiteral("Trimmed Data"));
    }
    // Puts the trimmed answer back into the field, since set-up runs only once and would not
    // refresh it on a later show.
    toControls();
    QDialog::accept();
}

void DlgPrompt::reject()
{
    fromControls();
    toControls();
    QDialog::reject();
}
