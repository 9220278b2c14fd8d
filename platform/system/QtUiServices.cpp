/*
 * Puts the program's questions, short notices, file choices and progress on screen with Qt
 * widgets. Dialogs take their parent from owner() at the moment they open, while a notice is
 * placed by mainOwner(), which prefers the stored window. The modal dialogs run their own event
 * loop inside the call, so other code of the program can run before it returns. Answers are turned
 * into plain values: a MsgResult, or an empty optional, string or list when the user cancels.
 */
#include "platform/system/QtUiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

namespace platform {

namespace {

const QString kProgramName = QStringLiteral("Quillarbor");

// The dialog is a child of its owner window, so Qt may delete it before this object goes. The
// QPointer then turns null: the setters do nothing, wasCanceled() gives false and the destructor
// deletes null, which is harmless.
class QtProgress final : public Progress
{
public:
    QtProgress(QWidget *owner, const QString &title, const QString &text, int maximum)
        : m_dialog(new QProgressDialog(text, QObject::tr("Cancel"), 0, maximum, owner))
    {
        m_dialog->setWindowTitle(title.isEmpty() ? kProgramName : title);
        m_dialog->setWindowModality(Qt::WindowModal);
        // Work expected to finish within 300 ms never flashes a dialog; setValue(0) below starts
        // the clock for that estimate.
        m_dialog->setMinimumDuration(300);
        m_dialog->setValue(0);
    }
    ~QtProgress() override { delete m_dialog.data(); }
    void setRange(int minimum, int maximum) override
    {
        if (m_dialog)
            m_dialog->setRange(minimum, maximum);
    }
    void setValue(int value) override
    {
        // A modal QProgressDialog processes events in here once shown. That is how a click on
        // Cancel gets noticed during a long loop, but it also means other slots can run before
        // this returns.
        if (m_dialog)
            m_dialog->setValue(value);
    }
    void setText(const QString &text) override
    {
        if (m_dialog)
            m_dialog->setLabelText(text);
    }
    bool wasCanceled() const override { return m_dialog && m_dialog->wasCanceled(); }

private:
    QPointer<QProgressDialog> m_dialog;
};

// YesNoKeep shows the same buttons as YesNo; messageBox() makes the difference by choosing No as
// the default.
QMessageBox::StandardButtons standardButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoKeep: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MsgResult resultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    // Cancel has no case of its own and arrives here. Escape in a Yes/No box does not: Qt reports
    // it as No, the only button with a rejecting role.
    default: return MsgResult::Cancel;
    }
}

} // namespace

QtUiServices::QtUiServices(QWidget *owner) : m_owner(owner) {}

void QtUiServices::setOwner(QWidget *owner) { m_owner = owner; }

namespace {

// A window a dialog can stand over: shown, and neither a notice (they never
// take the activation) nor a tool tip or popup, which close on any click.
bool canOwnDialogs(const QWidget *w)
{
    if (!w || !w->isVisible() || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    // windowType() leaves out the hint flags, so a label made by notice() with Qt::ToolTip |
    // Qt::FramelessWindowHint still compares equal to Qt::ToolTip.
    const Qt::WindowType type = w->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen;
}

} // namespace

// The modal window comes first so that a question raised while a dialog is open stands over that
// dialog. The stored owner is the last resort, is not put through canOwnDialogs() and may be null,
// which gives a dialog without a parent.
QWidget *QtUiServices::owner() const
{
    if (QWidget *modal = QApplication::activeModalWidget(); canOwnDialogs(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); canOwnDialogs(active))
        return active;
    return m_owner.data();
}

QWidget *QtUiServices::mainOwner() const { return m_owner ? m_owner.data() : QApplication::activeWindow(); }

MsgResult QtUiServices::messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon,
                                   const QString &detail)
{
    QMessageBox box(boxIcon(icon), title.isEmpty() ? kProgramName : title, text, standardButtons(buttons), owner());
    // Shown in the box itself, not behind a button: the reason is what the
    // learner needs to act on.
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    // Pressing Enter without reading then answers No.
    if (buttons == MsgButtons::YesNoKeep)
        box.setDefaultButton(QMessageBox::No);
    return resultOf(box.exec());
}

// Returns at once. The label has no parent and is deleted by its own closing, whether the timer or
// closeNotice() closes it.
void QtUiServices::notice(const QString &text, int ms)
{
    auto *label = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setMargin(10);
    label->adjustSize();
    // The label's size must be settled by adjustSize() first. For a window at (100, 100) of 800 x
    // 600 the centre is (499, 399); a label of 200 x 40 has its centre at (99, 19), so it goes to
    // (400, 380).
    if (QWidget *w = mainOwner())
        label->move(w->geometry().center() - label->rect().center());
    label->show();
    // With the label as the receiver, the timer does nothing if the label has already been
    // deleted.
    QTimer::singleShot(ms, label, &QWidget::close);
}

// The text is the only key: it must equal the one given to notice(), and all top-level labels
// showing it are closed.
void QtUiServices::closeNotice(const QString &text)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == text)
            label->close();
}

// An empty string means the user accepted an empty field; nullopt means the prompt was cancelled.
std::optional<QString> QtUiServices::promptText(const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), title.isEmpty() ? kProgramName : title, label,
                                               QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QColor> QtUiServices::chooseColour(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, owner());
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QFont> QtUiServices::chooseFont(const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner());
    // On cancel getFont() hands back the initial font, so only the flag tells a cancel from a
    // choice.
    if (!ok)
        return std::nullopt;
    return chosen;
}

bool QtUiServices::choosePrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, owner());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// Qt's own file dialog opens with its Size and Date columns narrower than
// their texts ("81....KiB"): they fit their texts, the name takes the rest.
int runFileDialog(QFileDialog &dialog)
{
    for (QTreeView *view : dialog.findChildren<QTreeView *>()) {
        QHeaderView *header = view->header();
        // A stretched last section would ignore its resize mode and take the space meant for the
        // name column.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return dialog.exec();
}

// An empty list means cancelled. Callers wanting one name use value(0), which turns that list into
// an empty string instead of reading past its end.
QStringList chosenFiles(QWidget *owner, const QString &title, const QString &folder, const QString &filter,
                        QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    QFileDialog dialog(owner, title, folder, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

QString QtUiServices::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return chosenFiles(owner(), title, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList QtUiServices::openFileNames(const QString &title, const QString &folder, const QString &filter)
{
    return chosenFiles(owner(), title, folder, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString QtUiServices::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    // AnyFile lets the user type a name that does not exist yet.
    return chosenFiles(owner(), title, folder, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QString QtUiServices::folderName(const QString &title, const QString &folder)
{
    return chosenFiles(owner(), title, folder, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

// The caller owns the result, and destroying it removes the dialog.
std::unique_ptr<Progress> QtUiServices::progress(const QString &title, const QString &text, int maximum)
{
    return std::make_unique<QtProgress>(owner(), title, text, maximum);
}

} // namespace platform
