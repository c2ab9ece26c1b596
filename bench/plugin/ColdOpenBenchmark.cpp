// The cold open of the plug-in, as a validator times it: load the bundle, create the
// processor, prepare it, release it, delete it and unload the bundle, in a process that has
// never opened it. Each open runs in a fresh process of this program (started with --once), so
// the dynamic loader's work on the plug-in's libraries is part of every figure; this program
// itself links only the framework, as a host does. Prints the median and the fastest open.
// Given a second bundle (a build from before a change, say), opens both in turn and prints the
// ratio of their medians.
//
//     bench_plugin_open [runs, default 15] [bundle [other bundle]]

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    /** One cold open in this process; milliseconds, or a negative number when it failed. */
    double openOnce (const juce::String& bundle)
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        const auto start = std::chrono::steady_clock::now();

        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle);

            if (found.isEmpty())
                return -1.0;

            juce::String error;
            auto plugin = format.createInstanceFromDescription (*found.getFirst(), 44100.0, 512, error);

            if (plugin == nullptr)
                return -1.0;

            plugin->setRateAndBufferSizeDetails (44100.0, 512);
            plugin->prepareToPlay (44100.0, 512);
            plugin->releaseResources();
        }

        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    /** The time a fresh process of this program reports for one open. */
    double openInFreshProcess (const juce::String& bundle)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                               "--once", bundle }, juce::ChildProcess::wantStdOut))
            return -1.0;

        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        return output.trim().isEmpty() ? -1.0 : output.trim().getDoubleValue();
    }

    struct Figures
    {
        double median = 0.0, fastest = 0.0;
        int failed = 0;
    };

    Figures summarise (std::vector<double> times, int failed)
    {
        Figures f;
        f.failed = failed;

        if (! times.empty())
        {
            std::sort (times.begin(), times.end());
            f.median = times[times.size() / 2];
            f.fastest = times.front();
        }

        return f;
    }

    int countLibraries (const juce::String& binary)
    {
        juce::ChildProcess ldd;

        if (! ldd.start (juce::StringArray { "ldd", binary }))
            return -1;

        int n = 0;

        for (const auto& line : juce::StringArray::fromLines (ldd.readAllProcessOutput()))
            n += line.trim().isNotEmpty() ? 1 : 0;

        return n;
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--once")
    {
        std::printf ("%.3f\n", openOnce (argv[2]));
        return 0;
    }

    const int runs = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 15;
    juce::StringArray bundles;

    for (int i = 2; i < argc; ++i)
        bundles.add (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]).getFullPathName());

   #ifdef KV_VIROROV_VST3_BUNDLE
    if (bundles.isEmpty())
        bundles.add (KV_VIROROV_VST3_BUNDLE);
   #endif

    if (bundles.isEmpty())
    {
        std::printf ("usage: bench_plugin_open [runs] bundle [other bundle]\n");
        return 1;
    }

    std::vector<std::vector<double>> times (bundles.size());
    std::vector<int> failed (bundles.size(), 0);

    // In turn, so that both meet the same state of the machine.
    for (int run = 0; run < runs; ++run)
    {
        for (int b = 0; b < bundles.size(); ++b)
        {
            const auto ms = openInFreshProcess (bundles[b]);

            if (ms < 0.0)
                ++failed[(size_t) b];
            else
                times[(size_t) b].push_back (ms);
        }
    }

    std::vector<Figures> figures;

    for (int b = 0; b < bundles.size(); ++b)
    {
        figures.push_back (summarise (times[(size_t) b], failed[(size_t) b]));
        const auto binary = juce::File (bundles[b]).getChildFile ("Contents/x86_64-linux")
                                .getChildFile (juce::File (bundles[b]).getFileNameWithoutExtension() + ".so");
        std::printf ("%s\n  cold open (load, create, prepare, release, unload), %d runs: median %.1f ms, fastest %.1f ms%s\n"
                     "  libraries it loads (ldd): %d\n",
                     bundles[b].toRawUTF8(), runs, figures.back().median, figures.back().fastest,
                     figures.back().failed > 0 ? (", " + juce::String (figures.back().failed) + " failed").toRawUTF8() : "",
                     countLibraries (binary.getFullPathName()));
    }

    if (figures.size() == 2 && figures[1].median > 0.0)
        std::printf ("ratio of the medians (first / second): %.2f\n", figures[0].median / figures[1].median);

    return 0;
}
