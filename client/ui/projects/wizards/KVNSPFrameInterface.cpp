/*
 * Defines the frames' virtual destructor, so deleting through the base works.
 */
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

KVNSPFrameInterface::~KVNSPFrameInterface() = default;
