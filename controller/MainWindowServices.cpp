/*
 * Holds the interface's virtual destructor, defined once, outside the header.
 */
#include "controller/MainWindowServices.h"

MainWindowServices::~MainWindowServices() = default;
