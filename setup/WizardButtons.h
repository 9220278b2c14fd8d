#pragma once
// The button row both installer pages share: "<<< BACK" (1017) on the left,
// the page's forward button (1, the default) and Cancel (2) on the right.
// Cancel rejects the page; the other two run the page's handlers guarded.
#include <QBoxLayout>
#include <QDialog>

#include <functional>

namespace installpages {

constexpr int kBackId = 1017;

QHBoxLayout *wizardButtons(QDialog &page, const QString &forwardText, std::function<void()> onForward,
                           std::function<void()> onBack);

} // namespace installpages
