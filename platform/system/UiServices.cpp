/*
 * Keeps the one process-wide pointer through which dialogs are reached, plus the answers given by
 * an implementation that does not override the optional choosers: each then counts as cancelled.
 * instance() throws instead of returning null, so its callers need no null check.
 */
#include "platform/system/UiServices.h"

#include <QDebug>
#include <QPrinterInfo>

#include <utility>

namespace platform {

Progress::~Progress() = default;
UiServices::~UiServices() = default;

std::optional<QColor> UiServices::chooseColour(const QColor &) { return std::nullopt; }
std::optional<QFont> UiServices::chooseFont(const QFont &) { return std::nullopt; }
bool UiServices::choosePrinter(QPrinter &) { return false; }
bool UiServices::printerInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

namespace {

UiServices *g_services = nullptr;

} // namespace

MissingUiServices::MissingUiServices()
    : std::logic_error("The program shows a dialog or a notice, and no UiServices is installed (UiServices::setInstance).")
{
    // Loud in the log too: the guard that catches this reports only a place.
    qCritical("%s", what());
}

UiServices &UiServices::instance()
{
    if (!g_services)
        throw MissingUiServices();
    return *g_services;
}

// The former pointer comes back so that a caller can reinstall it later. Since nothing here owns
// the object, it must be replaced before it is destroyed.
UiServices *UiServices::setInstance(UiServices *services) { return std::exchange(g_services, services); }

} // namespace platform
