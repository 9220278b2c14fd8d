#pragma once
// What both installer pages share: their window set-up, and the button row:
// "<<< BACK" (1017) on the left, the page's forward button (1, the default)
// and Cancel (2) on the right. Cancel rejects the page; the other two run
// the page's handlers guarded.
#include <QBoxLayout>
#include <QDialog>

#include <functional>

namespace installpages {

constexpr int kBackId = 1017;

// The page's dialog id, its caption "Quillarbor Setup - " + `step`, no
// context help button, and its first size.
void setUpPage(QDialog &page, int dialogId, const QString &step, QSize size);

QHBoxLayout *wizardButtons(QDialog &page, const QString &forwardText, std::function<void()> onForward,
                           std::function<void()> onBack);

} // namespace installpages
