#pragma once
// The options sheet: the learner's settings and the interval table, run
// modally. The window (tools/) and its owner implement it; the program
// installs it in the controller, which every window reaches.
class OptionsSheet
{
public:
    virtual ~OptionsSheet() = default;

    // Runs the sheet modally on its General page, or on its Testing Options
    // page when `startOnGeneral` is false; returns when it has closed. OK
    // stores every page and writes the settings file; Cancel stores nothing
    // but the interval edits made meanwhile.
    virtual void ShowOptionsSheet(bool startOnGeneral) = 0;
};
