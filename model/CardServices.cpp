#include "model/CardServices.h"

#include "model/ModelServices.h"

namespace {

CardServices g_cardServices;

template <typename T>
T &required(T *service, const char *name)
{
    if (!service)
        throw MissingModelService(name);
    return *service;
}

} // namespace

CardProgram::~CardProgram() = default;
StudyStatistics::~StudyStatistics() = default;
DueCardOffer::~DueCardOffer() = default;

CardServices CardServices::Install(const CardServices &services)
{
    const CardServices previous = g_cardServices;
    g_cardServices = services;
    return previous;
}

const CardServices &CardServices::Installed() { return g_cardServices; }

CardProgram &CardServices::Program() { return required(g_cardServices.program, "card program"); }
StudyStatistics &CardServices::Statistics() { return required(g_cardServices.statistics, "study statistics"); }
DueCardOffer &CardServices::DueOffer() { return required(g_cardServices.dueOffer, "due card offer"); }
