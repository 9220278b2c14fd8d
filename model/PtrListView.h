#pragma once
// A read-only typed view of a PtrList: callers walk and index the items but
// cannot add, remove or reorder them, which only the owner's operations do.
// The view is valid while its owner lives; an item pointer stays valid until
// the owner destroys or hands out (Take...) that item.
#include "model/PtrList.h"

#include <iterator>

template <typename T>
class PtrListView
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T **;
        using reference = T *;

        iterator(const PtrList *list, int index) : m_list(list), m_index(index) {}
        T *operator*() const { return m_list->At<T>(m_index); }
        iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const iterator &other) const { return m_index == other.m_index; }

    private:
        const PtrList *m_list;
        int m_index;
    };

    explicit PtrListView(const PtrList &list) : m_list(&list) {}
    int size() const { return m_list->GetCount(); }
    bool empty() const { return size() == 0; }
    // Null when the index is out of range.
    T *operator[](int index) const { return m_list->At<T>(index); }
    int indexOf(const T *item) const { return m_list->IndexOf(item); }
    iterator begin() const { return iterator(m_list, 0); }
    iterator end() const { return iterator(m_list, size()); }

private:
    const PtrList *m_list;
};
