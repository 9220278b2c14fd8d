#pragma once
// The Knowledge Tree pane as the main window asks it, recorded: each call is
// kept as one line ("MarkCurrentRow <uid> <how>", "DeleteCardRow <uid>"),
// row n stands for rows[n], and whether a row can go is set by the test.
// InstallIn registers it in a main window's pane registry and makes it.
#include "controller/KnowledgeTreePane.h"
#include "controller/PaneRegistry.h"
#include "platform/treelist/CTList.h"

#include <QStringList>
#include <QWidget>

#include <memory>

struct RecordingTreePane final : QWidget, KnowledgeTreePane
{
    QStringList rows; // the card UID of each row
    bool rowsDeletable = true;
    QStringList calls;
    platform::CTList *list = new platform::CTList(this);

    // The pane, owned by the registry; null when it could not be made.
    static RecordingTreePane *InstallIn(PaneRegistry &panes)
    {
        panes.Register({kPaneKey, QStringLiteral("Knowledge Tree"), [](const PaneRegistry::Context &) {
                            return std::unique_ptr<QWidget>(std::make_unique<RecordingTreePane>());
                        }});
        return dynamic_cast<RecordingTreePane *>(panes.Host(kPaneKey));
    }

    void log(const QString &line) { calls << line; }
    QString uid(int row) const { return row >= 0 && row < rows.size() ? rows[row] : QStringLiteral("-"); }

    platform::CTList &List() const override { return *list; }
    void Fill() override { log(QStringLiteral("Fill")); }
    void SetRowPicture(int row, int kind) override { log(QStringLiteral("SetRowPicture %1 %2").arg(uid(row)).arg(kind)); }
    void ExpandRow(int row) override { log(QStringLiteral("ExpandRow ") + uid(row)); }
    void MarkCurrentRow(int row, int how) override { log(QStringLiteral("MarkCurrentRow %1 %2").arg(uid(row)).arg(how)); }
    void ForgetCurrentRow() override { log(QStringLiteral("ForgetCurrentRow")); }
    int rowOfUid(const QString &uid) const override { return int(rows.indexOf(uid)); }
    bool AddChapterRow(const Chapter &) override { return true; }
    bool InsertCardRow(const Card &, const Card *, int) override { return true; }
    bool DeleteCardRow(int row, const QString &cardUid) override
    {
        log(QStringLiteral("DeleteCardRow %1 %2").arg(uid(row), cardUid));
        return rowsDeletable;
    }
    bool SetRowText(int row, const QString &text) override
    {
        log(QStringLiteral("SetRowText %1 %2").arg(uid(row), text));
        return row >= 0;
    }
    void ApplyModeBackground() override { log(QStringLiteral("ApplyModeBackground")); }
    void SetReviewButtonColour(std::uint32_t colour) override
    {
        log(QStringLiteral("SetReviewButtonColour %1").arg(colour));
    }
};
