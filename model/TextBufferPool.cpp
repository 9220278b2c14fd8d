#include "model/TextBufferPool.h"

#include "platform/system/LargePages.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>
#include <new>

namespace {

QMutex g_lock;

std::deque<QString> &slots()
{
    static std::deque<QString> kept;
    return kept;
}

} // namespace

QString TextBufferPool::Take(qsizetype units)
{
    if (units < 0)
        return QString();
    {
        QMutexLocker locker(&g_lock);
        std::deque<QString> &kept = slots();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            // Only the pool holds it, so nobody reads what is written next.
            // Nor far too large: a small chapter must not hold on to the
            // buffer of a large one for as long as it is open.
            const qsizetype room = it->capacity();
            if (it->isDetached() && room >= units && room - units <= std::max(units, kSmallUnits)) {
                QString text = std::move(*it);
                kept.erase(it);
                text.resize(units); // within the capacity: no new memory
                return text;
            }
        }
    }
    try {
        QString text(units, Qt::Uninitialized);
        // Written whole at every load or save it serves: in large pages its
        // copy and its reading miss the translation cache 512 times less,
        // and take fewer, cheaper page faults when first filled.
        platform::adviseLargePages(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
        return text;
    } catch (const std::bad_alloc &) {
        return QString();
    }
}

void TextBufferPool::Give(QString text)
{
    if (text.capacity() == 0)
        return;
    QString dropped;
    {
        QMutexLocker locker(&g_lock);
        std::deque<QString> &kept = slots();
        if (int(kept.size()) >= kSlots) {
            dropped = std::move(kept.front()); // freed outside the lock
            kept.pop_front();
        }
        kept.push_back(std::move(text));
    }
}

void TextBufferPool::Clear()
{
    std::deque<QString> dropped;
    QMutexLocker locker(&g_lock);
    dropped.swap(slots());
}

qsizetype TextBufferPool::spareUnits()
{
    QMutexLocker locker(&g_lock);
    qsizetype most = 0;
    for (const QString &text : slots()) {
        if (text.isDetached())
            most = std::max(most, text.capacity());
    }
    return most;
}
