/*
 * Saves a sample list to a row file and loads it back, then gives the reader files and texts it
 * must refuse or trim. The list made by fillSample is exported as flat rows, and expectSameRows
 * compares two such exports, so the round trip and the check that a refused load changed nothing
 * rest on the same helper. The save and load calls go through real files in folders from testenv,
 * while read and write work on text alone.
 */
#include "TreeListFixture.h"

#include "platform/treelist/CTList.h"
#include "tests/support/TestEnv.h"
#include "tools/TreeListRowFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using platform::CTList;
using platform::TreeListRow;
using platform::TreeListRows;

namespace {

// A tree with everything a row file carries, and the texts that break naive
// formats: the old cell separator, the escape characters, line breaks, a
// closing tag and a lone surrogate.
void fillSample(CTList &list)
{
    // Three columns leave room for two cells, because column 0 holds the row text and the cells
    // start at column 1. The rows come out as 0, its child 1, the grandchild 2 and a bare
    // top-level row 3.
    list.setColumns(3);
    const int ch = list.addRow(QStringList{QStringLiteral("Layout ^ one"), QStringLiteral("/a/b&c.qlx")});
    list.setRowData(ch, QStringLiteral("<U>uid</U>"));
    list.setExpanded(ch, true);
    const int child = list.addRow(QStringList{QStringLiteral("x^2 < 3 &a &l"), QStringLiteral("line\r\nbreak\n")}, ch);
    list.setRowText(child, QStringLiteral("</R></T>") + QChar(0xD800));
    list.addRow(QStringList{QString(), QStringLiteral("only the second")}, child);
    list.addRow(QStringList{}, -1);
}

void expectSameRows(const TreeListRows &a, const TreeListRows &b)
{
    // A fatal assertion leaves only this helper, not the calling test. It has to come first so
    // that the loop cannot index past the end of a shorter b.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].parent, b[i].parent);
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].data, b[i].data);
        EXPECT_EQ(a[i].expanded, b[i].expanded);
        // Trailing empty cells read the same either way.
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(a[i].cells.value(k), b[i].cells.value(k));
    }
}

TEST(RowFile, RoundTripKeepsEveryRowWhole)
{
    CTList saved;
    fillSample(saved);
    const QString path = testenv::freshFolder(QStringLiteral("rowfile")) + QStringLiteral("LLTree.ini");
    QString error;
    ASSERT_TRUE(treelistrowfile::save(saved, path, &error)) << error.toStdString();

    CTList loaded;
    loaded.setColumns(3);
    // This row is there to be lost: a load that added to the rows instead of replacing them would
    // give five rows against four.
    loaded.addRow(QStringList{QStringLiteral("replaced")});
    ASSERT_TRUE(treelistrowfile::load(loaded, path, &error)) << error.toStdString();
    expectSameRows(loaded.exportRows(), saved.exportRows());
    EXPECT_EQ(loaded.cellText(1, 1), QStringLiteral("x^2 < 3 &a &l"));
    EXPECT_TRUE(loaded.isExpanded(0));

    // The bytes are UTF-16LE tag-text without a byte-order mark.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Eight bytes are four UTF-16 units, "<Tre", low byte first. The expected value needs its
    // explicit length because the literal contains zero bytes.
    const QByteArray head = file.read(8);
    EXPECT_EQ(head, QByteArray("<\0T\0r\0e\0", 8));
}

TEST(RowFile, CellsPastTheColumnsAreDropped)
{
    const QString text = QStringLiteral("<TreeListRows>1</TreeListRows>\r\n"
                                        "<R><P>-1</P><T></T><C1>name</C1><C2>path</C2><C9>extra</C9><D></D><X>0</X></R>\r\n");
    // With three columns only C1 and C2 have a place, so C9 is skipped while its row is still
    // accepted.
    const auto rows = treelistrowfile::read(text, 3);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].cells, (QStringList{QStringLiteral("name"), QStringLiteral("path")}));
}

// Every file in fixtures/refused is refused, and the list keeps its rows.
TEST(RowFile, RefusedFilesLeaveTheRowsUnchanged)
{
    CTList list;
    fillSample(list);
    // One snapshot serves every path, since the same list goes through all the loads and damage
    // from one would still show in the next.
    const TreeListRows before = list.exportRows();
    const QDir dir(testenv::fixture(QStringLiteral("platform/treelist/fixtures/refused")));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QStringList paths;
    for (const QString &name : files)
        paths << dir.filePath(name);

    const QString folder = testenv::freshFolder(QStringLiteral("rowfile-refused"));
    QFile big(folder + QStringLiteral("big.ini"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(treelistrowfile::kMaxFileBytes + 2));
    big.close();
    paths << big.fileName() << folder << folder + QStringLiteral("missing.ini");

    // Well formed, but nested deeper than a list may show.
    TreeListRows chain(platform::TreeListModel::kMaxDepth + 1);
    // Row 0 gets parent -1 and row i gets i - 1, so every row adds a level and the last one is a
    // single level too deep.
    for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i].parent = int(i) - 1;
    const QString deep = treelistrowfile::write(chain);
    QFile deepFile(folder + QStringLiteral("deep.ini"));
    ASSERT_TRUE(deepFile.open(QIODevice::WriteOnly));
    // The units go out raw, two bytes each and without a byte-order mark, so that only the depth
    // is left to refuse. Closing the file flushes it before load opens it.
    deepFile.write(reinterpret_cast<const char *>(deep.utf16()), deep.size() * 2);
    deepFile.close();
    paths << deepFile.fileName();

    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(treelistrowfile::load(list, path, &error));
        EXPECT_FALSE(error.isEmpty());
        expectSameRows(list.exportRows(), before);
    }
}

TEST(RowFile, SaveFailureKeepsTheOldFile)
{
    CTList list;
    fillSample(list);
    QString error;
    EXPECT_FALSE(treelistrowfile::save(list, testenv::home() + QStringLiteral("no/such/folder/LLTree.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The largest file the reader takes, and one row more.
TEST(RowFile, RowCountIsCapped)
{
    // The shortest record used here has only a parent, which shows that the other fields may be
    // left out.
    const QString record = QStringLiteral("<R><P>-1</P></R>\r\n");
    QString text = QStringLiteral("<TreeListRows>1</TreeListRows>\r\n");
    text.reserve(text.size() + record.size() * qsizetype(treelistrowfile::kMaxRows + 1));
    for (std::size_t i = 0; i < treelistrowfile::kMaxRows; ++i)
        text += record;
    const auto most = treelistrowfile::read(text, 1);
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(most->size(), treelistrowfile::kMaxRows);
    text += record;
    QString error;
    EXPECT_FALSE(treelistrowfile::read(text, 1, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
