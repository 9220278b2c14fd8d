/*
 * Builds and reads requests as a flat run of tagged elements. A Request starts with its type and
 * appends one element per call, so call order is field order. RequestReader walks the text once
 * into two parallel lists that its lookups search, while the free functions fetch a single field
 * straight from the text.
 */
#include "model/Request.h"

#include "model/TagText.h"
#include "platform/system/Numbers.h"

const QString Request::kTypeTag = QStringLiteral("RequestType");
// Must stay spelled as kTypeTag in angle brackets, since neither is derived from the other.
const QString Request::kOpening = QStringLiteral("<RequestType>");

Request::Request(QStringView type)
{
    XmlWriteText(kTypeTag, type, m_text);
}

// Adding a tag a second time appends another field and replaces nothing.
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

RequestReader::RequestReader(QStringView request)
{
    QString tag, value;
    qsizetype next = 0;
    if (!XmlNextElement(request, 0, tag, value, next, true))
        return;
    m_type = value;
    // Each pass resumes where the last element ended; the first failure stops the walk and keeps
    // the fields read so far.
    for (qsizetype pos = next; XmlNextElement(request, pos, tag, value, next, true); pos = next) {
        m_tags << tag;
        m_values << value;
    }
}

// Passing the previous result plus 1 as `from` steps through repeated fields; a negative `from`
// counts as 0.
qsizetype RequestReader::IndexOf(QStringView tag, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < m_tags.size(); ++i)
        if (m_tags[i] == tag)
            return i;
    return -1;
}

qsizetype RequestReader::LastIndexOf(QStringView tag, qsizetype from) const
{
    for (qsizetype i = m_tags.size() - 1; i >= std::max<qsizetype>(from, 0); --i)
        if (m_tags[i] == tag)
            return i;
    return -1;
}

// A missing tag gives -1, for which the list's value() returns an empty string.
QString RequestReader::Text(QStringView tag) const { return ValueAt(IndexOf(tag)); }

std::int32_t RequestReader::Int(QStringView tag) const { return platform::num::parseInt(Text(tag)); }

double RequestReader::Real(QStringView tag) const { return platform::num::parseDouble(Text(tag)); }

QString requestTypeOf(QStringView request) { return requestField(request, Request::kTypeTag); }

QString requestField(QStringView request, const QString &tag) { return XmlGetElement(request, tag, 0, true); }

std::int32_t requestInt(QStringView request, const QString &tag)
{
    return platform::num::parseInt(requestField(request, tag));
}

double requestReal(QStringView request, const QString &tag)
{
    return platform::num::parseDouble(requestField(request, tag));
}
