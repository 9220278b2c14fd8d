#pragma once
// An open card window on a small card, for the card window's tests: a fixed
// clock, recorded boxes and notices, the program controller with its model
// services, the real idea text renderer, and a chapter holding one card with
// three ideas (the first is the question), two associations from it and an
// enhancer on the second idea. The card is built on a scratch canvas and
// stored as bytes, so the window opens it from its bytes as the program does;
// the window is shown offscreen at 800 x 600 and is the current card window.
//
// Use: derive a test fixture from CardWindowFixture (it is a ::testing::Test)
// or make one as a member; window() is the DlgChild, state() its pointer,
// selection and timing state, card() its card, and
// prompt / answer / detail / toAnswer / toDetail / enhancer the objects as
// they are bound after the window opened.
#include "controller/CChildWnd.h"
#include "controller/ProgramController.h"
#include "controller/WindowSlots.h"
#include "editor/DlgChild.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/DlgChildTestAccess.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace cardwindowtest {

class CardWindowFixture : public ::testing::Test
{
protected:
    static constexpr std::int64_t kNow = 1700000000; // seconds, 2023-11-14 22:13:20 UTC

    CardWindowFixture()
    {
        pc.installModelServices();
        pc.setWindowSlots(&windows);
        // Ideas made without a text show the prompt picture.
        QImage prompt(40, 10, QImage::Format_RGB32);
        prompt.fill(Qt::white);
        prompt.save(platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp"), "BMP");
        DlgChild::installCardWindowFactory();
        buildCard();
        openWindow();
    }
    ~CardWindowFixture() override
    {
        closeWindow();
        pc.setWindowSlots(nullptr);
        CChildWnd::setCardWindowFactory({});
        pc.chapters().CloseAllChapters();
    }

    DlgChild &window() { return *m_window; }
    // The window's pointer, selection and timing state.
    DlgChildTestAccess state() { return DlgChildTestAccess(*m_window); }
    platform::CMetaDraw &canvas() { return m_window->GetCanvas(); }
    Card &card() { return *m_card; }
    Chapter &chapter() { return *m_chapter; }

    // Closes the card window (the card stays in its chapter).
    void closeWindow()
    {
        if (windows.CurrentCardWindow() == m_window.get())
            setCurrentCardWindow(nullptr);
        m_window.reset();
    }
    // Opens a fresh card window on the card, from its stored bytes, and binds
    // the object pointers again.
    void openWindow()
    {
        closeWindow();
        m_window = DlgChild::openForCard(*m_card);
        m_window->resize(800, 600);
        m_window->show();
        QApplication::processEvents();
        setCurrentCardWindow(m_window.get());
    }
    // The window the program takes for the current card window (null: none).
    void setCurrentCardWindow(DlgChild *window) { windows.SetCurrentCardWindow(window, window); }
    // The canvas handle of an object's first or second canvas object.
    static int handleOf(const CardObject *object, int which = 1) { return object ? object->canvasHandle(which) : 0; }
    // The object's canvas objects alone selected and moved by (dx, dy), as
    // a drag of the selection moves them; the selection stays.
    void moveObject(const CardObject *object, int dx, int dy)
    {
        canvas().drawing().selectAll(false);
        canvas().drawing().setSelected(handleOf(object, 1), true);
        canvas().drawing().setSelected(handleOf(object, 2), true);
        canvas().SetCurrentHandle(platform::canvas::kSelection);
        canvas().MoveSelection(dx, dy, platform::canvas::kMoveFlags);
    }

    platform::ManualClock clock{kNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    ProgramController pc{platform::AppPaths::programFolder()};
    WindowSlots windows; // what a main window would keep
    ScopedIdeaTextCapture renderer;

    Idea *prompt = nullptr;
    Idea *answer = nullptr;
    Idea *detail = nullptr;
    Assoc *toAnswer = nullptr;
    Assoc *toDetail = nullptr;
    CardObject *enhancer = nullptr;

private:
    void buildCard()
    {
        auto chapter = std::make_unique<Chapter>();
        auto card = std::make_unique<Card>();
        Card *raw = card.get();
        platform::CMetaDraw scratch;
        const QString texts[] = {QStringLiteral("What is a mind map?"), QStringLiteral("A drawing of ideas"),
                                 QStringLiteral("joined by arrows")};
        prompt = raw->AddIdea(scratch, QPoint(100, 100), &texts[0], false);
        answer = raw->AddIdea(scratch, QPoint(420, 60), &texts[1], false);
        detail = raw->AddIdea(scratch, QPoint(420, 260), &texts[2], false);
        raw->SetFirstObject(prompt);
        toAnswer = raw->AddAssociation(scratch, prompt, answer);
        toDetail = raw->AddAssociation(scratch, prompt, detail);
        scratch.AddObject(platform::canvas::kTypeEllipse, 600, 40, 640, 80);
        scratch.SetFillColor(0x40C0FF);
        enhancer = raw->AddEnhancer(scratch, scratch.GetCurrentHandle(), *answer);
        raw->SetView(0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(testchapters::keepDrawing(*raw, scratch));
        EXPECT_TRUE(chapter->InsertCard(card, nullptr, 2));
        m_chapter = pc.chapters().AddChapter(std::move(chapter));
        m_card = raw;
        EXPECT_TRUE(prompt && answer && detail && toAnswer && toDetail && enhancer);
    }

    Chapter *m_chapter = nullptr;
    Card *m_card = nullptr;
    std::unique_ptr<DlgChild> m_window;
};

} // namespace cardwindowtest
