#include "platform/system/PathIdentity.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::protectedFolderAt;
using platform::resolvePath;

namespace {

// A user whose home folder sits in a fresh folder, with links into it:
// `up` leads to the home's parent, `lnk` to the home itself, and a second
// spelling of the home (`homelink`) beside it.
struct PathIdentity : ::testing::Test
{
    QString root, home, homeName;
    QMap<QByteArray, QByteArray> before;

    void SetUp() override
    {
        root = QDir::cleanPath(testenv::freshFolder(QStringLiteral("identity")));
        root = resolvePath(root).path;
        homeName = QStringLiteral("learner");
        home = root + u'/' + homeName;
        for (const char *sub : {"Documents", ".local/share/Tarnwickvale", ".config"})
            QDir().mkpath(home + u'/' + QLatin1String(sub));
        ASSERT_TRUE(QFile::link(root, home + QStringLiteral("/up")));
        ASSERT_TRUE(QFile::link(home, home + QStringLiteral("/lnk")));
        ASSERT_TRUE(QFile::link(home, root + QStringLiteral("/homelink")));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), home + QStringLiteral("/dangling")));
        setHome(home);
    }

    void setHome(const QString &to)
    {
        for (const auto &[name, sub] : {std::pair{"HOME", ""}, std::pair{"XDG_DATA_HOME", "/.local/share"},
                                        std::pair{"XDG_CONFIG_HOME", "/.config"}}) {
            if (!before.contains(name))
                before[name] = qgetenv(name);
            qputenv(name, QFile::encodeName(to + QLatin1String(sub)));
        }
    }

    void TearDown() override
    {
        for (auto it = before.begin(); it != before.end(); ++it)
            qputenv(it.key().constData(), it.value());
    }
};

} // namespace

TEST_F(PathIdentity, EverySpellingResolvesToWhatThePathIs)
{
    const struct
    {
        QString spelled, resolved;
        bool exists;
    } cases[] = {
        {home, home, true},
        {home + u"/"_qs, home, true},
        {home + u"/./Documents/."_qs, home + u"/Documents"_qs, true},
        {home + u"/up/"_qs + homeName, home, true},       // a link in the middle
        {home + u"/lnk/./"_qs, home, true},                // the last part a link, then "."
        {home + u"/lnk/.."_qs, root, true},                // ".." after a link goes above its target
        {home + u"/lnk/../"_qs + homeName + u"/Documents"_qs, home + u"/Documents"_qs, true},
        {root + u"/homelink/new/deeper/../x"_qs, home + u"/new/x"_qs, false}, // not there yet
        {u"/.."_qs, u"/"_qs, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spelled.toStdString());
        const platform::ResolvedPath r = resolvePath(c.spelled);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.path, c.resolved);
        EXPECT_EQ(r.exists, c.exists);
        EXPECT_TRUE(platform::samePlace(r, resolvePath(c.resolved)));
    }
    EXPECT_EQ(resolvePath(root + u"/homelink/new/deeper"_qs).existing, home);
    EXPECT_FALSE(resolvePath(u"relative/path"_qs).valid);
    EXPECT_FALSE(resolvePath(home + u"/dangling/x"_qs).valid);
}

TEST_F(PathIdentity, ProtectedFoldersAreFoundHoweverTheyAreSpelled)
{
    const auto check = [](const QString &path, bool isProtected) {
        EXPECT_EQ(protectedFolderAt(path).has_value(), isProtected) << path.toStdString();
    };
    // The home, every folder above it, and any spelling of them.
    for (const QString &path : {home, home + u"/"_qs, home + u"/./"_qs, home + u"/Documents/.."_qs, root,
                                root + u"/homelink/"_qs, home + u"/up/"_qs + homeName + u"/"_qs, home + u"/lnk/./"_qs,
                                home + u"/lnk/"_qs, home + u"/up"_qs, u"/"_qs, u"/tmp/.."_qs})
        check(path, true);
    // The XDG base folders and what holds them; the system's trees.
    for (const QString &path : {home + u"/.local/share"_qs, home + u"/.local"_qs, home + u"/lnk/.config/"_qs,
                                u"/usr"_qs, u"/usr/local/Quill/"_qs, u"/etc/../var/lib/q"_qs,
                                u"/opt/Quillarbor/"_qs, u"/bin/x"_qs})
        check(path, true);
    // What cannot be resolved is not risked.
    for (const QString &path : {u"relative/folder"_qs, home + u"/dangling/"_qs})
        check(path, true);
    // Folders of the learner's own, there or not yet.
    for (const QString &path : {home + u"/Documents"_qs, home + u"/lnk/Documents/Q/"_qs,
                                home + u"/.local/share/Tarnwickvale/Quillarbor/"_qs, home + u"/new/folder"_qs,
                                root + u"/beside"_qs, u"/usrdata/q"_qs})
        check(path, false);
    EXPECT_EQ(protectedFolderAt(home + u"/up/"_qs + homeName), home);
}

TEST_F(PathIdentity, AHomeThatIsALinkProtectsWhereItLeads)
{
    setHome(root + u"/homelink"_qs);
    for (const QString &path : {home, root + u"/homelink"_qs, home + u"/lnk/."_qs, root})
        EXPECT_TRUE(protectedFolderAt(path).has_value()) << path.toStdString();
    EXPECT_TRUE(protectedFolderAt(home + u"/.local/share"_qs).has_value());
    EXPECT_FALSE(protectedFolderAt(root + u"/homelink/Documents"_qs).has_value());
}
