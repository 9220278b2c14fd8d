#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the UI thread, so the end
// of a session takes the program's normal close path, also from inside a
// modal box's loop.
#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals
{
public:
    // Installs the handlers; `handler` runs on the UI thread for each signal.
    explicit TerminationSignals(std::function<void()> handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Closes every modal dialog that is up, innermost first, as its Escape
    // key would, so that each modal loop returns.
    static void closeModalDialogs();

private:
    std::function<void()> m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
