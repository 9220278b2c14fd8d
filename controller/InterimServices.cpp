/*
 * Keeps the mode and a first-in, first-out request queue in memory, and passes notices and boxes
 * on to the UI services. A mode change announces itself through that same queue.
 */
#include "controller/InterimServices.h"

#include "model/TagText.h"
#include "platform/system/UiServices.h"

InterimServices::InterimServices(const QString &programFolder) : m_folder(programFolder) {}

InterimServices::~InterimServices() = default;

void InterimServices::SetMode(int mode)
{
    m_mode = mode;
    QString request;
    XmlWriteText(QStringLiteral("RequestType"), u"UpdateKnowledgeTreePerMode", request);
    SendRequest(request);
}

void InterimServices::SendRequest(const QString &request)
{
    // Empty requests are dropped, so an empty result from PopRequest means that the queue has run
    // out.
    if (!request.isEmpty())
        m_requests.push_back(request);
}

QString InterimServices::PopRequest()
{
    if (m_requests.empty())
        return QString();
    // Moved out first, because pop_front destroys the element.
    QString request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

void InterimServices::ShowMessage(const QString &text, int ms) { platform::ui().notice(text, ms); }

void InterimServices::ShowMessageBoxes(const QString &text, const QString &detail)
{
    platform::ui().message(text);
    if (!detail.isEmpty())
        platform::ui().message(detail);
}
