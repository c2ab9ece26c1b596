#pragma once

// A loopback REST service for the preview tests: "/api/media/{id}" answers, with the right
// Basic authentication, the item's name and the storage address of its preview, and
// "/storage/{name}" serves that preview (a short WAV tone). It notes every request. A test may
// set the media replies' body instead (with its length, or in chunks that declare none), and
// "/api/moved/{id}" redirects to "/api/media/{id}".

#include "support/KVTestUtils.h"

#include <httplib.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kvtest
{
    class PreviewService
    {
    public:
        PreviewService (const std::string& user, const std::string& password)
            : expectedAuth ("Basic " + juce::Base64::toBase64 (juce::String (user + ":" + password)).toStdString()),
              wav (makeTone())
        {
            server.Get (R"(/api/media/(-?\d+))", [this] (const httplib::Request& request, httplib::Response& response)
            {
                kvtest::meetTheFakeServices();
                note ("media " + request.matches[1].str() + " " + request.get_header_value ("Authorization"));
                if (request.get_header_value ("Authorization") != expectedAuth)
                {
                    response.status = 401;
                    return;
                }
                if (const auto body = getMediaReply(); ! body.first.empty())
                {
                    if (! body.second)
                    {
                        response.set_content (body.first, "application/json");
                        return;
                    }
                    response.set_chunked_content_provider ("application/json", [text = body.first] (size_t offset, httplib::DataSink& sink)
                    {
                        // A chunk at a time, so the length is never declared ahead.
                        const auto length = std::min<size_t> (4096, text.size() - offset);
                        sink.write (text.data() + offset, length);
                        if (offset + length == text.size())
                            sink.done();
                        return true;
                    });
                    return;
                }
                const auto override = getStorageOverride();
                const auto address = override.empty() ? site() + "/storage/" + request.matches[1].str() + ".wav" : override;
                response.set_content ("{\"name\": \"tone.wav\", \"url\": \"" + address + "\"}", "application/json");
            });

            server.Get (R"(/api/moved/(-?\d+))", [this] (const httplib::Request& request, httplib::Response& response)
            {
                note ("moved " + request.matches[1].str());
                response.set_redirect (site() + "/api/media/" + request.matches[1].str());
            });

            server.Get (R"(/storage/(.+))", [this] (const httplib::Request& request, httplib::Response& response)
            {
                kvtest::meetTheFakeServices();
                note ("storage " + request.matches[1].str());
                response.set_content (wav, "audio/wav");
            });

            port = server.bind_to_any_port ("127.0.0.1");
            thread = std::thread ([this] { server.listen_after_bind(); });
        }

        ~PreviewService()
        {
            server.stop();
            thread.join();
        }

        std::string site() const                        { return "http://127.0.0.1:" + std::to_string (port); }
        const std::string& getExpectedAuth() const      { return expectedAuth; }

        juce::StringArray requests() const
        {
            std::lock_guard<std::mutex> guard (lock);
            return noted;
        }

        /** The storage address the media replies give instead of the service's own. Set while
            the service runs, so kept under its lock. */
        void setStorageOverride (const std::string& address)
        {
            std::lock_guard<std::mutex> guard (lock);
            storageOverride = address;
        }

        /** The body the media replies give instead of the item's record, sent with its length
            or in chunks; an empty body gives the record again. */
        void setMediaReply (const std::string& body, bool chunked = false)
        {
            std::lock_guard<std::mutex> guard (lock);
            mediaReply = { body, chunked };
        }

        std::pair<std::string, bool> getMediaReply() const
        {
            std::lock_guard<std::mutex> guard (lock);
            return mediaReply;
        }

        std::string getStorageOverride() const
        {
            std::lock_guard<std::mutex> guard (lock);
            return storageOverride;
        }

        /** Half a second of a 440 Hz tone at 44100 Hz, 16-bit stereo. */
        static std::string makeTone()
        {
            juce::AudioBuffer<float> tone (2, 22050);
            for (int i = 0; i < tone.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    tone.setSample (c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));

            juce::MemoryBlock block;
            {
                juce::WavAudioFormat format;
                std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false),
                                                                                          44100.0, 2, 16, {}, 0));
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            }
            return std::string (static_cast<const char*> (block.getData()), block.getSize());
        }

    private:
        void note (const std::string& request)
        {
            std::lock_guard<std::mutex> guard (lock);
            noted.add (request);
        }

        const std::string expectedAuth;
        const std::string wav;
        httplib::Server server;
        int port = 0;
        std::thread thread;
        mutable std::mutex lock;
        std::string storageOverride;
        std::pair<std::string, bool> mediaReply;
        juce::StringArray noted;
    };
}
