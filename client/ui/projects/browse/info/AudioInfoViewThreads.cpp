/*
 * Two workers make the panel's slow project calls away from the message thread and send the
 * outcome back as lambdas. Each lambda captures locals rather than the thread's members, because
 * the reaper may have deleted the thread by the time the lambda runs. The panel travels as a
 * SafePointer that is looked up inside the lambda, so a panel that has gone is skipped. The number
 * sent along lets the panel tell a current reply from an outdated one.
 */
#include "client/ui/projects/browse/info/AudioInfoViewThreads.h"

#include "client/projects/ProjectManager.h"

AudioInfoViewLoadThread::AudioInfoViewLoadThread (KVAudioInfoView* view, const KorvanthellProject& shown, int number)
    : KVChatWorkerThread ("AudioInfoViewLoadThread"), panel (view), project (shown), loadNumber (number)
{
}

void AudioInfoViewLoadThread::run()
{
    const auto target = panel;
    const auto number = loadNumber;

    // The branch count is posted as soon as it is known, so the panel can show it while the
    // revisions are still being read.
    auto result = KVAudioInfoView::loadStructure (project, [this] { return threadShouldExit(); }, [target, number] (int numBranches)
    {
        juce::MessageManager::callAsync ([target, number, numBranches]
        {
            if (auto* view = target.getComponent())
                view->branchesLoaded (number, numBranches);
        });
    });

    if (threadShouldExit())
    {
        finish();
        return;
    }

    finish ([target, number, result]
    {
        if (auto* view = target.getComponent())
            view->structureLoaded (number, result);
    });
}

AudioInfoViewRateProject::AudioInfoViewRateProject (KVAudioInfoView* view, juce::uint32 rating, juce::uint32 fallback,
                                                    juce::uint64 project, int number)
    : KVChatWorkerThread ("AudioInfoViewRateProject"), panel (view), newRating (rating), fallbackRating (fallback),
      projectId (project), ratingNumber (number)
{
}

void AudioInfoViewRateProject::run()
{
    // Any user may rate any shown project: the server decides, and says why when it refuses.
    bool success = false;
    if (auto* projects = ProjectManager::getInstanceWithoutCreating())
        success = projects->rateOpenSourceProject (projectId, newRating);

    if (threadShouldExit())
    {
        finish();
        return;
    }

    const auto target = panel;
    const auto number = ratingNumber;
    const auto id = projectId;
    const auto fallback = fallbackRating, rating = newRating;
    finish ([target, number, id, fallback, rating, success]
    {
        if (auto* view = target.getComponent())
            view->ratingReplied (number, id, fallback, rating, success);
    });
}
