/*
 * Shows notices, text prompts and progress in the program's own windows. A prompt blocks until it
 * is answered, while progress returns an object whose lifetime is that of its window. Progress
 * updates run pending events, so other handlers can run in the middle of the caller's work.
 */
#include "controller/ProgramUiServices.h"

#include "controller/DlgPleaseWait.h"
#include "controller/DlgPrompt.h"
#include "controller/DlgTempMessage.h"

#include <QApplication>
#include <QProgressBar>

namespace {

const QString kNoBar = QStringLiteral("99999999");

class PleaseWaitProgress final : public platform::Progress
{
public:
    PleaseWaitProgress(QWidget *owner, ProgramFolders *settings, const QString &title, const QString &text,
                       int maximum)
        : m_dialog(new DlgPleaseWait(owner, settings))
    {
        m_dialog->caption = title.isEmpty() ? QStringLiteral("Quillarbor") : title;
        m_dialog->progressText = text;
        // The range travels as text: 40 becomes "40", while 0 or less becomes kNoBar.
        m_dialog->range = maximum > 0 ? QString::number(maximum) : kNoBar;
        m_dialog->show();
        // Lets the window paint before the caller's work occupies the thread.
        QCoreApplication::processEvents();
    }
    // The QPointer is null if the owner already destroyed the dialog, and deleting null does
    // nothing.
    ~PleaseWaitProgress() override { delete m_dialog.data(); }
    void setRange(int minimum, int maximum) override
    {
        if (m_dialog)
            m_dialog->Bar()->setRange(minimum, maximum);
    }
    void setValue(int value) override
    {
        if (!m_dialog)
            return;
        m_dialog->Bar()->setValue(value);
        // Lets the learner press Cancel while the work goes on.
        QCoreApplication::processEvents();
    }
    void setText(const QString &text) override
    {
        if (m_dialog)
            m_dialog->setProgressText(text);
    }
    // A dialog that is gone counts as cancelled, so work that polls this stops.
    bool wasCanceled() const override { return !m_dialog || m_dialog->cancelled; }

private:
    QPointer<DlgPleaseWait> m_dialog;
};

} // namespace

void ProgramUiServices::notice(const QString &text, int ms) { DlgTempMessage::Present(text, ms, mainOwner()); }

// Closes the notice only while it still shows this text; a newer one stays.
void ProgramUiServices::closeNotice(const QString &text)
{
    if (DlgTempMessage *shown = DlgTempMessage::Current(); shown && shown->givenText() == text)
        DlgTempMessage::closeCurrent();
}

std::optional<QString> ProgramUiServices::promptText(const QString &title, const QString &label,
                                                     const QString &initial)
{
    DlgPrompt prompt(owner());
    prompt.caption = title.isEmpty() ? QStringLiteral("Quillarbor") : title;
    prompt.prompt = label;
    prompt.answer = initial;
    // Nothing returned means the prompt was dismissed; an accepted empty answer comes back as an
    // empty string.
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.answer;
}

std::unique_ptr<platform::Progress> ProgramUiServices::progress(const QString &title, const QString &text,
                                                                int maximum)
{
    return std::make_unique<PleaseWaitProgress>(owner(), m_settings, title, text, maximum);
}
