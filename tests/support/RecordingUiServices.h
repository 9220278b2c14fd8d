#pragma once
// The test double of UiServices: records every text it is asked to show and
// answers from a script. Unscripted boxes answer with their first button,
// unscripted prompts and file dialogs with cancel.
#include "platform/system/UiServices.h"
#include "tests/support/ScopedServices.h"

#include <QList>
#include <deque>
#include <functional>

namespace platform {

class RecordingUiServices final : public UiServices
{
public:
    enum class Kind { Box, Notice, Prompt, OpenFile, OpenFiles, SaveFile, Folder, Progress, Colour, Font, Printer };
    struct Entry
    {
        Kind kind;
        QString title;
        QString text;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
        int ms = 0;
        QString detail; // a box's detail text
        QString folder; // the folder a file dialog starts in
        int progressOpen = 0; // progress dialogs still shown when a box came
    };

    RecordingUiServices();
    ~RecordingUiServices() override;

    // Script: the next box answers `result`; the next prompt or file dialog
    // answers `text` (nullopt for cancel).
    void pushAnswer(MsgResult result) { m_answers.push_back(result); }
    void pushText(std::optional<QString> text) { m_texts.push_back(std::move(text)); }
    void pushFiles(QStringList files) { m_files.push_back(std::move(files)); }
    // The next colour dialog answers `colour` (nullopt, or none scripted: cancel).
    void pushColour(std::optional<QColor> colour) { m_colours.push_back(colour); }
    // The next font dialog answers `font` (nullopt, or none scripted: cancel).
    void pushFont(std::optional<QFont> font) { m_fonts.push_back(std::move(font)); }
    // The next print dialog prints into the PDF file `path` (nullopt, or
    // none scripted: cancel; an empty path: a printer that is gone, as the
    // dialog leaves it where the desktop has none).
    void pushPrinter(std::optional<QString> pdfPath) { m_printers.push_back(std::move(pdfPath)); }
    // Whether the desktop is said to have a printer (it has, unless told).
    void setPrinterInstalled(bool installed) { m_printerInstalled = installed; }
    bool printerInstalled() override { return m_printerInstalled; }
    // After this, the progress dialogs report "cancelled" once `value` is reached.
    void cancelProgressAt(int value) { m_cancelAt = value; }
    // Runs while each box is up, as the events a box's own loop delivers.
    void whileBoxShows(std::function<void()> events) { m_whileBox = std::move(events); }

    const QList<Entry> &entries() const { return m_entries; }
    // The texts of the boxes shown, in order.
    QStringList boxTexts() const { return textsOf(Kind::Box); }
    QStringList noticeTexts() const { return textsOf(Kind::Notice); }
    // The texts of the entries of one kind, in order.
    QStringList textsOf(Kind kind) const;
    QString lastBoxText() const;
    QString lastBoxTitle() const;
    QString lastBoxDetail() const;
    int boxCount() const { return int(boxTexts().size()); }
    void clear()
    {
        m_entries.clear();
        m_closedNotices.clear();
    }

    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon,
                         const QString &detail) override;
    void notice(const QString &text, int ms) override;
    void closeNotice(const QString &text) override;
    // The notices closed before their time, in order.
    const QStringList &closedNotices() const { return m_closedNotices; }
    std::optional<QString> promptText(const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QStringList openFileNames(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString folderName(const QString &title, const QString &folder) override;
    std::unique_ptr<Progress> progress(const QString &title, const QString &text, int maximum) override;
    std::optional<QColor> chooseColour(const QColor &initial) override;
    // Records the initial font's family as the entry's text.
    std::optional<QFont> chooseFont(const QFont &initial) override;
    bool choosePrinter(QPrinter &printer) override;

    // Values the progress dialogs were given, in order.
    QList<int> progressValues() const { return m_progressValues; }
    // Runs each time a progress dialog advances, as the events its own
    // event loop delivers meanwhile.
    void whileProgressRuns(std::function<void()> events) { m_whileProgress = std::move(events); }

private:
    QString nextFile();

    QList<Entry> m_entries;
    std::deque<MsgResult> m_answers;
    QStringList m_closedNotices;
    std::deque<std::optional<QString>> m_texts;
    std::deque<QStringList> m_files;
    std::deque<std::optional<QColor>> m_colours;
    std::deque<std::optional<QFont>> m_fonts;
    std::deque<std::optional<QString>> m_printers;
    bool m_printerInstalled = true;
    QList<int> m_progressValues;
    int m_cancelAt = -1;
    int m_progressOpen = 0;
    std::function<void()> m_whileBox;
    std::function<void()> m_whileProgress;
    friend class RecordingProgress;
};

// Installs a RecordingUiServices for the lifetime of the scope.
class ScopedRecordingUi : public ScopedInstance<RecordingUiServices, UiServices>
{
};

} // namespace platform
