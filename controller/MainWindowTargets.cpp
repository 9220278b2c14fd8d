/*
 * Gives the abstract interface its single out-of-line destructor definition.
 */
#include "controller/MainWindowTargets.h"

MainWindowTargets::~MainWindowTargets() = default;
