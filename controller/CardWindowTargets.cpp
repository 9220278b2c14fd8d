/*
 * Reaches a host's card window by cast; every miss gives null.
 */
#include "controller/CardWindowTargets.h"

#include "controller/CChildWnd.h"

#include <QWidget>

CardWindowTargets *CardWindowTargets::Of(const CChildWnd *host)
{
    return host ? dynamic_cast<CardWindowTargets *>(host->CardWindow()) : nullptr;
}
