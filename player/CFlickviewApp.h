#pragma once
// The tutorial player program: reads its switches and runs its one window
// until it closes.
#include <QStringList>

class CFlickviewApp
{
public:
    // The status of a start without a page: -1 as the process's exit code.
    static constexpr int kMissingUrlStatus = 255;

    explicit CFlickviewApp(const QStringList &arguments);

    // Shows the usage box and gives kMissingUrlStatus without "URL";
    // otherwise runs the window and gives 0 when it closes.
    int InitInstance();

private:
    QStringList m_arguments;
};
