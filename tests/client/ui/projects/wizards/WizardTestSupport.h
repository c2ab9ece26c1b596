#pragma once

// What the tests of the register wizard and the push-to-branch popup share: project folders on
// disk, a branch creation the test holds back until it lets it go, and the decoded form value of
// a request.

#include "client/ui/projects/ProjectViewsFixture.h"

#include <condition_variable>
#include <mutex>

namespace kvtest
{
    /** Holds the server's answer to every branch creation until released (or, so that a
        broken test cannot hang, for ten seconds), then answers with the given id. */
    struct HeldBranchCreation
    {
        HeldBranchCreation (FakeService& service, int branchId) : gate (std::make_shared<Gate>())
        {
            service.on ("POST", R"(/api/projects/(\d+)/branches)", [gate = gate, branchId] (const FakeRequest&)
            {
                std::unique_lock<std::mutex> guard (gate->lock);
                gate->released.wait_for (guard, std::chrono::seconds (10), [&gate] { return gate->open; });
                return FakeReply::json ("{\"branch_id\": " + std::to_string (branchId) + "}");
            });
        }

        ~HeldBranchCreation() { release(); }

        void release()
        {
            {
                std::lock_guard<std::mutex> guard (gate->lock);
                gate->open = true;
            }
            gate->released.notify_all();
        }

        struct Gate
        {
            std::mutex lock;
            std::condition_variable released;
            bool open = false;
        };
        std::shared_ptr<Gate> gate;
    };

    /** Runs every message posted so far (a button's click is one). */
    inline void deliverPosted()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        pumpUntil ([delivered] { return *delivered; });
    }

    /** A click as the user makes it: nothing when the button is disabled, else its listeners
        hear it once the click's message is delivered. */
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        deliverPosted();
    }

    /** A form field's value as the server reads it. */
    inline juce::String formValue (const std::string& body, const juce::String& key)
    {
        for (const auto& pair : juce::StringArray::fromTokens (juce::String (body), "&", {}))
            if (pair.startsWith (key + "="))
                return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('+', ' '));
        return {};
    }

    /** The position of the first request to a method and path among all requests; -1 when none. */
    inline int indexOfRequest (const FakeService& service, const std::string& method, const std::string& path)
    {
        const auto all = service.requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].method == method && all[i].path == path)
                return (int) i;
        return -1;
    }

    /** The project views with the projects loaded, and what the wizards' tests look at. */
    struct WizardViews : public ProjectViews
    {
        WizardViews() { loadProjects(); }

        std::vector<FakeProjects::Post> waitForPosts (size_t n)
        {
            pumpUntil ([this, n] { return s.projects.posts().size() >= n; }, 10000);
            return s.projects.posts();
        }

        /** Exactly one revision was posted, to that project and branch, with that comment. */
        ::testing::AssertionResult pushedOnceTo (int projectId, int branchId, const juce::String& comment)
        {
            const auto posts = waitForPosts (1);
            if (posts.size() != 1)
                return ::testing::AssertionFailure() << posts.size() << " revisions posted";
            if (posts[0].projectId != projectId || posts[0].branchId != branchId
                || posts[0].description["comment"].toString() != comment)
                return ::testing::AssertionFailure() << "posted to " << posts[0].projectId << "/" << posts[0].branchId
                                                     << " with \"" << posts[0].description["comment"].toString() << "\"";
            return ::testing::AssertionSuccess();
        }

        juce::String lastAlert()
        {
            const auto shown = s.alerts.getShown();
            return shown.isEmpty() ? juce::String() : shown[shown.size() - 1];
        }
    };

    /** A project folder of the music program "Live" (its project file inside). */
    inline juce::File liveProject (const juce::File& folder, const juce::String& file = "song.als")
    {
        folder.getChildFile (file).getParentDirectory().createDirectory();
        folder.getChildFile (file).replaceWithText ("live set");
        return folder;
    }
}
