#pragma once
// How a help window hands a request to the main window: a tag-text request
// (built with Request, e.g. Request::Command(u"FileStudyTips")) given to
// the program controller's queue, taken off on a later main-timer tick.
#include <QString>
#include <functional>

using RequestSender = std::function<void(const QString &request)>;
