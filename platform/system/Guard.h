#pragma once
// guarded(place, fn) wraps every slot, timer tick and control event: no
// exception leaves it. Out of memory is reported to the user; anything else
// goes to the exception reporter with the number of the place.
#include <new>
#include <utility>

namespace platform {

using ExceptionReporter = void (*)(int place);

// The program installs its exception log here at start (nullptr: log only).
void setExceptionReporter(ExceptionReporter reporter);
void reportException(int place);
void reportOutOfMemory();

// Runs fn; true when it finished without an exception.
template <typename F>
bool guarded(int place, F &&fn) noexcept
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::bad_alloc &) {
        reportOutOfMemory();
    } catch (...) {
        reportException(place);
    }
    return false;
}

} // namespace platform
