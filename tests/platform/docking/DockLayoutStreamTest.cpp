/*
 * Checks the text form of a docking layout: which bytes the reader accepts, how it words each
 * refusal, and that writing and reading undo each other. Input comes from the built-in layout,
 * from short literals put after kHead, or from generated records; a read gives a layout, or
 * nothing and a reason in errorString. Several records may only refer to names declared above
 * them, so the order of lines matters in the samples. One test also pins the names in the built-in
 * layout, so renaming a tool, popup or window there has to be matched here.
 */
#include "platform/docking/DockLayoutStream.h"
#include "platform/system/WorkCount.h"

#include "tests/support/BuiltInLayout.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using testenv::builtInLayout;

const QByteArray kHead = QByteArrayLiteral("QuillarborDockLayout\t1\n");

// Every tool name the main window's commands, tool handlers and request
// handlers rely on, by kind.
TEST(BuiltInLayout, NamesEveryToolMenuAndPopupTheProgramUses)
{
    DockLayoutReader reader;
    const auto layout = reader.read(builtInLayout());
    ASSERT_TRUE(layout) << reader.errorString().toStdString();

    const QStringList commands = {
        "ToolResetCardLearning", "ToolResetChapterLearningProgress", "ToolUninstall", "ToolRepairCard",
        "FileMemoryToolbox", "FileStudyTips", "Preferences", "ToolPickwell", "ViewReloadDefault",
        "FileSaveLayout", "FileExport", "FilePrint", "FileBack", "FileForward", "FileNewCardAsChild",
        "FileNewCardAfter", "FileNewCardBefore", "FileNewChapter", "FileSaveAs", "FileSave", "FileExit",
        "FileCloseAll", "FileOpen", "FileOpenAdditional", "FileOpenLibrary", "FileMemoryTool", "FileSearch",
        "FileOpenAll", "FileSaveAll", "FileNewCardChild", "FileOther", "ViewDeleteExcessiveOpenChildWindows",
        "ViewTabbedMDI", "TemplateCardDefineForNew", "TemplateCardDefineForList", "TemplateIdeaDefineForNew",
        "TemplateIdeaDefineForList", "HelpAbout", "HelpAcknowledgements", "HelpFeedbackLink",
        "HelpDiscussionGroupLink", "HelpTutorial", "HelpFile", "HelpFlash", "EditAutoArrange",
        "EditCentreViewOnFirst", "EditUndo", "EditRedo", "EditCopy", "EditCut", "EditPaste", "EditZoom100",
        "ChildNewIdeaDown", "ChildNewIdeaTop", "ChildNewIdeaRight", "ChildNewIdeaLeft", "ChildNewIdeaMore",
        "ChildNewIdeaParent", "IdeaEnhancersImageImport", "IdeaEnhancersFinish", "IdeaEnhancersComplexSound",
        "IdeaEnhancersSound", "IdeaEnhancersHyperlink", "IdeaEnhancersPen", "IdeaEnhancersLine",
        "IdeaEnhancerLineArrow", "IdeaEnhancersPolyline", "IdeaEnhancerPolylineArrow", "IdeaEnhancersCurve",
        "IdeaEnhancersRectangleHollow", "IdeaEnhancersRectangleFilled", "IdeaEnhancersOvalHollow",
        "IdeaEnhancersOvalFilled", "IdeaEnhancersText", "IdeaEnhancersFill", "IdeaEditDefineThisAsTemplate",
        "TextEditSymbols", "TextEditSuperscript", "TextEditSubscript", "TextEditNormalise", "TextEditBold",
        "TextEditItalic", "TextEditUnderline", "TextEditLeft", "TextEditRight", "TextEditCenter", "TextEditList"};
    // The list is a minimum: further tools in the layout pass unnoticed, but a missing one stops
    // the test before its pointer is used. Button and Check both pass.
    for (const QString &name : commands) {
        const DockToolDef *t = layout->findTool(name);
        ASSERT_TRUE(t) << name.toStdString();
        EXPECT_TRUE(t->kind == DockToolKind::Button || t->kind == DockToolKind::Check) << name.toStdString();
    }
    for (const char *name : {"MRUFileList1"})
        EXPECT_EQ(layout->findTool(name)->kind, DockToolKind::List);
    for (const char *name : {"TextEditFontCombo", "TextEditSizeCombo", "IdeaEditShapeCombo", "IdeaEditFillStyleCombo"})
        EXPECT_EQ(layout->findTool(name)->kind, DockToolKind::Combo) << name;

    // Popup tools and the popups they open.
    const QList<std::pair<QString, QString>> popupTools = {
        {"IdeaEditWidth", "fPickerIdeaWidth"},
        {"EditRadarView", "fPickerRadarViewNavigate"},
        {"IdeaEnhancersLineWidthPopup", "fPickerLineWidth"},
        {"IdeaEnhancersLineColorPopup", "fPickerLineColor"},
        {"IdeaEnhancersFillColorPopup", "fPickerFillColor"},
        {"IdeaEditColorPopup", "fPickerIdeaColor"},
        {"TextEditColorPopup", "fPickerTextColor"},
        {"EditZoomPopup", "fPickerCardZoom"}};
    QStringList popups;
    for (const DockPopupDef &p : layout->popups)
        popups << p.name;
    // Two things have to agree: the tool must name the right popup, and a popup of that name must
    // be defined in the layout. The name in the tool alone does not show the second.
    for (const auto &[toolName, popupName] : popupTools) {
        const DockToolDef *t = layout->findTool(toolName);
        ASSERT_TRUE(t) << toolName.toStdString();
        EXPECT_EQ(t->kind, DockToolKind::Popup);
        EXPECT_EQ(t->popup, popupName);
        EXPECT_TRUE(popups.contains(popupName)) << popupName.toStdString();
    }

    // Combo items in the order the idea-data request selects them.
    const DockToolDef *shape = layout->findTool("IdeaEditShapeCombo");
    // Fatal, because the lines after it index the items directly. The same keys in another order
    // would fail too.
    ASSERT_EQ(shape->items.size(), 3);
    EXPECT_EQ(shape->items[0].key, "IdeaEditShapeRectangle");
    EXPECT_EQ(shape->items[1].key, "IdeaEditShapeRoundedRectangle");
    EXPECT_EQ(shape->items[2].key, "IdeaEditShapeEllipse");
    const DockToolDef *fill = layout->findTool("IdeaEditFillStyleCombo");
    ASSERT_EQ(fill->items.size(), 3);
    EXPECT_EQ(fill->items[0].key, "IdeaFillStyleSolid");
    EXPECT_EQ(fill->items[1].key, "IdeaFillStyleGradient");
    EXPECT_EQ(fill->items[2].key, "IdeaFillStyleTransparent");

    QStringList windows;
    for (const DockToolWindowDef &w : layout->toolWindows)
        windows << w.name;
    // Unlike the command names, this is the full list in its order, so adding or moving a tool
    // window fails here as well.
    EXPECT_EQ(windows, (QStringList{"KnowledgeTree", "Revision and Testing", "Template Cards", "Template Ideas"}));
    EXPECT_EQ(layout->toolWindows[0].caption, "Knowledge Tree");
    EXPECT_EQ(layout->documentMode, kDocumentsTabbed);
}

TEST(LayoutStream, WriteThenReadGivesTheSameLayoutAndBytes)
{
    DockLayoutReader reader;
    auto layout = reader.read(builtInLayout());
    ASSERT_TRUE(layout);
    // Texts that need escaping, documents, a floating window.
    layout->tools[0].caption = QStringLiteral("tab\there\\back\nline\r<&>");
    // The first caption holds a tab, which is also the field separator, and the second is empty,
    // so both escaping and empty fields have to survive.
    layout->documents = {{"1700000000123001", "Card\tOne"}, {"1700000001123002", ""}};
    layout->activeDocument = "1700000001123002";
    layout->toolWindows[1].area = DockArea::Floating;
    // The negative x is a place left of the primary screen's origin; the sign has to come back
    // too.
    layout->toolWindows[1].floating = QRect(-20, 30, 300, 400);
    layout->documentMode = kDocumentsWindowed;

    const QByteArray bytes = writeDockLayout(*layout);
    // The same reader is used a second time, so nothing of the first layout may linger in the
    // result.
    const auto back = reader.read(bytes);
    ASSERT_TRUE(back) << reader.errorString().toStdString();
    EXPECT_EQ(*back, *layout);
    // Writing the layout that was read must give the same bytes, which also catches a written
    // field that the comparison above might leave out.
    EXPECT_EQ(writeDockLayout(*back), bytes);
}

// One refused input and the whole message it must give; the message is compared exactly, so a
// change of wording in the reader has to be made here too.
struct Refusal
{
    // Becomes part of the test's name, where googletest allows only letters, digits and
    // underscores and wants each one to be unique.
    const char *label;
    QByteArray bytes;
    QString error;
};

class LayoutStreamRefuses : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(LayoutStreamRefuses, WithAClearReason)
{
    DockLayoutReader reader;
    EXPECT_FALSE(reader.read(GetParam().bytes));
    EXPECT_EQ(reader.errorString(), GetParam().error);
}

// Every arg() call returns a new text and leaves this one as it is. It has to stand above the
// table, because globals in one source file are set up from top to bottom and the table uses it.
const QString kDamaged = QStringLiteral("The docking layout is damaged (%1).");

const Refusal kRefusals[] = {
    {"empty", "", "This is not a docking layout."},
    {"foreign_bytes", QByteArray("\x00\x01\x02\xff", 4), "This is not a docking layout."},
    {"a_Windows_stream", "DSXP\x02\x00\x00\x00layout", "This is not a docking layout."},
    {"later_version", "QuillarborDockLayout\t2\n", "The docking layout has a version this program does not know."},
    {"bad_escape", kHead + "tool\tA\tbutton\tx\\q\t\t\t\n", kDamaged.arg("line 2: bad escape")},
    {"escape_ending_the_line", kHead + "tool\tA\tbutton\t\t\t\tx\\\n", kDamaged.arg("line 2: bad escape")},
    {"short_record", kHead + "tool\tA\tbutton\n", kDamaged.arg("line 2: wrong number of fields in a tool record")},
    {"unknown_tool_kind", kHead + "tool\tA\tslider\tx\t\t\t\n", kDamaged.arg("line 2: unknown tool kind \"slider\"")},
    {"repeated_tool", kHead + "tool\tA\tbutton\t\t\t\t\ntool\tA\tbutton\t\t\t\t\n",
     kDamaged.arg("line 3: empty or repeated tool name \"A\"")},
    {"popup_tool_without_popup", kHead + "tool\tA\tpopup\t\t\t\t\n",
     kDamaged.arg("line 2: a popup tool names its popup, and only a popup tool does")},
    {"entry_for_missing_tool", kHead + "band\tB\ttoolbar\t\ttop\t1\t0\nentry\tB\ttool\tNope\n",
     kDamaged.arg("line 3: no tool \"Nope\" above")},
    {"menu_entry_for_missing_menu", kHead + "band\tB\tmenubar\t\ttop\t1\t0\nentry\tB\tmenu\tM\n",
     kDamaged.arg("line 3: no menu \"M\"")},
    {"menu_contains_itself",
     kHead + "band\tA\tmenu\t\ttop\t1\t0\nband\tB\tmenu\t\ttop\t1\t0\nentry\tA\tmenu\tB\nentry\tB\tmenu\tA\n",
     kDamaged.arg("menu \"A\" contains itself")},
    {"second_menu_bar", kHead + "band\tA\tmenubar\t\ttop\t1\t0\nband\tB\tmenubar\t\ttop\t1\t0\n",
     kDamaged.arg("line 3: a second menu bar")},
    {"selection_out_of_range", kHead + "tool\tC\tcombo\t\t\t\t\nitem\tC\tk\tK\nselect\tC\t2\n",
     kDamaged.arg("line 4: selected item out of range")},
    {"item_for_a_button", kHead + "tool\tA\tbutton\t\t\t\t\nitem\tA\tk\tK\n",
     kDamaged.arg("line 3: no combo or list tool \"A\" above")},
    {"window_size_out_of_range", kHead + "window\tW\tW\tleft\t1\t999999\t\t0\t0\t10\t10\n",
     kDamaged.arg("line 2: bad tool window \"W\"")},
    {"tab_with_a_later_window", kHead + "window\tW\tW\tleft\t1\t0\tV\t0\t0\t10\t10\n",
     kDamaged.arg("line 2: no tool window \"V\" above to share a pane with")},
    {"bad_mode", kHead + "mode\t3\n", kDamaged.arg("line 2: bad document mode")},
    {"field_too_long", kHead + "document\tk\t" + QByteArray(5000, 'x') + "\n",
     kDamaged.arg("line 2: a field is longer than 4096 characters")},
};

// Names each case by its label, so a failure reads as "bad_escape" and not as a number in the
// table.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutStreamRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(LayoutStream, PassesOverCommentsBlankLinesAndUnknownRecords)
{
    DockLayoutReader reader;
    // Both line endings are mixed on purpose: the caption must come back as "Card" without a
    // carriage return, and a line holding only "\r" counts as blank. An unknown record is passed
    // over, whereas an unknown kind inside a known tool record is refused.
    const auto layout = reader.read(kHead + "# note\r\n\r\nfuture\tthing\ndocument\tk\tCard\r\n");
    ASSERT_TRUE(layout) << reader.errorString().toStdString();
    ASSERT_EQ(layout->documents.size(), 1);
    EXPECT_EQ(layout->documents[0].caption, "Card");
}

TEST(LayoutStream, CapsTotalsAndStaysLinearOnLargeInput)
{
    DockLayoutReader reader;
    // Just under the record cap: a long chain of menus, each inside the
    // previous, plus many items. Accepted quickly, without deep recursion.
    QByteArray big = kHead;
    // 40000 bands, 39999 entries, one tool and 20000 items make 100000 records, the most the
    // reader takes; raising either count means lowering the other.
    const int menus = 40000;
    for (int i = 0; i < menus; ++i)
        big += "band\tm" + QByteArray::number(i) + "\tmenu\t\ttop\t1\t0\n";
    // Puts each menu into the one before it, m1 into m0, m2 into m1 and so on, which gives a
    // single chain 40000 deep.
    for (int i = 1; i < menus; ++i)
        big += "entry\tm" + QByteArray::number(i - 1) + "\tmenu\tm" + QByteArray::number(i) + "\n";
    big += "tool\tL\tlist\t\t\t\t\n";
    // The same key is repeated 20000 times; unlike tool names, item keys may repeat.
    for (int i = 0; i < 20000; ++i)
        big += "item\tL\tk\tK\n";
    // Counts steps and not time, so a slow machine does not fail the test. It starts after the
    // input is built and covers the read. The limit works out at 8 times 100000, or 800000 steps.
    const platform::WorkCountScope work;
    const auto layout = reader.read(big);
    ASSERT_TRUE(layout) << reader.errorString().toStdString();
    EXPECT_EQ(layout->bands.size(), menus);
    // Each record read once, each menu and entry walked once in the search
    // for a menu inside itself; walking the chain again from every menu
    // would be 800 million steps.
    EXPECT_LE(work.steps(), 8u * std::uint64_t(2 * menus + 20000));

    QByteArray tooMany = kHead;
    // The "<=" adds one record more than the cap. Each record is sound by itself, so the number of
    // them is the only ground for refusal.
    for (int i = 0; i <= DockLayoutReader::kMaxRecords; ++i)
        tooMany += "mode\t1\n";
    EXPECT_FALSE(reader.read(tooMany));
    EXPECT_EQ(reader.errorString(), "The docking layout holds more than 100000 records.");

    // The filler alone is as long as the byte cap, so the header takes the input over it. It is
    // one long comment line, which would otherwise be passed over.
    EXPECT_FALSE(reader.read(kHead + QByteArray(DockLayoutReader::kMaxBytes, '#')));
    EXPECT_EQ(reader.errorString(), "The docking layout is larger than 4194304 bytes.");
}

// A folder and a missing file get different messages, each quoting the path as it was given. The
// read at the end shows that the same reader still works after two refusals.
TEST(LayoutStream, ReadFileRefusesWhatIsNotARegularFile)
{
    DockLayoutReader reader;
    const QString folder = testenv::freshFolder("dockstream");
    EXPECT_FALSE(reader.readFile(folder));
    EXPECT_EQ(reader.errorString(), QStringLiteral("The docking layout \"%1\" is not a file.").arg(folder));
    EXPECT_FALSE(reader.readFile(folder + "missing.dsl"));
    EXPECT_EQ(reader.errorString(),
              QStringLiteral("The docking layout \"%1\" does not exist.").arg(folder + "missing.dsl"));

    QFile file(folder + "DSLLatest.dsl");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kHead + "document\tk\tCard\n");
    // Closing writes out what QFile still holds in its buffer; without it the reader could find
    // the file empty or cut short.
    file.close();
    const auto layout = reader.readFile(folder + "DSLLatest.dsl");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->documents.size(), 1);
}

} // namespace
