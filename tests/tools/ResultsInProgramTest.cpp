// Results and Operations and the search box in the whole main window: the
// callers that list objects and the File > Search command reach them, and
// none of them says that it is not available.
#include "tests/tools/ProgramWindowFixture.h"

#include "model/CardObject.h"
#include "platform/canvas/CanvasObject.h"
#include "platform/docking/DockFrame.h"
#include "platform/treelist/CTList.h"
#include "tools/DlgResultsAndOperations.h"
#include "tools/DlgSearch.h"
#include "tools/ResultsAndSearch.h"

#include <QPlainTextEdit>

using programwindowtest::ProgramWindowFixture;

namespace {

// Drives the main window the way a user would and checks what appears. Commands go in as
// controller requests and the graph gets real mouse events, while a ResultsAndSearch built on the
// window tells which of its two windows were opened. The recorded notices and boxes are searched
// at the end.
class ResultsInProgram : public ProgramWindowFixture
{
protected:
    // Matches the phrase anywhere in a notice or box text, case-sensitively.
    static bool saysNotAvailable(const platform::RecordingUiServices &ui)
    {
        for (const QString &text : ui.noticeTexts() + ui.boxTexts())
            if (text.contains(QStringLiteral("not available")))
                return true;
        return false;
    }
    // The command name goes into the request unescaped, so it must hold no markup characters.
    void runCommand(const QString &command)
    {
        pc->SendRequest(QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>%1</Cmd>").arg(command));
        ticks();
    }
};

} // namespace

TEST_F(ResultsInProgram, FileSearchOpensTheBoxWithTheEditedTextAndAGraphBarFillsResults)
{
    ResultsAndSearch owner(*window);
    runCommand(QStringLiteral("FileSearch"));
    ASSERT_TRUE(owner.hasSearch());
    EXPECT_TRUE(owner.Search().isVisible());
    EXPECT_TRUE(owner.Search().TextBox().toPlainText().isEmpty());
    // Hidden here so that the later visibility check proves the second command showed the box
    // again.
    owner.Search().hide();

    // While an idea's text is edited, the box receives that text.
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    Idea *answer = nullptr;
    // The kind is tested before the cast; if several ideas match, the last one is kept.
    for (CardObject *o : child->GetCard()->Objects())
        if (o->Kind() == CardObject::KindIdea && static_cast<Idea *>(o)->GetText().contains(QStringLiteral("Paris")))
            answer = static_cast<Idea *>(o);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(child->StartEditIdeaText(answer, nullptr, false));
    ticks();
    ASSERT_EQ(pc->GetMode(), ProgramController::EditText);
    runCommand(QStringLiteral("FileSearch"));
    EXPECT_TRUE(owner.Search().isVisible());
    EXPECT_EQ(owner.Search().TextBox().toPlainText().trimmed(), QStringLiteral("Paris"));

    // A bar of the small graph lists its items.
    ASSERT_TRUE(revision);
    revision->RefreshAll();
    QApplication::processEvents();
    const platform::canvas::CanvasObject *tallest = nullptr;
    // Only rectangles carrying a tStart value count as bars. The strict comparison keeps the first
    // of equally tall ones.
    for (const platform::canvas::CanvasObject &o : revision->graphCanvas().drawing().objects())
        if (o.type == platform::canvas::kTypeRectangle && o.value(QStringLiteral("tStart")).isValid() &&
            (!tallest || o.bounds.height() > tallest->bounds.height()))
            tallest = &o;
    ASSERT_TRUE(tallest);
    // The middle of the bar, in drawing coordinates used unchanged as viewport coordinates: edges
    // 10 and 20 give 15.
    const QPoint at((tallest->bounds.left + tallest->bounds.right) / 2,
                    (tallest->bounds.top + tallest->bounds.bottom) / 2);
    QWidget *viewport = revision->graphView().viewport();
    QTest::mouseMove(viewport, at);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    ASSERT_TRUE(owner.hasResults());
    EXPECT_TRUE(owner.Results().isVisible());
    EXPECT_EQ(owner.Results().List().rowCount(), 1);
    // Comes last so that it covers both searches and the bar click.
    EXPECT_FALSE(saysNotAvailable(*ui)) << ui->noticeTexts().join(u'|').toStdString();
}
