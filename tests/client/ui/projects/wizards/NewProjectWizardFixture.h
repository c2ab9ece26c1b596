#pragma once

// The new-project wizard in a window of its own, in a logged-in session with the fake
// service: four music programs (one of them claims WAV files), a few styles and a skill tree,
// the Desktop and Documents folders moved by the user's XDG folder settings, and the folder
// and file choosers answered by the test.

#include "../ProjectViewsFixture.h"

#include "client/ui/projects/wizards/KVNewServerProjectView.h"
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPFileChooser.h"
#include "client/ui/projects/wizards/newproject/KVNSPFinishFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPLicenseFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPSecondFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPSkillsFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPTypeOfProjectFrame.h"

namespace kvtest
{
    struct NewProjectWizard : public ProjectViews
    {
        using Step = KVNewServerProjectView::Step;

        NewProjectWizard()
        {
            // Bitwig is known but not yet in use (Live and FL are, "Audio" claims WAV files).
            global_softwares.set (4, KVSoftware (4, "Bitwig", "*.bwproject", "", {}, {}));

            for (const auto& [id, name] : std::vector<std::pair<int, std::string>> { { 11, "House" }, { 12, "Techno" }, { 13, "Ambient" } })
                global_styles.set (id, style (id, name));
            global_skills.set (21, skill (21, "Vocals", { skill (22, "Rap"), skill (23, "Choir") }));
            global_skills.set (24, skill (24, "Mixing"));
            styles_loaded = true;
            skills_loaded = true;

            // The user's XDG settings move Desktop and Documents away from their usual names.
            write (s.client.home().getChildFile (".config/user-dirs.dirs"),
                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
            desktop().createDirectory();
            documents().createDirectory();

            KVProjectViewHooks::setFolderChooser ([this] (const juce::String& title)
            {
                chooserTitles.add (title);
                return chosenFolder;
            });
            KVNSPFileChooser::setChooser ([this] (const juce::String& title, const juce::String&)
            {
                chooserTitles.add (title);
                return chosenFile;
            });

            window.setSize (760, 540);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            wizard = std::make_unique<KVNewServerProjectView>();
            wizard->setBounds (window.getLocalBounds());
            window.addChildComponent (*wizard);
        }

        ~NewProjectWizard() override
        {
            wizard.reset();
            window.removeFromDesktop();
            KVNSPFileChooser::setChooser ({});
            styles_loaded = false;
            skills_loaded = false;
        }

        static KVSkill skill (juce::int64 id, const std::string& title, std::vector<KVSkill> children = {})
        {
            KVSkill result;
            result.id = id;
            result.title = title;
            result.children = std::move (children);
            return result;
        }

        static KVStyle style (juce::int64 id, const std::string& name)
        {
            KVStyle result;
            result.id = id;
            result.name = name;
            return result;
        }

        static void write (const juce::File& file, const juce::String& text) { ProjectSession::write (file, text); }

        juce::File desktop() const   { return s.client.home().getChildFile ("Schreibtisch"); }
        juce::File documents() const { return s.client.home().getChildFile ("Dokumente"); }

        /** A folder holding a Bitwig project and a bounce beside it. */
        juce::File song()
        {
            const auto folder = s.folder ("Songs/Night");
            write (folder.getChildFile ("night.bwproject"), "bitwig");
            write (folder.getChildFile ("bounce/night.wav"), "wave");
            return folder;
        }

        juce::File preview (const juce::String& name = "night mix.wav")
        {
            const auto file = s.folder ("Bounces/" + name);
            write (file, "mix");
            return file;
        }

        /** A click as the user makes it: posted, then delivered with the button's own toggling
            before its listeners (the wizard, then this probe). */
        static void click (juce::Button& button)
        {
            EXPECT_TRUE (button.isShowing()) << button.getName() << " " << button.getButtonText();
            press (button);
        }

        /** The same for a button that need not be on screen. */
        static void press (juce::Button& button)
        {
            struct Probe : juce::Button::Listener
            {
                void buttonClicked (juce::Button*) override { seen = true; }
                bool seen = false;
            } probe;
            button.addListener (&probe);
            button.triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return probe.seen; }));
            button.removeListener (&probe);
        }

        void next()   { click (wizard->getNextButton()); }

        /** Chooses the folder with the path frame's browse button. */
        void browse (const juce::File& folder)
        {
            chosenFolder = folder;
            click (wizard->getPathFrame().getBrowseButton());
        }

        /** Opens the wizard and passes the steps before the given one with good answers. */
        void walkTo (Step step)
        {
            wizard->show ({});
            if (step > Step::pathStep)  { browse (song()); next(); }
            if (step > Step::typeStep)  next();
            if (step > Step::detailsStep)
            {
                wizard->getDetailsFrame().getTitleEditor().setText ("Night");
                wizard->getDetailsFrame().getDescriptionEditor().setText ("Late set");
                next();
            }
            if (step > Step::skillsStep)  next();
            if (step > Step::licenceStep) next();
            ASSERT_EQ (wizard->getCurrentStep(), step) << alerts().joinIntoString (" / ");
        }

        juce::StringArray alerts() { return s.alerts.getShown(); }

        /** The frames shown, by name. */
        juce::StringArray visibleFrames()
        {
            juce::StringArray names;
            for (int i = 0; i < KVNewServerProjectView::numSteps; ++i)
                if (wizard->getFrame (i)->isVisible())
                    names.add (wizard->getFrame (i)->getName());
            return names;
        }

        /** The navigation buttons shown, left to right. */
        juce::StringArray visibleButtons()
        {
            std::vector<juce::TextButton*> shown;
            for (auto* b : { &wizard->getCancelButton(), &wizard->getBackButton(), &wizard->getNextButton(), &wizard->getFinishButton() })
                if (b->isVisible())
                    shown.push_back (b);
            std::sort (shown.begin(), shown.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
            juce::StringArray texts;
            for (auto* b : shown)
                texts.add (b->getButtonText());
            return texts;
        }

        juce::Component window;
        std::unique_ptr<KVNewServerProjectView> wizard;
        juce::File chosenFolder, chosenFile;
        juce::StringArray chooserTitles;
    };
}
