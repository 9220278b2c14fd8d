#pragma once
// A card on a headless canvas (the model's card fixture) with a program
// controller beside it, for the card editor's operations that go through the
// controller: its own clipboard, the visible area, the open chapters.
#include "controller/ProgramController.h"
#include "tests/model/CardFixture.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/TestEnv.h"

namespace editortest {

class EditorCardFixture : public cardtest::CardFixture
{
protected:
    testenv::MemoryClipboard clipboard;
    ProgramController pc{testenv::freshFolder(QStringLiteral("editor"))};
};

} // namespace editortest
