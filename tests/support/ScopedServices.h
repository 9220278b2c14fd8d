#pragma once
// Installs a test double of one of the model's service bundles for the
// lifetime of the scope and puts back what was installed before. `Services`
// is the bundle, whose Install gives back the one it replaces; `Double` is
// the test double, whose All() fills it. Header only, like the doubles.

template <class Double, class Services>
class ScopedServices
{
public:
    ScopedServices() : m_previous(Services::Install(m_services.All())) {}
    ~ScopedServices() { Services::Install(m_previous); }
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;
    Double *operator->() { return &m_services; }
    Double &operator*() { return m_services; }

private:
    Double m_services;
    Services m_previous;
};
