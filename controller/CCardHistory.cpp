/*
 * Keeps the visited cards in a vector with an index to the current one. Back and Forward only move
 * the index, while Push first cuts off what lies after it. The index is -1 when the list is empty.
 */
#include "controller/CCardHistory.h"

#include "platform/system/Guard.h"

namespace {
// Exception log numbers of the history's places.
constexpr int kPlaceDestroy = 134;
constexpr int kPlacePush = 135;
constexpr int kPlaceStep = 136;
} // namespace

CCardHistory::CCardHistory() = default;
CCardHistory::~CCardHistory() = default;

void CCardHistory::Init()
{
    Destroy();
}

const CardHistoryEntry *CCardHistory::Back()
{
    const CardHistoryEntry *entry = nullptr;
    platform::guarded(kPlaceStep, [&] {
        if (m_current <= 0)
            return;
        --m_current;
        entry = m_entries[std::size_t(m_current)].get();
    });
    return entry;
}

const CardHistoryEntry *CCardHistory::Forward()
{
    const CardHistoryEntry *entry = nullptr;
    platform::guarded(kPlaceStep, [&] {
        // Covers the empty list too: -1 + 1 >= 0 holds, so the index stays put.
        if (m_current + 1 >= Count())
            return;
        ++m_current;
        entry = m_entries[std::size_t(m_current)].get();
    });
    return entry;
}

void CCardHistory::Push(std::unique_ptr<CardHistoryEntry> entry)
{
    if (!entry)
        return;
    platform::guarded(kPlacePush, [&] {
        // With entries A, B, C and the index at 0, the resize to 1 frees B and C; pushing D then
        // leaves A, D with index 1.
        m_entries.resize(std::size_t(m_current + 1));
        m_entries.push_back(std::move(entry));
        m_current = Count() - 1;
    });
}

void CCardHistory::Destroy()
{
    platform::guarded(kPlaceDestroy, [&] {
        m_entries.clear();
        m_current = -1;
    });
}

const CardHistoryEntry *CCardHistory::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_entries[std::size_t(index)].get();
}
