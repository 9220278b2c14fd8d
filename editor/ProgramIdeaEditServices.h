#pragma once
// The idea editor's services in the running program: requests, settings,
// mode and notices through the program controller, the main window's title,
// and a monotonic clock for the editor's periods.
#include "editor/IdeaEditHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

class ProgramController;

class ProgramIdeaEditServices final : public IdeaEditServices
{
public:
    // Shows the math symbol tool bar for the editor (the main window installs
    // it; without one "TextEditSymbols" does nothing).
    using MathSymbols = std::function<void(DlgIdeaEdit &, platform::CIdeaRichEdit &)>;

    // `controller` must outlive the services; `mainWindow` carries the title.
    ProgramIdeaEditServices(ProgramController &controller, QWidget *mainWindow);
    ~ProgramIdeaEditServices() override;

    void setMathSymbols(MathSymbols show, std::function<void()> hide)
    {
        m_mathSymbols = std::move(show);
        m_hideMathSymbols = std::move(hide);
    }

    void SendRequest(const QString &request) override;
    void sendCommandNow(const QString &command) override;
    const InstanceData &Settings() const override;
    void setAutoJoin(bool on) override;
    void SetMode(int mode, int submode) override;
    void ShowNotice(const QString &text, int ms) override;
    void NoteActivity() override;
    bool UndoRunning() const override;
    void setUndoRedoTitle(bool on) override;
    void showMathSymbols(DlgIdeaEdit &editor, platform::CIdeaRichEdit &edit) override;
    void hideMathSymbols() override;
    std::int64_t ElapsedMs() const override;

    static QString undoRedoTitle() { return QStringLiteral(" - Undo/Redo Mode"); }

private:
    ProgramController &m_controller;
    QPointer<QWidget> m_mainWindow;
    MathSymbols m_mathSymbols;
    std::function<void()> m_hideMathSymbols;
    QElapsedTimer m_clock;
};
