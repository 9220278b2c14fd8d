#pragma once
// The help and information windows the main window's commands open: About,
// the editor options, the Memory Toolbox and the Tip of the Day on request.
// Each runs modally and returns when it has closed. They live above this
// floor; the program implements this and installs it in the main window.
class HelpWindows
{
public:
    virtual ~HelpWindows() = default;

    virtual void ShowAbout() = 0;
    virtual void ShowEditorOptions() = 0;
    virtual void ShowMemoryToolbox() = 0;
    // The tips, whatever the learner's setting for start-up says.
    virtual void ShowStudyTips() = 0;
};
