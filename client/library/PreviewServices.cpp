/*
 * Gives the three preview singletons their one out-of-line JUCE definition.
 */
#include "client/library/PreviewServices.h"

JUCE_IMPLEMENT_SINGLETON (AudioPlayManager)
JUCE_IMPLEMENT_SINGLETON (PlayerCache)
JUCE_IMPLEMENT_SINGLETON (PrelistenManager)
