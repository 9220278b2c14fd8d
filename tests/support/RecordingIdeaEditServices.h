#pragma once
// Test doubles of what the idea editor needs: program services that record
// requests, notices, mode and title changes and run on a hand-moved clock,
// and a card window host that records activations and its local mode.
#include "controller/InstanceData.h"
#include "controller/RequestQueue.h"
#include "editor/IdeaEditHost.h"
#include "model/Requests.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class RecordingIdeaEditServices final : public IdeaEditServices
{
public:
    void SendRequest(const QString &request) override { requests << request; }
    void sendCommandNow(const QString &command) override
    {
        requests << toRequest(requests::DoCommand{command});
        ++commandsNow;
    }
    const InstanceData &Settings() const override { return settings; }
    void setAutoJoin(bool on) override { settings.AutoJoin = on; }
    void SetMode(int m, int) override { mode = m; }
    void ShowNotice(const QString &text, int ms) override { notices << QStringLiteral("%1|%2").arg(text).arg(ms); }
    void NoteActivity() override { ++activity; }
    bool UndoRunning() const override { return undoRunning; }
    void setUndoRedoTitle(bool on) override { titleShowsUndo = on; }
    void showMathSymbols(DlgIdeaEdit &, platform::CIdeaRichEdit &) override { ++mathSymbols; }
    void hideMathSymbols() override { ++mathSymbolsHidden; }
    std::int64_t ElapsedMs() const override { return ms; }

    // Requests of one type, in the order sent.
    QStringList requestsOf(const QString &type) const
    {
        QStringList out;
        for (const QString &r : requests)
            if (r.startsWith(QStringLiteral("<RequestType>%1</RequestType>").arg(type)))
                out << r;
        return out;
    }

    InstanceData settings;
    QStringList requests;
    QStringList notices; // "text|ms"
    int mode = 0;
    int activity = 0;
    int commandsNow = 0; // commands sent to run at once, not on the next tick
    bool undoRunning = false;
    bool titleShowsUndo = false;
    int mathSymbols = 0;
    int mathSymbolsHidden = 0;
    std::int64_t ms = 1000000; // the monotonic clock, moved by the test
};

class RecordingIdeaEditHost final : public IdeaEditHost
{
public:
    explicit RecordingIdeaEditHost(QWidget *surface) : m_surface(surface) {}
    QWidget *editSurface() override { return m_surface; }
    void editorActivated(Idea &) override { ++activations; }
    void SetLocalMode(int mode) override { localMode = mode; }
    void runViewCommand(const QString &command) override { viewCommands << command; }

    int activations = 0;
    int localMode = 0;
    QStringList viewCommands;

private:
    QPointer<QWidget> m_surface;
};
