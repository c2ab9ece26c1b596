#pragma once

// The notification centre is shared with the plug-in code base.
#include "platform/KVNotificationCenter.h"
