#include "controller/RequestQueue.h"

#include "model/TagText.h"
#include "platform/system/Numbers.h"

namespace {

const QString kRequestType = QStringLiteral("RequestType");
constexpr QStringView kRequestOpen = u"<RequestType>";
// Below this the taken part of the text is not worth moving.
constexpr qsizetype kCompactAt = 4096;

} // namespace

void RequestQueue::Send(QStringView request)
{
    m_text += request;
}

QString RequestQueue::Pop()
{
    if (IsEmpty())
        return QString();
    const QStringView rest = QStringView(m_text).mid(m_head);
    const qsizetype p = rest.indexOf(kRequestOpen, 1);
    QString out;
    if (p < 0) {
        out = rest.toString();
        Clear();
        return out;
    }
    out = rest.left(p).toString();
    m_head += p;
    // Keep the queue linear: drop the taken front once it is the larger half.
    if (m_head >= kCompactAt && m_head * 2 >= m_text.size()) {
        m_text.remove(0, m_head);
        m_head = 0;
    }
    return out;
}

void RequestQueue::Clear()
{
    m_text.clear();
    m_head = 0;
}

Request::Request(QStringView type)
{
    XmlWriteText(kRequestType, type, m_text);
}

Request &Request::Text(const QString &tag, QStringView value)
{
    XmlWriteText(tag, value, m_text);
    return *this;
}

Request &Request::Int(const QString &tag, std::int32_t value)
{
    XmlWriteInt(tag, value, m_text);
    return *this;
}

Request &Request::UInt(const QString &tag, std::uint32_t value)
{
    XmlWriteUInt(tag, value, m_text);
    return *this;
}

Request &Request::Real(const QString &tag, double value)
{
    XmlWriteElement(tag, platform::num::fromFloat(value), m_text);
    return *this;
}

QString RequestTypeOf(QStringView request)
{
    return RequestField(request, kRequestType);
}

QString RequestField(QStringView request, const QString &tag)
{
    return XmlGetElement(request, tag, 0, true);
}

std::int32_t RequestInt(QStringView request, const QString &tag)
{
    return platform::num::parseInt(RequestField(request, tag));
}

double RequestReal(QStringView request, const QString &tag)
{
    return platform::num::parseDouble(RequestField(request, tag));
}
