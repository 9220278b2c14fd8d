#include "platform/system/MessageLineReader.h"
#include "platform/system/ProgramMessages.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// Sends raw bytes to one listener, as another program would.
void sendRaw(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
}

// Leaves a socket file that nobody listens on, as a killed program does.
QString deadSocket(const QString &folder)
{
    const QString path = folder + QStringLiteral("/Killed.1.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    return path;
}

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

// A message with a text goes to one program and waits for its answer, which
// comes once the handler ran there: the text arrives whole (any path), a
// name without a handler or a text too long for a line gets no answer, and
// the sockets of a program are found by its name alone.
TEST(ProgramMessages, SendAndWaitCarriesATextAndTheAnswer)
{
    ProgramMessages receiver;
    ASSERT_TRUE(receiver.listen(QStringLiteral("Quillarbor-folder-1-2")));
    ProgramMessages other;
    ASSERT_TRUE(other.listen(QStringLiteral("Quillarbor-folder-1-23")));
    EXPECT_EQ(ProgramMessages::socketsOf(QStringLiteral("Quillarbor-folder-1-2")), QStringList{receiver.socketPath()});
    QStringList got;
    receiver.setTextHandler(QStringLiteral("OpenFileQuillarbor"), [&](const QString &text) { got << text; });

    const QString path = QStringLiteral("/home/l\u00e9a/My notes:1/\u4e2d\u6587 &<x>.chp");
    const struct
    {
        QString name;
        QString text;
        bool answered;
    } cases[] = {
        {QStringLiteral("OpenFileQuillarbor"), path, true},
        {QStringLiteral("OpenFileQuillarbor"), QString(), true},
        {QStringLiteral("ReadXMLFromQuillarbor"), QString(), false},
        {QStringLiteral("OpenFileQuillarbor"), QString(MessageLineReader::kMaxLineBytes, u'x'), false},
    };
    const QString socket = receiver.socketPath();
    for (const auto &c : cases) {
        std::atomic<int> result{-1};
        std::thread sender([&] { result = ProgramMessages::sendAndWait(socket, c.name, c.text, c.answered ? 60000 : 300); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 60000));
        sender.join();
        EXPECT_EQ(result == 1, c.answered) << c.name.toStdString() << " " << c.text.size();
    }
    EXPECT_EQ(got, QStringList({path, QString()}));
    EXPECT_FALSE(ProgramMessages::sendAndWait(receiver.socketPath() + QStringLiteral(".gone"),
                                              QStringLiteral("OpenFileQuillarbor"), path, 300));
}
