#pragma once
// The main window's card windows and panes as the chapter commands and the
// layouts see them, recorded: each call is kept as one line ("OpenCard
// <uid>", "ResetDocks"), the open card windows are a list of card UIDs, and
// the Knowledge Tree is a real one made on demand.
#include "controller/CardWindows.h"
#include "controller/ProgramController.h"
#include "platform/docking/DockDocument.h"
#include "tools/DlgKnowledgeTree.h"

#include <QStringList>
#include <memory>

struct RecordingCardWindows final : CardWindows
{
    explicit RecordingCardWindows(ProgramController &controller) : controller(controller) {}

    ProgramController &controller;
    QStringList open;   // card UIDs of the open windows, in list order
    QString active;     // the active window's card
    bool opens = true;  // whether OpenCard can make a window
    startup::WinRect rect{10, 20, 810, 620};
    startup::WinRect fittedTo;
    std::unique_ptr<DlgKnowledgeTree> tree;
    QStringList calls;

    void log(const QString &line) { calls << line; }

    void LeaveMode() override { log(QStringLiteral("LeaveMode")); }
    bool commits = true; // whether CommitAll stores every card's drawing
    bool CommitAll() override
    {
        log(QStringLiteral("CommitAll"));
        return commits;
    }
    QString activeCardUid() const override { return active; }
    QStringList openCardUids() const override { return open; }
    bool OpenCard(const QString &uid) override
    {
        log(QStringLiteral("OpenCard ") + uid);
        if (!opens)
            return false;
        if (!open.contains(uid))
            open << uid;
        active = uid;
        return true;
    }
    bool StartWithDefaultContent(const QString &uid) override
    {
        log(QStringLiteral("StartWithDefaultContent ") + uid);
        return uid == active;
    }
    bool RestoreCardWindow(platform::DockDocument &document, const QString &uid) override
    {
        log(QStringLiteral("RestoreCardWindow %1 %2").arg(document.key(), document.caption()));
        open.append(uid);
        return true;
    }
    void CloseCardWindow(const QString &uid) override
    {
        log(QStringLiteral("CloseCardWindow ") + uid);
        open.removeAll(uid);
        if (active == uid)
            active.clear();
    }
    void CloseAllCardWindows() override
    {
        log(QStringLiteral("CloseAllCardWindows"));
        open.clear();
        active.clear();
    }
    DlgKnowledgeTree *KnowledgeTree(bool create) override
    {
        if (!tree && create)
            tree = std::make_unique<DlgKnowledgeTree>(controller.jobs(), controller, controller, controller);
        return tree.get();
    }
    void ResetDocks() override { log(QStringLiteral("ResetDocks")); }
    void RefreshRevisionAndTesting() override { log(QStringLiteral("RefreshRevisionAndTesting")); }
    startup::WinRect mainWindowRect() const override { return rect; }
    void fitToDesktop(const startup::WinRect &r) override { fittedTo = r; }
};
