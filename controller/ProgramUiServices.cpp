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
    PleaseWaitProgress(QWidget *owner, const QString &title, const QString &text, int maximum)
        : m_dialog(new DlgPleaseWait(owner))
    {
        m_dialog->caption = title.isEmpty() ? QStringLiteral("Quillarbor") : title;
        m_dialog->progressText = text;
        m_dialog->range = maximum > 0 ? QString::number(maximum) : kNoBar;
        m_dialog->show();
        QCoreApplication::processEvents();
    }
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
    bool wasCanceled() const override { return !m_dialog || m_dialog->cancelled; }

private:
    QPointer<DlgPleaseWait> m_dialog;
};

} // namespace

ProgramUiServices::ProgramUiServices(QWidget *owner) : m_qt(owner), m_owner(owner) {}

ProgramUiServices::~ProgramUiServices() = default;

void ProgramUiServices::setOwner(QWidget *owner)
{
    m_owner = owner;
    m_qt.setOwner(owner);
}

QWidget *ProgramUiServices::owner() const { return m_owner ? m_owner.data() : QApplication::activeWindow(); }

platform::MsgResult ProgramUiServices::messageBox(const QString &text, const QString &title,
                                                  platform::MsgButtons buttons, platform::MsgIcon icon,
                                                  const QString &detail)
{
    return m_qt.messageBox(text, title, buttons, icon, detail);
}

void ProgramUiServices::notice(const QString &text, int ms) { DlgTempMessage::Present(text, ms, owner()); }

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
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.answer;
}

std::optional<QColor> ProgramUiServices::chooseColour(const QColor &initial) { return m_qt.chooseColour(initial); }
std::optional<QFont> ProgramUiServices::chooseFont(const QFont &initial) { return m_qt.chooseFont(initial); }

bool ProgramUiServices::choosePrinter(QPrinter &printer) { return m_qt.choosePrinter(printer); }

QString ProgramUiServices::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return m_qt.openFileName(title, folder, filter);
}

QStringList ProgramUiServices::openFileNames(const QString &title, const QString &folder, const QString &filter)
{
    return m_qt.openFileNames(title, folder, filter);
}

QString ProgramUiServices::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    return m_qt.saveFileName(title, folder, filter);
}

QString ProgramUiServices::folderName(const QString &title, const QString &folder)
{
    return m_qt.folderName(title, folder);
}

std::unique_ptr<platform::Progress> ProgramUiServices::progress(const QString &title, const QString &text,
                                                                int maximum)
{
    return std::make_unique<PleaseWaitProgress>(owner(), title, text, maximum);
}
