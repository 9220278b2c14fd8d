#include "platform/system/MessageLineReader.h"
#include "platform/system/ProgramMessages.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

#include <atomic>
#include <fcntl.h>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// Sends raw bytes to one listener, as another program would; the library's
// connect, since the folder's path may be too long for a socket address.
void sendRaw(const QString &path, const QByteArray &bytes)
{
    const int fd = ProgramMessages::connectTo(path);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    ::close(fd);
}

// Binds a socket called `name` in `folder` and closes it unheard, as a
// killed program leaves it; through the folder's descriptor when its path
// is too long for an address.
QString deadSocket(const QString &folder, const QString &name = QStringLiteral("Killed.1.sock"))
{
    const QString path = folder + u'/' + name;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(dir, 0);
    const QByteArray native = "/proc/self/fd/" + QByteArray::number(dir) + '/' + QFile::encodeName(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(native.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ::close(dir);
    return path;
}

// A runtime folder of this user for the test's span, XDG_RUNTIME_DIR set to it.
struct ScopedRuntime
{
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    explicit ScopedRuntime(const QString &folder)
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~ScopedRuntime() { qputenv("XDG_RUNTIME_DIR", saved); }
};

} // namespace

TEST(MessageLineReader, TakesNamesAndDropsWhatIsNotOne)
{
    struct Case {
        QByteArray bytes;
        QStringList names;
    };
    const QByteArray longest(MessageLineReader::kMaxLineBytes, 'A');
    const Case cases[] = {
        {"ActiveQuillarbor\n", {"ActiveQuillarbor"}},
        {"ActiveQuillarbor\r\nNewChapterQuillarbor\n", {"ActiveQuillarbor", "NewChapterQuillarbor"}},
        {"NoLineEnd", {}},
        {"\n\nwith space\n<tag>\nOK_1\n", {"OK_1"}},
        {"Open:L2Eg Yg==\nOpen:\n:QQ\nOpen:L2Eg-_Yg==\n", {"Open:L2Eg-_Yg=="}},
        {longest + "\n", {QString::fromLatin1(longest)}},
        {longest + "B\nAfter\n", {"After"}},
        {QByteArray(100000, 'x') + "\nAfter\n", {"After"}},
        {QByteArray("A\0B\n", 4) + "C\n", {"C"}},
    };
    for (const Case &c : cases) {
        MessageLineReader reader;
        EXPECT_EQ(reader.feed(c.bytes), c.names) << c.bytes.left(40).toStdString();
    }

    // Byte by byte gives the same names.
    MessageLineReader reader;
    QStringList names;
    for (const char ch : QByteArray("Ab\r\nCd\n"))
        names += reader.feed(QByteArrayView(&ch, 1));
    EXPECT_EQ(names, QStringList({"Ab", "Cd"}));

    // Sixteen lines a connection, then nothing more.
    MessageLineReader budget;
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += "N" + QByteArray::number(i) + "\n";
    const QStringList taken = budget.feed(many);
    EXPECT_EQ(taken.size(), MessageLineReader::kMaxLines);
    EXPECT_EQ(taken.last(), "N15");
    EXPECT_TRUE(budget.exhausted());
    EXPECT_TRUE(budget.feed("More\n").isEmpty());
}

TEST(ProgramMessages, FolderIsPrivateAndRefusedOtherwise)
{
    QString error;
    const QString folder = ProgramMessages::messageFolder(&error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = testenv::freshFolder("runtime-bad");
    ::chmod(QFile::encodeName(runtime).constData(), 0700); // a session's runtime folder is private
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // A link in the folder's place, even to a private folder of ours.
    const QString elsewhere = testenv::freshFolder("runtime-elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, runtime + "quillarbor"));
    EXPECT_TRUE(ProgramMessages::messageFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    QFile::remove(runtime + "quillarbor");
    // A folder others may enter.
    ASSERT_TRUE(QDir().mkdir(runtime + "quillarbor"));
    ::chmod(QFile::encodeName(runtime + "quillarbor").constData(), 0755);
    EXPECT_TRUE(ProgramMessages::messageFolder().isEmpty());
    // A plain file.
    QDir(runtime + "quillarbor").removeRecursively();
    QFile file(runtime + "quillarbor");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(ProgramMessages::messageFolder().isEmpty());
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(ProgramMessages, BroadcastReachesHandlersAndRemovesDeadSockets)
{
    ProgramMessages receiver;
    QString error;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Receiver"), &error)) << error.toStdString();
    QStringList got;
    receiver.setHandler(QStringLiteral("ActiveQuillarbor"), [&] { got << "ActiveQuillarbor"; });
    receiver.setHandler(QStringLiteral("NewChapterQuillarbor"), [&] { got << "NewChapterQuillarbor"; });

    const QString dead = deadSocket(ProgramMessages::messageFolder());
    ASSERT_TRUE(QFile::exists(dead));
    EXPECT_EQ(ProgramMessages::broadcast(QStringLiteral("ActiveQuillarbor")), 1);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, 10000));

    // Unknown names and lines over the cap reach nobody; the lines after them do.
    sendRaw(receiver.socketPath(), "ReadXMLFromQuillarbor\n" + QByteArray(200, 'A')
                                       + "ActiveQuillarbor\nNewChapterQuillarbor\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 10000));
    EXPECT_EQ(got, QStringList({"ActiveQuillarbor", "NewChapterQuillarbor"}));
}

// A peer that keeps talking gets its line budget and is then hung up on,
// also when what it sent arrives in one burst larger than one read.
TEST(ProgramMessages, APeerPastItsLinesIsHungUpOn)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Budget")));
    int calls = 0;
    receiver.setHandler(QStringLiteral("ActiveQuillarbor"), [&] { ++calls; });
    const int fd = ProgramMessages::connectTo(receiver.socketPath());
    ASSERT_GE(fd, 0);
    QByteArray burst = QByteArray(MessageLineReader::kMaxLineBytes * 5, 'A') + '\n';
    for (int i = 0; i < MessageLineReader::kMaxLines * 2; ++i)
        burst += "ActiveQuillarbor\n";
    ASSERT_EQ(::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL), burst.size());
    const auto hungUp = [fd] {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET); // the end, or the end with our lines unread
    };
    EXPECT_TRUE(QTest::qWaitFor(hungUp, 10000));
    ::close(fd);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, MessageLineReader::kMaxLines - 1); // the overlong line took one
}

TEST(ProgramMessages, DeliveryWaitsForTheEventLoopAndAnotherUserIsRefused)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Loop")));
    int calls = 0;
    receiver.setHandler(QStringLiteral("ActiveQuillarbor"), [&] { ++calls; });
    ProgramMessages::broadcast(QStringLiteral("ActiveQuillarbor"));
    EXPECT_EQ(calls, 0); // nothing runs inside the sender's call
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 10000));

    EXPECT_TRUE(ProgramMessages::peerAllowed(1000, 1000));
    EXPECT_FALSE(ProgramMessages::peerAllowed(0, 1000));
    EXPECT_FALSE(ProgramMessages::peerAllowed(1001, 1000));
}

// A message with a text goes to one program and waits for its answer: the
// text arrives whole (any path), a name without a handler is refused, a text
// too long for a line gets no answer, and the sockets of a program are found
// by its name alone.
TEST(ProgramMessages, SendAndWaitCarriesATextAndTheAnswer)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Quillarbor-folder-1-2")));
    ProgramMessages other;
    ASSERT_TRUE(other.listen(QStringLiteral("Quillarbor-folder-1-23")));
    EXPECT_EQ(ProgramMessages::socketsOf(QStringLiteral("Quillarbor-folder-1-2")), QStringList{receiver.socketPath()});
    QStringList got;
    receiver.setTextHandler(QStringLiteral("OpenFileQuillarbor"), [&](const QString &text) { got << text; });

    using Answer = ProgramMessages::Answer;
    const QString path = QStringLiteral("/home/l\u00e9a/My notes:1/\u4e2d\u6587 &<x>.chp");
    const struct
    {
        QString name;
        QString text;
        Answer answer;
    } cases[] = {
        {QStringLiteral("OpenFileQuillarbor"), path, Answer::Accepted},
        {QStringLiteral("OpenFileQuillarbor"), QString(), Answer::Accepted},
        {QStringLiteral("ReadXMLFromQuillarbor"), QString(), Answer::Refused},
        {QStringLiteral("OpenFileQuillarbor"), QString(MessageLineReader::kMaxLineBytes, u'x'), Answer::None},
    };
    const QString socket = receiver.socketPath();
    for (const auto &c : cases) {
        std::atomic<int> result{-1};
        std::thread sender([&] { result = int(ProgramMessages::sendAndWait(socket, c.name, c.text, 60000)); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 60000));
        sender.join();
        EXPECT_EQ(result, int(c.answer)) << c.name.toStdString() << " " << c.text.size();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 10000));
    EXPECT_EQ(got, QStringList({path, QString()}));
    EXPECT_EQ(ProgramMessages::sendAndWait(receiver.socketPath() + QStringLiteral(".gone"),
                                           QStringLiteral("OpenFileQuillarbor"), path, 300),
              Answer::None);
}

// Messages work whatever the runtime folder is called: a path of 60
// characters leaves no room for a socket name in an address, one of 150 has
// no room even for the folder. Listening, a broadcast, an answered request,
// the removal of a dead socket and of the program's own socket at its end
// all work there.
TEST(ProgramMessages, WorkWhateverTheRuntimeFolderIsCalled)
{
    const QString base = testenv::freshFolder(QStringLiteral("long-runtime"));
    for (const int length : {60, 150}) {
        const QString runtime = base + QString(std::max(1, length - int(base.size())), u'r');
        ScopedRuntime scoped(runtime);
        const QString folder = ProgramMessages::messageFolder();
        ASSERT_TRUE(folder.startsWith(runtime)) << folder.toStdString();
        const QString dead = deadSocket(folder, QStringLiteral("Qdeadbeef0000.1.sock"));
        // Left by a copy that ended while making its socket (no process has that id).
        const QString unfinished = deadSocket(folder, QStringLiteral(".Qdeadbeef0000.999999999.sock.new"));
        QString socketPath;
        {
            ProgramMessages receiver;
            QString error;
            const QString program = QStringLiteral("Quillarbor-folder-2049-1234567890");
            ASSERT_TRUE(receiver.listen(program, &error)) << length << ": " << error.toStdString();
            EXPECT_FALSE(QFile::exists(dead)) << "a dead socket was left at " << length;
            EXPECT_FALSE(QFile::exists(unfinished)) << "an unfinished socket was left at " << length;
            socketPath = receiver.socketPath();
            EXPECT_EQ(ProgramMessages::socketsOf(program), QStringList{socketPath});
            QStringList got;
            receiver.setHandler(QStringLiteral("ActiveQuillarbor"), [&] { got << QStringLiteral("active"); });
            receiver.setTextHandler(QStringLiteral("OpenFileQuillarbor"), [&](const QString &text) { got << text; });
            EXPECT_EQ(ProgramMessages::broadcast(QStringLiteral("ActiveQuillarbor")), 1);
            std::atomic<int> result{-1};
            std::thread sender([&] {
                result = int(ProgramMessages::sendAndWait(socketPath, QStringLiteral("OpenFileQuillarbor"),
                                                          QStringLiteral("/a.chp"), 60000));
            });
            EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0 && got.size() == 2; }, 60000));
            sender.join();
            EXPECT_EQ(result, int(ProgramMessages::Answer::Accepted));
            EXPECT_EQ(got, QStringList({QStringLiteral("active"), QStringLiteral("/a.chp")}));
        }
        EXPECT_FALSE(QFileInfo::exists(socketPath)) << "the program's own socket was left at " << length;
    }
}

// The answer comes on receipt, not when the work is done: while the handler
// shows a box (a loop of its own that ends only once the sender has its
// answer) the sender already has "accepted".
TEST(ProgramMessages, TheAnswerComesOnReceiptWhileTheHandlerStillRuns)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Receipt")));
    std::atomic<int> result{-1};
    bool answeredInside = false;
    bool handled = false;
    receiver.setHandler(QStringLiteral("OptionsQuillarbor"), [&] {
        // The box: ends when the sender has heard, or after a cap.
        answeredInside = QTest::qWaitFor([&] { return result >= 0; }, 30000);
        handled = true;
    });
    const QString socket = receiver.socketPath();
    std::thread sender([&] { result = int(ProgramMessages::sendAndWait(socket, QStringLiteral("OptionsQuillarbor"), {}, 60000)); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0 && handled; }, 60000));
    sender.join();
    EXPECT_EQ(result, int(ProgramMessages::Answer::Accepted));
    EXPECT_TRUE(answeredInside);
}

// A receiver that was stopped while the sender waited (its loop does not
// run) and then resumes never acts on the request the sender gave up on; a
// request confirmed after it is carried out.
TEST(ProgramMessages, ARequestTheSenderGaveUpOnIsNeverCarriedOut)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Stopped")));
    QStringList got;
    receiver.setTextHandler(QStringLiteral("OpenFileQuillarbor"), [&](const QString &text) { got << text; });
    const QString socket = receiver.socketPath();
    // This thread's loop does not run while the sender waits: as stopped.
    std::thread gaveUp([&] {
        EXPECT_EQ(ProgramMessages::sendAndWait(socket, QStringLiteral("OpenFileQuillarbor"), QStringLiteral("/given-up.chp"), 300),
                  ProgramMessages::Answer::None);
    });
    gaveUp.join();
    // Resumed: a later sender is answered and its request carried out; the
    // earlier connection was handled first, and changed nothing.
    std::atomic<int> result{-1};
    std::thread later([&] {
        result = int(ProgramMessages::sendAndWait(socket, QStringLiteral("OpenFileQuillarbor"), QStringLiteral("/later.chp"), 60000));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0 && !got.isEmpty(); }, 60000));
    later.join();
    EXPECT_EQ(result, int(ProgramMessages::Answer::Accepted));
    QTest::qWait(0);
    EXPECT_EQ(got, QStringList{QStringLiteral("/later.chp")});
}
