#pragma once
// Every message box, question, notice, text prompt, progress dialog and file
// dialog of the program goes through UiServices. The Qt implementation shows
// real dialogs; the tests' RecordingUiServices records the texts and answers
// from a script, so tests can check the program's exact words.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class QPrinter;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
// YesNoKeep: Yes and No with No as the default, for a question whose
// careless answer must keep the learner's file.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, YesNoKeep };
// The values are the Windows button ids, which stored code compares against.
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// A running progress dialog; closed when destroyed.
class Progress
{
public:
    virtual ~Progress();
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setText(const QString &text) = 0;
    virtual bool wasCanceled() const = 0;
};

class UiServices
{
public:
    virtual ~UiServices();

    // A modal box. Title empty means the program's name. `detail`, when not
    // empty, says why (a reason, a path) below the box's own text, which
    // stays as it is.
    virtual MsgResult messageBox(const QString &text, const QString &title = QString(),
                                 MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                                 const QString &detail = QString()) = 0;
    // A short notice that closes by itself after `ms` milliseconds.
    virtual void notice(const QString &text, int ms) = 0;
    // Closes the notice showing `text` before its time (the work it
    // announced is done); any other notice stays.
    virtual void closeNotice(const QString &text) = 0;
    // A one-line text prompt; nothing when cancelled.
    virtual std::optional<QString> promptText(const QString &title, const QString &label,
                                              const QString &initial = QString()) = 0;
    // File dialogs: an empty result means cancelled. `filter` uses Qt's form
    // ("Chapters (*.chp);;All files (*)").
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QStringList openFileNames(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString folderName(const QString &title, const QString &folder) = 0;
    // A progress dialog shown while the returned object lives.
    virtual std::unique_ptr<Progress> progress(const QString &title, const QString &text, int maximum) = 0;
    // The colour dialog; nothing when cancelled (also where no dialog can be
    // shown).
    virtual std::optional<QColor> chooseColour(const QColor &initial);
    // The font dialog (faces, size, effects); nothing when cancelled (also
    // where no dialog can be shown).
    virtual std::optional<QFont> chooseFont(const QFont &initial);
    // The print dialog for `printer` (no selection, no page range, no print
    // to file); the learner's choice is set on `printer`. False when
    // cancelled (also where no dialog can be shown).
    virtual bool choosePrinter(QPrinter &printer);
    // Whether the desktop has a printer the print dialog can offer. Where
    // it has none, the dialog would show an empty name and print nothing.
    virtual bool printerInstalled();

    // Shorthands.
    void message(const QString &text, const QString &title = QString()) { messageBox(text, title); }
    void messageWithDetail(const QString &text, const QString &detail)
    {
        messageBox(text, QString(), MsgButtons::Ok, MsgIcon::None, detail);
    }
    bool askYesNo(const QString &text, const QString &title = QString())
    {
        return messageBox(text, title, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
    }

    // The services in force. Asked for while none is installed, it throws
    // MissingUiServices (and says so in the log): a box nobody can see must
    // not pass for one the learner answered.
    static UiServices &instance();
    // Installs `services` (not owned; nullptr: none) and gives back the ones
    // it replaces.
    static UiServices *setInstance(UiServices *services);
};

class MissingUiServices : public std::logic_error
{
public:
    MissingUiServices();
};

inline UiServices &ui() { return UiServices::instance(); }

} // namespace platform
