// Pictures that cost far more than their size, each through the picture door (KVSafeImage) in a
// process of its own, next to ImageMagick decoding the same file, also in a process of its own.
//
//     bench_picture_door [--peer-timeout S] [--no-peer] [file or folder ...]
//
// The inputs are the files and folders given (a .xz file is unpacked first: it is the file
// inside that arrives) and the costly pictures the door's test makes, plus a few pictures of
// the largest size the door takes. For each it prints what the door answered, the CPU time and
// peak resident memory of the process that decoded it (as GNU time reports them: its own start
// included, shown apart as "empty start"), and the same for ImageMagick's convert-im6.q16 turning
// the file into raw pixels, which is stopped after the timeout (default 15 s). At the end the
// slowest and the largest of the door's runs. Prints figures, asserts nothing.

#include "platform/KVSafeImage.h"
#include "support/KVCostlyPictures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;
    namespace costly = kvtest::costlyPictures;

    struct Input
    {
        std::string name;
        fs::path file;
    };

    struct Run
    {
        double cpuSeconds = 0.0;
        double peakMB = 0.0;
        int exitCode = -1;
        bool stopped = false;
    };

    std::string readAll (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    void writeAll (const fs::path& file, const std::string& bytes)
    {
        std::ofstream (file, std::ios::binary).write (bytes.data(), (std::streamsize) bytes.size());
    }

    /** Runs the program under GNU time (whose own small process is what forks it, so that
        the peak is the program's alone), stopped by timeout(1) after timeoutSeconds, with its
        output in outputFile, and answers its CPU time and peak resident memory. */
    Run measure (const std::vector<std::string>& arguments, const fs::path& outputFile, double timeoutSeconds)
    {
        const auto statsFile = outputFile.string() + ".time";
        std::fflush (stdout);
        const auto child = fork();

        if (child == 0)
        {
            if (std::freopen (outputFile.c_str(), "w", stdout) == nullptr || std::freopen (outputFile.c_str(), "a", stderr) == nullptr)
                _exit (127);

            std::vector<std::string> all { "/usr/bin/time", "-f", "%U %S %M %x", "-o", statsFile,
                                           "timeout", "--foreground", "-s", "KILL", std::to_string (timeoutSeconds) };
            all.insert (all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (const auto& argument : all)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);
            execv (argv[0], argv.data());
            _exit (127);
        }

        int status = 0;
        waitpid (child, &status, 0);

        // time's last line: user and system seconds, peak in KB, exit status (timeout's 137
        // when it stopped the program).
        auto stats = readAll (statsFile);
        while (! stats.empty() && stats.back() == '\n')
            stats.pop_back();
        stats = stats.substr (stats.rfind ('\n') == std::string::npos ? 0 : stats.rfind ('\n') + 1);

        Run run;
        double user = 0.0, system = 0.0, peakKB = 0.0;
        if (std::sscanf (stats.c_str(), "%lf %lf %lf %d", &user, &system, &peakKB, &run.exitCode) == 4)
        {
            run.cpuSeconds = user + system;
            run.peakMB = peakKB / 1024.0;
            run.stopped = run.exitCode == 124 || run.exitCode == 137;
        }

        return run;
    }

    std::string firstLine (const fs::path& file)
    {
        auto text = readAll (file);
        text = text.substr (0, text.find ('\n'));
        return text.size() > 70 ? text.substr (0, 67) + "..." : text;
    }

    /** A colour JPEG of that size (a pattern), baseline or in libjpeg's usual progressive
        scans, its colour at half resolution or, when asked, at full. */
    std::string colourJpeg (int width, int height, bool progressive, bool fullColour = false)
    {
        return costly::jpegOf (width, height, 3, [=] (jpeg_compress_struct& encoder)
        {
            jpeg_set_quality (&encoder, 90, TRUE);

            if (fullColour)
                for (int i = 0; i < 3; ++i)
                    encoder.comp_info[i].h_samp_factor = encoder.comp_info[i].v_samp_factor = 1;

            if (progressive)
                jpeg_simple_progression (&encoder);
        },
        [] (int x, int y, int channel) { return channel == 0 ? x : channel == 1 ? y : (x * y) >> 6; });
    }

    /** The costly pictures the door's test makes, and the largest it takes, as files. */
    std::vector<Input> makePictures (const fs::path& folder)
    {
        std::vector<std::pair<std::string, std::string>> made;
        const std::string letters (30, 'x');

        for (const auto* type : { "tEXt", "zTXt", "iTXt", "sPLT", "eXIf" })
            made.emplace_back (std::string ("png_") + type + "_claims_2GB.png", costly::pngChunkClaiming (type, 0x7fffffff, std::string ("k\0", 2) + letters));

        made.emplace_back ("png_zTXt_x1100_8MB_each.png", costly::pngWithCompressedText ("zTXt", 1100, (size_t) 8 << 20));
        made.emplace_back ("png_iTXt_x1100_8MB_each.png", costly::pngWithCompressedText ("iTXt", 1100, (size_t) 8 << 20));
        made.emplace_back ("png_image_data_8GB_more_1MB_chunks.png", costly::pngWithImageDataGoingOn (1024, (size_t) 1 << 20));
        made.emplace_back ("png_image_data_8GB_more_one_chunk.png", costly::pngWithImageDataGoingOn (1024, (size_t) 64 << 20));
        made.emplace_back ("jpeg_progressive_694scans_64x64.jpg", costly::progressiveGreyJpeg (64, 64, 694));
        made.emplace_back ("jpeg_progressive_500scans_4096x4096.jpg", costly::progressiveGreyJpeg (4096, 4096, 500, true));
        made.emplace_back ("jpeg_progressive_100scans_4096x4096.jpg", costly::progressiveGreyJpeg (4096, 4096, 100, true));
        made.emplace_back ("png_rgba16_interlaced_8192x4096.png", costly::patternPng (8192, 4096, 16, true, 1));
        made.emplace_back ("png_rgba16_interlaced_4096x4096.png", costly::patternPng (4096, 4096, 16, true, 1));
        made.emplace_back ("jpeg_baseline_colour_4096x4096.jpg", colourJpeg (4096, 4096, false));
        made.emplace_back ("jpeg_progressive_colour_4096x4096.jpg", colourJpeg (4096, 4096, true));
        made.emplace_back ("jpeg_progressive_colour_444_4096x4096.jpg", colourJpeg (4096, 4096, true, true));

        std::vector<Input> inputs;
        for (const auto& [name, bytes] : made)
        {
            writeAll (folder / name, bytes);
            inputs.push_back ({ "made: " + name, folder / name });
        }
        return inputs;
    }

    /** The files named (folders: their files, sorted), .xz files unpacked into folder. */
    std::vector<Input> givenFiles (const std::vector<std::string>& names, const fs::path& folder)
    {
        std::vector<fs::path> files;
        for (const auto& name : names)
        {
            if (fs::is_directory (name))
            {
                std::vector<fs::path> inside;
                for (const auto& entry : fs::directory_iterator (name))
                    if (entry.is_regular_file() && entry.path().filename() != "README.md")
                        inside.push_back (entry.path());
                std::sort (inside.begin(), inside.end());
                files.insert (files.end(), inside.begin(), inside.end());
            }
            else
            {
                files.emplace_back (name);
            }
        }

        std::vector<Input> inputs;
        for (const auto& file : files)
        {
            if (file.extension() == ".xz")
            {
                const auto unpacked = folder / file.stem();
                const auto command = "xz -dc '" + file.string() + "' > '" + unpacked.string() + "'";
                if (std::system (command.c_str()) != 0)
                {
                    std::printf ("cannot unpack %s\n", file.c_str());
                    continue;
                }
                inputs.push_back ({ "given: " + file.filename().string(), unpacked });
            }
            else
            {
                inputs.push_back ({ "given: " + file.filename().string(), file });
            }
        }
        return inputs;
    }

    /** The child's part: decodes one file through the door, prints the answer. */
    int decodeOne (const char* path)
    {
        const auto bytes = readAll (path);
        juce::String error;
        const auto image = KVSafeImage::decode (bytes.data(), bytes.size(), error);

        if (image.isValid())
            std::printf ("decoded %d x %d\n", image.getWidth(), image.getHeight());
        else
            std::printf ("refused: %s\n", error.toRawUTF8());

        return 0;
    }

    std::string selfPath()
    {
        return fs::read_symlink ("/proc/self/exe").string();
    }
}

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "--decode") == 0)
        return decodeOne (argv[2]);

    if (argc == 2 && std::strcmp (argv[1], "--start-only") == 0)
        return 0;

    double peerTimeout = 15.0;
    bool peer = true;
    std::vector<std::string> names;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--peer-timeout") == 0 && i + 1 < argc)
            peerTimeout = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--no-peer") == 0)
            peer = false;
        else
            names.emplace_back (argv[i]);
    }

    const auto* temporary = std::getenv ("TMPDIR");
    auto pattern = (fs::path (temporary != nullptr && *temporary != 0 ? temporary : "/tmp") / "picture-door-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }
    const fs::path folder (pattern);

    auto inputs = givenFiles (names, folder);
    const auto made = makePictures (folder);
    inputs.insert (inputs.end(), made.begin(), made.end());

    const auto self = selfPath();
    const auto output = folder / "output.txt";
    const auto start = measure ({ self, "--start-only" }, output, 60.0);
    std::printf ("empty start of the door's process: %.3f s CPU, %.1f MB peak\n", start.cpuSeconds, start.peakMB);
    std::printf ("peer: ImageMagick convert-im6.q16 FILE[0] rgba:/dev/null, stopped after %.0f s\n\n", peerTimeout);
    std::printf ("%-48s %9s  %8s %8s  %8s %8s %6s  %s\n", "input", "bytes", "door CPU", "peak MB", "peer CPU", "peak MB", "ratio", "door's answer");

    Run slowest, largest;
    std::string slowestName, largestName;

    for (const auto& input : inputs)
    {
        const auto door = measure ({ self, "--decode", input.file.string() }, output, 600.0);
        const auto answer = door.exitCode == 0 ? firstLine (output) : "ended with " + std::to_string (door.exitCode);

        char peerText[64] = "-";
        if (peer)
        {
            const auto theirs = measure ({ "convert-im6.q16", input.file.string() + "[0]", "rgba:/dev/null" }, output, peerTimeout);
            std::snprintf (peerText, sizeof peerText, "%7.2f%s %8.1f %6.1fx", theirs.cpuSeconds, theirs.stopped ? "+" : " ", theirs.peakMB,
                           theirs.cpuSeconds / std::max (door.cpuSeconds, 0.001));
        }

        std::printf ("%-48s %9ju  %8.3f %8.1f  %s  %s\n", input.name.c_str(), (std::uintmax_t) fs::file_size (input.file),
                     door.cpuSeconds, door.peakMB, peerText, answer.c_str());
        std::fflush (stdout);

        if (door.cpuSeconds >= slowest.cpuSeconds)
        {
            slowest = door;
            slowestName = input.name;
        }

        if (door.peakMB >= largest.peakMB)
        {
            largest = door;
            largestName = input.name;
        }
    }

    std::printf ("\nslowest through the door: %.3f s CPU (%s)\n", slowest.cpuSeconds, slowestName.c_str());
    std::printf ("largest through the door:  %.1f MB peak (%s)\n", largest.peakMB, largestName.c_str());
    std::printf ("(\"+\": the peer was stopped at the timeout; ratio: the peer's CPU time over the door's)\n");

    fs::remove_all (folder);
    return 0;
}
