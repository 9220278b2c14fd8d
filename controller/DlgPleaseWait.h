#pragma once
// A line of progress text, an optional progress bar and an optional Cancel
// button while a long operation runs. The caller sets the members, shows the
// dialog (modeless), steps the bar, changes the text and polls `cancelled`.
#include "controller/FirstShowDialog.h"

#include <QPoint>
#include <QString>

class ProgramFolders;
class QLabel;
class QProgressBar;
class QPushButton;

class DlgPleaseWait : public FirstShowDialog
{
    Q_OBJECT
public:
    static constexpr int kBarSteps = 50;

    // With `settings` (not owned; null for none) the default place lies over
    // the main window's rectangle as they hold it.
    explicit DlgPleaseWait(QWidget *parent = nullptr, ProgramFolders *settings = nullptr);

    int posX = 0;
    int posY = -1; // -1: the default place over the main window
    QString text;             // not shown
    QString cancelVisibility; // "false" hides Cancel
    QString range;            // the bar's range; "99999999" means no bar
    QString caption;
    bool cancelled = false;
    QString progressText;

    void reject() override; // OnCancel: sets cancelled

    // Moves the bar on by one step (a fiftieth of the range, at least 1).
    void stepIt();
    // Shows a new progress text.
    void setProgressText(const QString &text);

    // Where the dialog goes: with y -1 a place over the main window rectangle
    // (right and bottom as the settings hold them), else 200 right and 15
    // below (x, y); never left of or above the screen's origin.
    static QPoint Placement(int x, int y, int mainRight, int mainBottom);

    QProgressBar *Bar() const { return m_bar; }
    QPushButton *CancelButton() const { return m_cancel; }
    QLabel *progressLabel() const { return m_progress; }

protected:
    void initDialog() override;

private:
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_progress = nullptr;
    int m_step = 1;
    ProgramFolders *m_settings = nullptr;
};
