#pragma once
// The tutorial player program: reads its switches and runs its one window
// until it closes.
#include <QStringList>

class CFlickviewApp
{
public:
    explicit CFlickviewApp(const QStringList &arguments);

    // Runs the window on the page the switches name (the tutorial's start
    // page when they name none) and gives 0 when it closes.
    int InitInstance();

private:
    QStringList m_arguments;
};
