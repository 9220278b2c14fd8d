/*
 * Turns a termination signal into a call from Qt's event loop. The signal handler writes one byte
 * into a socket pair, a QSocketNotifier watching the other end reads it, and the stored handler
 * then runs as ordinary code. The pair is shared by the whole process, so one object at a time can
 * use it.
 */
#include "controller/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the UI thread reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

constexpr int kMaxNestedDialogs = 32;

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> handler) : m_handler(std::move(handler))
{
    // Without the pair no handler is installed, and the three signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        if (m_handler)
            m_handler();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The signals go back to their default action first, so none writes to a descriptor closed
    // below.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    // The notifier goes before the descriptor it watches.
    m_notifier.reset();
    for (int &fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::closeModalDialogs()
{
    // Bounded: a dialog that refuses to close must not keep the end waiting.
    for (int i = 0; i < kMaxNestedDialogs; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // The same dialog still in front means it refused.
        if (QApplication::activeModalWidget() == modal)
            return;
    }
}
