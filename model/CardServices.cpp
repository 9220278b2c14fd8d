/*
 * Keeps one installed set of services for the whole program and hands each out by reference, or
 * throws when it is absent.
 */
#include "model/CardServices.h"

#include "model/ModelServices.h"

namespace {

CardServices g_cardServices;

} // namespace

CardProgram::~CardProgram() = default;
StudyStatistics::~StudyStatistics() = default;
DueCardOffer::~DueCardOffer() = default;

CardServices CardServices::Install(const CardServices &services)
{
    // Copied before the overwrite, so that a caller can hand it back to Install later.
    const CardServices previous = g_cardServices;
    g_cardServices = services;
    return previous;
}

const CardServices &CardServices::Installed() { return g_cardServices; }

CardProgram &CardServices::Program() { return requiredService(g_cardServices.program, "card program"); }
StudyStatistics &CardServices::Statistics() { return requiredService(g_cardServices.statistics, "study statistics"); }
DueCardOffer &CardServices::DueOffer() { return requiredService(g_cardServices.dueOffer, "due card offer"); }
