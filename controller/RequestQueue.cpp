#include "controller/RequestQueue.h"

namespace {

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
    const qsizetype p = rest.indexOf(Request::kOpening, 1);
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
