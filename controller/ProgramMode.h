#pragma once
// The program-wide mode, for a class that reads or changes it and needs
// nothing else of the controller (the program controller implements it).
class ProgramMode
{
public:
    // Modes of the program; the card window also knows 5 (wormhole view).
    enum Mode { Navigation = 1, Testing = 2, EditText = 3, IdeaEnhancement = 4, DefineHyperlink = 6 };

    virtual int GetMode(int *submode = nullptr) const = 0;
    // Always queues one "UpdateKnowledgeTreePerMode" request.
    virtual bool SetMode(int mode, int submode) = 0;

protected:
    ~ProgramMode() = default;
};
