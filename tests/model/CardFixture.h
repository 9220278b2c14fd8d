#pragma once
// A card on a headless canvas with every service the card's rules need (the
// support folder's CardWorld), and the picture a new idea without text shows.
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/model/CardObjectTestSupport.h"
#include "tests/support/CardWorld.h"
#include "tests/support/ManualClock.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cardtest {

class CardFixture : public ::testing::Test, protected testenv::CardWorld
{
protected:
    void SetUp() override { writePicture(promptPath, 40, 10); }
    void TearDown() override { QFile::remove(promptPath); }

    Idea *idea(int x, int y, const QString &text = QStringLiteral("an idea"))
    {
        Idea *made = card.AddIdea(canvas, QPoint(x, y), &text, false);
        EXPECT_NE(made, nullptr);
        return made;
    }
    Assoc *link(CardObject *from, CardObject *to)
    {
        Assoc *made = card.AddAssociation(canvas, from, to);
        EXPECT_NE(made, nullptr);
        return made;
    }
    std::uint32_t interval(int index) { return std::uint32_t(model->intervalMinutes(index)) * 60u; }
    // The card written and read back into a fresh card.
    std::unique_ptr<Card> reloaded()
    {
        QString out;
        card.WriteXml(out);
        const qsizetype from = out.indexOf(QStringLiteral("<Card>")) + 6;
        const qsizetype to = out.lastIndexOf(QStringLiteral("</Card>"));
        auto copy = std::make_unique<Card>();
        copy->ReadXml(QStringView(out).mid(from, to - from));
        return copy;
    }
    Assoc *assocIn(Card &c, const CompUID &uid) { return static_cast<Assoc *>(c.FindObjectByUID(uid, false)); }

    const QString promptPath = platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp");
};

// The smallest card with something to test: a prompt, the card's first
// idea, linked to an answer beside it.
class PromptAnswerFixture : public CardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        prompt = idea(0, 0, QStringLiteral("prompt"));
        card.SetFirstObject(prompt);
        answer = idea(400, 0, QStringLiteral("answer"));
        toAnswer = link(prompt, answer);
    }

    Idea *prompt = nullptr;
    Idea *answer = nullptr;
    Assoc *toAnswer = nullptr;
};

} // namespace cardtest
