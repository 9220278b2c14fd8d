#pragma once
// The transient notice window: no caption, sized to its text, closing by
// itself after its time or at once when the text is clicked. At most one
// exists; each notice replaces the one before it. It stands beside the work
// of the active card (NoticePlacement.h), or in the status corner of the
// owner's card area, and never over an open modal dialog: it moves off one
// that opens while it shows, and waits hidden when no place is free of it.
#include "controller/NoticePlacement.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTextEdit;

class DlgTempMessage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTimerId = 2922;
    static constexpr int kTickMs = 100;

    explicit DlgTempMessage(QWidget *owner = nullptr);
    ~DlgTempMessage() override;

    // Puts the text in the window, sizes the window to it and starts the
    // countdown of `ms` milliseconds.
    void ShowTempText(const QString &text, int ms);
    bool isNoticeVisible() const { return m_visible; }
    QString Text() const;
    // The text exactly as it was given (the window shows "\r" as a line end).
    const QString &givenText() const { return m_given; }
    int Duration() const { return m_duration; }

    // Closes the current notice window, if any, and shows a new one owned by
    // `owner` without taking the focus. The window belongs to `owner`, or to
    // no one when null; either way Close() or the next Present() deletes it.
    static DlgTempMessage *Present(const QString &text, int ms, QWidget *owner);
    // Deletes the current notice window, if any.
    static void closeCurrent();
    // The current notice window, or null.
    static DlgTempMessage *Current();

    // Where the learner's work is on the screen: the active card's view and
    // its visible objects (global), or empty rectangles without a card. The
    // program installs one; null takes it away.
    struct WorkOnScreen
    {
        QRect view;
        QRect objects;
    };
    using WorkFinder = std::function<WorkOnScreen()>;
    static void setWorkFinder(WorkFinder finder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void OnTimer();
    void placeBesideWork();
    void keepOffModalDialog();
    QRect openModalFrame() const;
    // Whether the notice's frame meets `modal` (a modal dialog's frame; empty: none).
    bool covers(const QRect &modal) const;

    QTextEdit *m_edit = nullptr;
    QString m_given;
    QTimer m_countdown{this};
    std::int64_t m_startedMs = 0; // on the steady clock: a clock change must not stretch a notice
    int m_duration = 0;
    bool m_visible = false;
    QRect m_placedBesideModal; // the modal dialog's frame when last placed
};
