/*
 * Passes its parent on to CDockWnd; the popup flag starts cleared.
 */
#include "controller/CDSWnd.h"

CDSWnd::CDSWnd(QObject *parent) : CDockWnd(parent) {}

CDSWnd::~CDSWnd() = default;
