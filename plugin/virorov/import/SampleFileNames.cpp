#include "plugin/virorov/import/SampleFileNames.h"

namespace KVVirorov
{
    namespace
    {
        bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

        /** The position of the first character of the run of digits that ends just before
            position end. */
        int startOfDigitsBefore (const juce::String& name, int end)
        {
            while (end > 0 && isDigit (name[end - 1]))
                --end;

            return end;
        }

        /** The value of the digits from..to, capped far above any real index so that a
            long run of digits cannot overflow. */
        int valueOfDigits (const juce::String& name, int from, int to)
        {
            juce::int64 value = 0;

            for (int i = from; i < to; ++i)
                value = juce::jmin ((juce::int64) 1000000000, value * 10 + (name[i] - '0'));

            return (int) value;
        }

        /** The marker character's position when the name ends in a velocity index, else -1. */
        int velocityMarkerPosition (const juce::String& name)
        {
            const int length = name.length();

            if (length < 2)
                return -1;

            if (isDigit (name[length - 1]))
            {
                const int digits = startOfDigitsBefore (name, length);
                const auto marker = digits > 0 ? name[digits - 1] : 0;
                return marker == '-' || marker == 'v' || marker == 'V' ? digits - 1 : -1;
            }

            if (name[length - 1] == ')' && isDigit (name[length - 2]))
            {
                const int digits = startOfDigitsBefore (name, length - 1);
                return digits > 0 && name[digits - 1] == '(' ? digits - 1 : -1;
            }

            return -1;
        }
    }

    bool fileNameContainsVelocityPattern (const juce::String& name)
    {
        return velocityMarkerPosition (name) >= 0;
    }

    int extractVelocityIndexFromFileName (const juce::String& name)
    {
        // The last character is a digit, or the index sits before a closing bracket.
        const int end = name.isNotEmpty() && isDigit (name.getLastCharacter()) ? name.length()
                                                                                : name.length() - 1;
        if (end <= 0)
            return 0;

        return valueOfDigits (name, startOfDigitsBefore (name, end), end);
    }

    juce::String removeVelocityIndexFromFileName (const juce::String& name)
    {
        const int marker = velocityMarkerPosition (name);
        return marker >= 0 ? name.substring (0, marker) : name;
    }

    int getMIDINoteNumber (const juce::String& noteName)
    {
        // Laid out so that a name's position modulo 12 is its pitch class.
        static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
                                             "",  "DB", "",  "EB", "",  "",  "GB", "",  "AB", "",  "BB", "" };

        if (noteName.isEmpty())
            return -1;

        for (int i = 0; i < (int) juce::numElementsInArray (names); ++i)
            if (noteName == names[i])
                return i % 12;

        return -1;
    }

    bool getNoteFromBaseName (const juce::String& baseName, int& note)
    {
        const auto word = baseName.fromLastOccurrenceOf (" ", false, false);
        const int i = word.indexOfAnyOf ("01234567890-");

        if (i == 0)
            return false;

        juce::String noteName = word;
        juce::int64 octaveBase = 60;

        if (i > 0)
        {
            noteName = word.substring (0, i);

            // The octave is read as an integer ("3-" is 3, "-1" is -1), kept small.
            const bool negative = word[i] == '-';
            const int from = negative ? i + 1 : i;
            int to = from;

            while (isDigit (word[to]))
                ++to;

            const juce::int64 octave = juce::jmin (valueOfDigits (word, from, to), 1000);
            octaveBase = 12 * (negative ? -octave : octave) + 12;
        }

        const int pitchClass = getMIDINoteNumber (noteName.trim().toUpperCase());

        if (pitchClass < 0)
            return false;

        note = (int) (pitchClass + octaveBase);
        return true;
    }
}
