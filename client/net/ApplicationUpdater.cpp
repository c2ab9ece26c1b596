/*
 * Does nothing: the start-up call returns without starting a check.
 */
#include "client/net/ApplicationUpdater.h"

void ApplicationUpdater::Init() {}
