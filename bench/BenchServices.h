#pragma once
// The model's and the card program's services of the tests, installed for a
// benchmark's run in the order the program installs them, with the new-idea
// font the idea text capture measures in. What was installed before comes
// back when it goes.
#include "tests/support/TestCardServices.h"
#include "tests/support/TestModelServices.h"

namespace bench {

class ScopedCardModel
{
public:
    ScopedCardModel()
    {
        m_model->settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
        m_model->settings.TextNewIdeaTextSize = 12;
    }
    TestModelServices &model() { return *m_model; }
    TestCardServices &program() { return *m_program; }

private:
    ScopedModelServices m_model;
    ScopedCardServices m_program;
};

} // namespace bench
