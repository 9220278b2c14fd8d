#pragma once
// A docking-frame host whose window a test sets directly.
#include "platform/docking/DockHost.h"

class TestDockHost : public platform::DockHost
{
public:
    explicit TestDockHost(QWidget *window = nullptr) { setHostedWindow(window); }
    void setWindow(QWidget *window) { setHostedWindow(window); }
};
