#pragma once
// A forked child for the tests that kill a writer part way or hold a lock in
// another process. The child runs `body`, which may say one byte on a pipe
// (that it is ready, or what it found), and ends with what `body` returns;
// the parent reads the byte, then kills and reaps the child.
#include <functional>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testprocess {

class ChildProcess
{
public:
    // Says `word` to the parent; false when the pipe would not take it.
    using Say = std::function<bool(char word)>;

    explicit ChildProcess(const std::function<int(const Say &say)> &body)
    {
        if (::pipe(m_pipe) != 0) {
            m_pipe[0] = m_pipe[1] = -1;
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_pipe[0]);
            const int fd = m_pipe[1];
            _exit(body([fd](char word) { return ::write(fd, &word, 1) == 1; }));
        }
        ::close(m_pipe[1]);
        m_pipe[1] = -1;
    }
    ~ChildProcess()
    {
        if (m_pid > 0 && !m_reaped)
            killAndReap();
        if (m_pipe[0] >= 0)
            ::close(m_pipe[0]);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // In the child: says `word`, then stays where it is until it is killed.
    [[noreturn]] static void sayAndStay(const Say &say, char word)
    {
        say(word);
        for (;;)
            ::pause();
    }

    bool piped() const { return m_pipe[0] >= 0; }
    // Negative when the pipe or the fork failed.
    pid_t pid() const { return m_pid; }
    // The byte the child said, as read(2) gives it: 1 when it came, 0 when
    // the child ended without one.
    ssize_t readWord(char &word) { return ::read(m_pipe[0], &word, 1); }

    struct Reaped
    {
        pid_t pid;  // what waitpid gave
        int status; // its wait status
    };
    // Kills the child and waits for it.
    Reaped killAndReap()
    {
        ::kill(m_pid, SIGKILL);
        Reaped reaped{};
        reaped.pid = ::waitpid(m_pid, &reaped.status, 0);
        m_reaped = true;
        return reaped;
    }

private:
    int m_pipe[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_reaped = false;
};

} // namespace testprocess
