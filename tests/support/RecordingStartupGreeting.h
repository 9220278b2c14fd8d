#pragma once
// A start-up greeting for the main window that opens no window: it records
// which greeting ran, in order, and runs `during` (if set) at that moment so a
// test can look at the start-up's state then.
#include "controller/DlgMain.h"

#include <QStringList>
#include <functional>

struct RecordingStartupGreeting
{
    QStringList calls; // "tipOfTheDay", "askIfStartTutorial"
    std::function<void()> during;

    DlgMain::StartupGreeting Greeting()
    {
        const auto record = [this](const QString &name) {
            return [this, name] {
                calls << name;
                if (during)
                    during();
            };
        };
        return {record(QStringLiteral("tipOfTheDay")), record(QStringLiteral("askIfStartTutorial"))};
    }
};
