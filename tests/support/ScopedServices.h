#pragma once
// Installs a test double for the lifetime of the scope and puts back what
// was installed before. `Double` is the test double; `Slot` says how it goes
// in and what it replaced. Header only, like the doubles.
#include <type_traits>

template <class Double, class Slot>
class ScopedDouble
{
public:
    ScopedDouble() : m_previous(Slot::install(m_double)) {}
    ~ScopedDouble() { Slot::restore(m_previous); }
    ScopedDouble(const ScopedDouble &) = delete;
    ScopedDouble &operator=(const ScopedDouble &) = delete;
    Double *operator->() { return &m_double; }
    Double &operator*() { return m_double; }

private:
    Double m_double;
    typename Slot::Previous m_previous;
};

// One of the model's service bundles: `Services` is the bundle, whose
// Install gives back the one it replaces; the double's All() fills it.
template <class Services>
struct ServiceBundleSlot
{
    using Previous = Services;
    template <class Double>
    static Services install(Double &services)
    {
        return Services::Install(services.All());
    }
    static void restore(const Services &previous) { Services::Install(previous); }
};

// The one instance of a program-wide interface (the shell, the dialogs, the
// idea text renderer), with its static instance() and setInstance(). What it
// replaced is what setInstance gives back where it gives one, else what
// instance() said before.
template <class Base>
struct InstanceSlot
{
    using Previous = Base *;
    static Base *install(Base &next)
    {
        if constexpr (std::is_void_v<decltype(Base::setInstance(&next))>) {
            Base *before = current();
            Base::setInstance(&next);
            return before;
        } else {
            return Base::setInstance(&next);
        }
    }
    static void restore(Base *previous) { Base::setInstance(previous); }

private:
    static Base *current()
    {
        if constexpr (std::is_pointer_v<decltype(Base::instance())>)
            return Base::instance();
        else
            return &Base::instance();
    }
};

template <class Double, class Services>
using ScopedServices = ScopedDouble<Double, ServiceBundleSlot<Services>>;

template <class Double, class Base>
using ScopedInstance = ScopedDouble<Double, InstanceSlot<Base>>;
