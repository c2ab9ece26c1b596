#pragma once

// A logged-in session with the media-library service: the user's library in
// ~/Korvanthell/Sound library, a scripted "/media" tree and tag list on the fake service, and
// the alerts, questions and notices the service would have shown.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/net/KVAlertPresenter.h"
#include "platform/KVNotificationCenter.h"
#include "support/RecordedNotices.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace kvtest
{
    /** Records alerts and answers questions: at once with a set answer, or, with holdQuestions,
        when the test calls answer(). */
    struct LibraryAlerts : public KVAlertPresenter
    {
        LibraryAlerts()  { install (this); }
        ~LibraryAlerts() override
        {
            answer (-1);
            install (nullptr);
        }

        void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + "|" + text);
        }

        int ask (juce::MessageBoxIconType, const juce::String& title, const juce::String& text,
                 const juce::StringArray& buttons) override
        {
            std::unique_lock<std::mutex> guard (lock);
            questions.add (title + "|" + text + "|" + buttons.joinIntoString (","));
            ++asked;

            if (! holdQuestions)
                return presetAnswer;

            // The asking thread may be told to stop while it waits: no answer then.
            while (! answered)
            {
                changed.wait_for (guard, std::chrono::milliseconds (20));
                if (juce::Thread::currentThreadShouldExit())
                    return -1;
            }

            answered = false;
            return given;
        }

        void answer (int button)
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                given = button;
                answered = true;
            }
            changed.notify_all();
        }

        juce::StringArray all()          { std::lock_guard<std::mutex> guard (lock); return shown; }
        int questionsAsked()             { std::lock_guard<std::mutex> guard (lock); return asked; }
        juce::String lastQuestion()      { std::lock_guard<std::mutex> guard (lock); return questions[questions.size() - 1]; }

        std::atomic<bool> holdQuestions { false };
        int presetAnswer = 1;

    private:
        std::mutex lock;
        std::condition_variable changed;
        juce::StringArray shown, questions;
        int asked = 0, given = -1;
        bool answered = false;
    };


    struct LibraryFixture : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            location = session.productFolder().getChildFile ("Sound library");
        }

        void TearDown() override
        {
            // Every task ends before the session goes.
            pumpUntil ([] { auto* s = MediaLibManager::getInstance(); return s == nullptr || s->getNumTasks() == 0; }, 20000);
        }

        static MediaLibManager* service()  { return MediaLibManager::getInstance(); }

        /** The child of that name, or null. The content is read as a copy taken under the
            library lock: an add task's worker may be appending to it while the test waits. */
        static KVMediaLibFile* childNamed (KVMediaLibFile* parent, const juce::String& name)
        {
            for (auto* c : parent->getContentCopy())
                if (c != nullptr && c->getName (false) == name)
                    return c;
            return nullptr;
        }

        static std::string defaultKits()
        {
            return R"({"id":40,"type":"folder","name":"Kits","owner":1,"content":[
                        {"id":41,"type":"file","name":"Drums.tkit","owner":1},
                        {"id":42,"type":"file","name":"../../escape.tkit","owner":1},
                        {"id":43,"type":"file","name":"a/b.tkit","owner":1}]})";
        }

        /** The server's "/media" reply: the user's folders, the factory library and a shared
            root; kits replaces the "Kits" folder. */
        static std::string libraryJson (const std::string& kits = defaultKits())
        {
            return R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[
                {"id":2,"type":"folder","name":"channel_presets","owner":1,"content":[
                    {"id":20,"type":"file","name":"Bus.preset","owner":1,"tags":[1,99]}]},
                {"id":3,"type":"folder","name":"plugin_presets","owner":1,"content":[
                    {"id":30,"type":"file","name":"Lead.preset","owner":1}]},
                {"id":4,"type":"folder","name":"Personal","owner":1},
                {"id":5,"type":"folder","name":"Plugins","owner":1,"content":[
                    {"id":50,"type":"file","name":"Echo.vst3","owner":1}]},
                {"id":6,"type":"folder","name":"Instruments","owner":1,"content":[
                    {"id":60,"type":"file","name":"Piano.sound","owner":1,"content":[
                        {"id":61,"type":"file","name":"C4.aif","owner":1},
                        {"id":62,"type":"file","name":"C4.ogg","owner":1}]}]},
                )" + kits + R"(]},
              {"id":7,"type":"folder","name":"Factory","factory_lib":true,"content":[
                {"id":70,"type":"folder","name":"Drum samples","factory_lib":true,"content":[
                    {"id":71,"type":"file","name":"kick.wav","factory_lib":true}]}]},
              {"id":8,"type":"folder","name":"Shared with me"}])";
        }

        static std::string tagsJson()
        {
            return R"([{"id":1,"type":"genre","value":"rock","user_id":1},
                       {"id":2,"type":"Tempo","value":"120","user_id":1},
                       {"id":3,"type":"mood","value":"calm","user_id":1}])";
        }

        /** The service's JSON list of count answers, each filled in by fill (answer, index). */
        template <typename Fill>
        static std::string answersFor (int count, Fill fill)
        {
            juce::var answers;
            for (int i = 0; i < count; ++i)
            {
                auto* answer = new juce::DynamicObject();
                fill (*answer, i);
                answers.append (juce::var (answer));
            }
            return juce::JSON::toString (answers, true).toStdString();
        }

        void serveLibrary (const std::string& kits = defaultKits())
        {
            session.service.on ("GET", "/api/media", FakeReply::json (libraryJson (kits)));
            session.service.on ("GET", "/api/media/tags", FakeReply::json (tagsJson()));
        }

        ClientSession session;
        LibraryAlerts alerts;
        RecordedNotices notices;
        juce::File location;
    };
}
