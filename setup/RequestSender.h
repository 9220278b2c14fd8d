#pragma once
// How a help window hands a request to the main window: a tag-text request
// (built from its declaration in model/Requests.h) given to
// the program controller's queue, taken off on a later main-timer tick.
#include <QString>
#include <functional>

using RequestSender = std::function<void(const QString &request)>;
