/*
 * Plays the user for code that opens boxes, dialogs and progress windows. A request is first
 * stored as an Entry, then answered with the oldest scripted answer, or with a default when none
 * is left. Text prompts, the single-file dialogs and the folder dialog all draw on m_texts, so a
 * test must queue those answers in the order the code will ask. Boxes, colours, fonts, printers
 * and multiple-file choices have queues of their own. Progress objects report back to the recorder
 * that made them, which must therefore outlive them.
 */
#include "tests/support/RecordingUiServices.h"

#include <QPrinter>

namespace platform {

class RecordingProgress final : public Progress
{
public:
    // The count rises here and falls in the destructor, so it equals the number of progress
    // objects alive.
    explicit RecordingProgress(RecordingUiServices &owner) : m_owner(owner) { ++m_owner.m_progressOpen; }
    ~RecordingProgress() override { --m_owner.m_progressOpen; }
    void setRange(int, int) override {}
    void setValue(int value) override
    {
        m_value = value;
        // Value and list are updated before the hook runs, so the hook already sees this step and
        // wasCanceled already takes it into account.
        m_owner.m_progressValues.append(value);
        if (m_owner.m_whileProgress)
            m_owner.m_whileProgress();
    }
    void setText(const QString &text) override
    {
        m_owner.m_entries.append({RecordingUiServices::Kind::Progress, QString(), text});
    }
    // A negative m_cancelAt means no cancel. With 50, a value of 49 goes on and 50 cancels; with 0
    // the progress counts as cancelled before its first step.
    bool wasCanceled() const override { return m_owner.m_cancelAt >= 0 && m_value >= m_owner.m_cancelAt; }

private:
    RecordingUiServices &m_owner;
    int m_value = 0;
};

RecordingUiServices::RecordingUiServices() = default;
RecordingUiServices::~RecordingUiServices() = default;

QStringList RecordingUiServices::textsOf(Kind kind) const
{
    QStringList out;
    for (const Entry &e : m_entries)
        if (e.kind == kind)
            out.append(e.text);
    return out;
}

QString RecordingUiServices::lastBoxText() const
{
    // Searches from the newest entry back, passing over notices, prompts and other kinds. With no
    // box recorded the result is empty, just as for a box with an empty text.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->kind == Kind::Box)
            return it->text;
    return {};
}

QString RecordingUiServices::lastBoxTitle() const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->kind == Kind::Box)
            return it->title;
    return {};
}

QString RecordingUiServices::lastBoxDetail() const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->kind == Kind::Box)
            return it->detail;
    return {};
}

MsgResult RecordingUiServices::messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon,
                                          const QString &detail)
{
    Entry entry{Kind::Box, title, text, buttons, icon};
    entry.detail = detail;
    // Lets a test tell whether a box came up while a progress window was still open.
    entry.progressOpen = m_progressOpen;
    m_entries.append(entry);
    // Runs after the box is recorded and before an answer is taken, so the hook can look at the
    // box, and an answer queued at that moment is used for it.
    if (m_whileBox)
        m_whileBox();
    // A scripted answer is returned as it is, without checking that the box has such a button.
    if (!m_answers.empty()) {
        const MsgResult r = m_answers.front();
        m_answers.pop_front();
        return r;
    }
    // With no script left, the answer depends on the buttons, so a test that scripts nothing gets
    // Yes to a plain yes-or-no question.
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::YesNoKeep: return MsgResult::No; // its default
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Ok;
    }
}

void RecordingUiServices::notice(const QString &text, int ms)
{
    Entry e{Kind::Notice, QString(), text};
    e.ms = ms;
    m_entries.append(e);
}

// Kept apart from m_entries, so closing a notice does not change what textsOf gives.
void RecordingUiServices::closeNotice(const QString &text) { m_closedNotices.append(text); }

std::optional<QString> RecordingUiServices::promptText(const QString &title, const QString &label, const QString &)
{
    m_entries.append({Kind::Prompt, title, label});
    // An empty queue and a scripted empty optional both read as a cancel; a scripted empty string
    // is an accepted empty text.
    if (m_texts.empty())
        return std::nullopt;
    auto t = m_texts.front();
    m_texts.pop_front();
    return t;
}

QString RecordingUiServices::nextFile()
{
    if (m_texts.empty())
        return {};
    auto t = m_texts.front();
    m_texts.pop_front();
    // File dialogs report a cancel as an empty name, so a scripted cancel becomes an empty string
    // here.
    return t.value_or(QString());
}

namespace {

// The next scripted answer of a dialog that can be cancelled: none scripted
// is a cancel.
template <typename T>
std::optional<T> takeScripted(std::deque<std::optional<T>> &answers)
{
    if (answers.empty())
        return std::nullopt;
    // Moved out before pop_front destroys the element.
    std::optional<T> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<QColor> RecordingUiServices::chooseColour(const QColor &initial)
{
    m_entries.append({Kind::Colour, QString(), initial.name()});
    return takeScripted(m_colours);
}

std::optional<QFont> RecordingUiServices::chooseFont(const QFont &initial)
{
    m_entries.append({Kind::Font, QString(), initial.family()});
    return takeScripted(m_fonts);
}

// The script holds one optional path per dialog: no value cancels, an empty path picks native
// output under a made-up printer name, and another path picks a PDF written to that file.
bool RecordingUiServices::choosePrinter(QPrinter &printer)
{
    m_entries.append({Kind::Printer, QString(), QString()});
    if (m_printers.empty())
        return false;
    const std::optional<QString> path = m_printers.front();
    m_printers.pop_front();
    if (!path)
        return false;
    if (path->isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(QStringLiteral("no printer of this desktop"));
        return true;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*path);
    return true;
}

QString RecordingUiServices::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    m_entries.append({Kind::OpenFile, title, filter});
    // Added to the stored entry afterwards, as the initialiser above fills only kind, title and
    // text, the filter standing as the text.
    m_entries.last().folder = folder;
    return nextFile();
}

QStringList RecordingUiServices::openFileNames(const QString &title, const QString &folder, const QString &filter)
{
    m_entries.append({Kind::OpenFiles, title, filter});
    m_entries.last().folder = folder;
    if (m_files.empty())
        return {};
    QStringList f = m_files.front();
    m_files.pop_front();
    return f;
}

QString RecordingUiServices::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    m_entries.append({Kind::SaveFile, title, filter});
    m_entries.last().folder = folder;
    return nextFile();
}

QString RecordingUiServices::folderName(const QString &title, const QString &)
{
    // The starting folder is not recorded, unlike in the file dialogs.
    m_entries.append({Kind::Folder, title, QString()});
    return nextFile();
}

std::unique_ptr<Progress> RecordingUiServices::progress(const QString &title, const QString &text, int)
{
    m_entries.append({Kind::Progress, title, text});
    return std::make_unique<RecordingProgress>(*this);
}

} // namespace platform
