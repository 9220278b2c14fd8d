#pragma once
// The program's list of untyped pointers, growing by a step fixed at
// construction. It never owns its items: removing an item or destroying the
// list leaves what it points to alone. Only DeleteAll releases items, and only
// for lists of plain records.
#include <cstdint>
#include <vector>

// The plain record that SortByKey orders: its key is the third field (top).
struct PtrRect
{
    std::int32_t handle = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class PtrList
{
public:
    explicit PtrList(int step);
    PtrList() : PtrList(50) {}
    ~PtrList();
    PtrList(const PtrList &) = delete;
    PtrList &operator=(const PtrList &) = delete;

    int GetCount() const { return m_count; }
    // Null when the index is out of range.
    void *GetAt(int index) const;
    template <typename T>
    T *At(int index) const { return static_cast<T *>(GetAt(index)); }

    // False (and nothing changes) when the list cannot grow.
    bool Add(void *item);
    // Index equal to count appends; above count or negative gives false.
    bool InsertAt(int index, void *item);
    // False for an index out of range; the capacity never shrinks.
    bool RemoveAt(int index);
    // Cuts the list short; a larger n is clamped to the count.
    void SetCount(int n);
    // Ascending by PtrRect::top, by exchange; null items never move.
    void SortByKey();
    // Deletes every item as a T (a plain record) and empties the list.
    template <typename T = PtrRect>
    void DeleteAll()
    {
        for (int i = 0; i < m_count; ++i)
            delete static_cast<T *>(m_items[std::size_t(i)]);
        m_count = 0;
    }

    int Step() const { return m_step; }
    // The array's size in items.
    int capacityItems() const { return int(m_items.size()); }
    int IndexOf(const void *item) const;

private:
    bool growForCount();

    int m_step;
    int m_count = 0;
    std::vector<void *> m_items;
};
