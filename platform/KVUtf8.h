#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Decodes bytes from outside (server replies, link records) as UTF-8. Every sequence is
    checked strictly (no overlong forms, no surrogates, nothing above U+10FFFF); a byte that
    fits no sequence becomes U+FFFD and a zero byte is dropped, so the text handed over is
    always valid and never ends inside a character. The framework's own reader trusts its
    input and can step past the end of a broken one. */
juce::String decodeUtf8WithReplacement (const char* bytes, size_t numBytes);
