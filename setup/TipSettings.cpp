/*
 * Gives the abstract settings interface's virtual destructor its single out-of-line definition.
 */
#include "setup/TipSettings.h"

TipSettings::~TipSettings() = default;
