// The cold open of the plug-in, as a validator times it: load the bundle, create the
// processor, prepare it, release it, delete it and unload the bundle, in a process that has
// never opened it. Each open runs in a fresh process of this program (started with --once), so
// the dynamic loader's work on the plug-in's libraries is part of every figure; this program
// itself links only the framework, as a host does. Prints the median and the fastest open, and
// the median of its first step (loading the binary with its libraries, and the plug-in's module
// start-up, as far as reading its description). Given a second bundle (a build from before a
// change, say), opens both in turn and prints the ratio of their medians.
//
//     bench_plugin_open [runs, default 15] [bundle [other bundle]]

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** One cold open in this process: the whole open and its first step (loading the bundle's
        binary, with the libraries it needs, and reading its description), in milliseconds;
        negative when it failed. */
    std::pair<double, double> openOnce (const juce::String& bundle)
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        const auto start = Clock::now();
        double load = -1.0;

        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle);
            load = msSince (start);

            if (found.isEmpty())
                return { -1.0, -1.0 };

            juce::String error;
            auto plugin = format.createInstanceFromDescription (*found.getFirst(), 44100.0, 512, error);

            if (plugin == nullptr)
                return { -1.0, -1.0 };

            plugin->setRateAndBufferSizeDetails (44100.0, 512);
            plugin->prepareToPlay (44100.0, 512);
            plugin->releaseResources();
        }

        return { msSince (start), load };
    }

    /** What a fresh process of this program reports for one open. */
    std::pair<double, double> openInFreshProcess (const juce::String& bundle)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                               "--once", bundle }, juce::ChildProcess::wantStdOut))
            return { -1.0, -1.0 };

        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", {});
        child.waitForProcessToFinish (60000);
        return output.size() == 2 ? std::make_pair (output[0].getDoubleValue(), output[1].getDoubleValue())
                                  : std::make_pair (-1.0, -1.0);
    }

    struct Figures
    {
        double median = 0.0, fastest = 0.0;
    };

    Figures summarise (std::vector<double> times)
    {
        Figures f;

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
        const auto [total, load] = openOnce (argv[2]);
        std::printf ("%.3f %.3f\n", total, load);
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

    std::vector<std::vector<double>> totals (bundles.size()), loads (bundles.size());
    std::vector<int> failed (bundles.size(), 0);

    // In turn, so that both meet the same state of the machine.
    for (int run = 0; run < runs; ++run)
    {
        for (int b = 0; b < bundles.size(); ++b)
        {
            const auto [total, load] = openInFreshProcess (bundles[b]);

            if (total < 0.0)
            {
                ++failed[(size_t) b];
                continue;
            }

            totals[(size_t) b].push_back (total);
            loads[(size_t) b].push_back (load);
        }
    }

    std::vector<Figures> figures;

    for (int b = 0; b < bundles.size(); ++b)
    {
        figures.push_back (summarise (totals[(size_t) b]));
        const auto load = summarise (loads[(size_t) b]);
        const auto binary = juce::File (bundles[b]).getChildFile ("Contents/x86_64-linux")
                                .getChildFile (juce::File (bundles[b]).getFileNameWithoutExtension() + ".so");
        std::printf ("%s\n  cold open (load, create, prepare, release, unload), %d runs: median %.1f ms, fastest %.1f ms\n"
                     "  of which loading the binary with its libraries and reading its description: median %.1f ms\n"
                     "  libraries it loads (ldd): %d%s\n",
                     bundles[b].toRawUTF8(), runs, figures.back().median, figures.back().fastest, load.median,
                     countLibraries (binary.getFullPathName()),
                     failed[(size_t) b] > 0 ? (", failed opens: " + juce::String (failed[(size_t) b])).toRawUTF8() : "");
    }

    if (figures.size() == 2 && figures[1].median > 0.0)
        std::printf ("ratio of the medians (first / second): %.2f\n", figures[0].median / figures[1].median);

    return 0;
}
