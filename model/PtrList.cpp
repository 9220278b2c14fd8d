/*
 * Keeps untyped pointers in a vector whose size is the capacity, with m_count telling how many
 * slots are in use. Add goes through InsertAt, which makes room before it moves anything, so a
 * failed allocation leaves the list as it was. Removing and cutting only clear slots and never
 * delete what they point to.
 */
#include "model/PtrList.h"

#include <QtGlobal>
#include <new>

// The step must be at least 1 because growForCount divides by it.
PtrList::PtrList(int step) : m_step(step > 0 ? step : 1) { m_items.assign(std::size_t(m_step), nullptr); }

PtrList::~PtrList() = default;

void *PtrList::GetAt(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_items[std::size_t(index)];
}

bool PtrList::growForCount()
{
    // The array grows by one step when the count reaches a multiple of the
    // step with less than a step of room left, so there is always room for
    // one more item.
    const int count = m_count + 1;
    // With step 50, the 50th item finds 50 - 50 = 0 spare slots and grows the array to 100. If
    // items are removed and the count reaches 50 again, 100 - 50 is not below 50, so nothing
    // grows.
    if (count % m_step == 0 && int(m_items.size()) - count < m_step) {
        try {
            m_items.resize(m_items.size() + std::size_t(m_step), nullptr);
        } catch (const std::bad_alloc &) {
            return false;
        } catch (const std::length_error &) {
            return false;
        }
    }
    return true;
}

bool PtrList::Add(void *item) { return InsertAt(m_count, item); }

bool PtrList::InsertAt(int index, void *item)
{
    if (index < 0 || index > m_count)
        return false;
    if (!growForCount())
        return false;
    // Moves from the end downward so that no pointer is overwritten before it is copied.
    for (int i = m_count; i > index; --i)
        m_items[std::size_t(i)] = m_items[std::size_t(i - 1)];
    m_items[std::size_t(index)] = item;
    ++m_count;
    return true;
}

bool PtrList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    for (int i = index; i < m_count - 1; ++i)
        m_items[std::size_t(i)] = m_items[std::size_t(i + 1)];
    --m_count;
    m_items[std::size_t(m_count)] = nullptr;
    return true;
}

void PtrList::SetCount(int n)
{
    if (n > m_count) {
        qWarning("PtrList::SetCount(%d) beyond the count %d", n, m_count);
        n = m_count;
    }
    if (n < 0)
        n = 0;
    for (int i = n; i < m_count; ++i)
        m_items[std::size_t(i)] = nullptr;
    m_count = n;
}

// Every non-null item must point to a PtrRect, as the cast is unchecked. Equal keys may change
// order: 5a, 5b, 3 becomes 3, 5b, 5a.
void PtrList::SortByKey()
{
    auto key = [](void *p) { return static_cast<const PtrRect *>(p)->top; };
    for (int i = 0; i < m_count; ++i) {
        if (!m_items[std::size_t(i)])
            continue;
        for (int j = i + 1; j < m_count; ++j) {
            void *&a = m_items[std::size_t(i)];
            void *&b = m_items[std::size_t(j)];
            if (b && key(b) < key(a))
                std::swap(a, b);
        }
    }
}

int PtrList::IndexOf(const void *item) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[std::size_t(i)] == item)
            return i;
    return -1;
}
