#include "client/comm/ChatManager.h"

JUCE_IMPLEMENT_SINGLETON (ChatManager)
