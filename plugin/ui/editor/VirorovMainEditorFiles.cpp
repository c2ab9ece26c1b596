// Saving, loading and importing from the sampler editor. File work runs on the editor's task
// thread behind the grey overlay; the sound it reads is handed to the processor on the
// message thread, so the model changes there only, with processing suspended.

#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/virorov/analysis/PitchDetector.h"
#include "plugin/virorov/import/AudioImporter.h"
#include "plugin/virorov/model/Sound.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace KVVirorov
{
    namespace
    {
        /** What a load job read, for the completion to hand to the processor, or why it
            read nothing. */
        struct LoadedSound
        {
            // Null until the job fills it on the task thread. The completion moves it on to
            // adoptLoadedSound, so it can be handed over once.
            std::unique_ptr<Sound> sound;
            // Where the sound came from. For an import it is the file the importer reports through
            // its callback, which is passed on instead of the file that was asked for.
            juce::File file;
            // Stays empty when the reader gives no reason; fileIOErrorPopup then leaves out its
            // second paragraph.
            juce::String failureReason;
        };

        /** A typed name as one legal file name: no separators or other characters file
            systems refuse, not "." or "..", no leading or trailing blanks or dots. */
        juce::String singleFileName (const juce::String& typed)
        {
            // Separators go first, so a typed path collapses into one name instead of pointing
            // into another folder: "../My Lead. " becomes "..My Lead." here, and the steps below
            // reduce it to "My Lead".
            auto name = juce::File::createLegalFileName (typed.removeCharacters ("/\\").trim()).trim();
            // A loop, because trimming blanks can bring another dot to the front: ". .Lead"
            // becomes ".Lead" and then "Lead".
            while (name.startsWithChar ('.'))
                name = name.substring (1).trimStart();
            // A name of nothing but dots and blanks ends up empty, which saveAs treats like a
            // cancelled dialog.
            return name.trimCharactersAtEnd (". ");
        }

        // Tells the user when the pitch detector is not installed, but does not stop the caller:
        // the load goes on either way, so this is a notice and not a precondition.
        void checkPitchDetector()
        {
            PitchDetector detector;
            if (! detector.isInstalled())
                detector.showMissingDependanciesErrorWindow();
        }
    }

    //==============================================================================
    bool VirorovMainEditor::fileIsAudioFormat (const juce::File& file)
    {
        // getFileExtension includes the dot, so one is put in front of each entry; the case is
        // ignored, so "KICK.WAV" matches. Files ending in sfz are not matched, as loadAudio sends
        // them to a different importer call.
        for (auto* extension : { "aif", "aiff", "mp3", "wav" })
            if (file.getFileExtension().equalsIgnoreCase (juce::String (".") + extension))
                return true;
        return false;
    }

    // Shared by the save and load completions and by the import chooser. The loading flag only
    // picks the word in the message, and an empty reason adds nothing to the text.
    void VirorovMainEditor::fileIOErrorPopup (const juce::File& file, bool loading, const juce::String& reason)
    {
        showAlert (juce::MessageBoxIconType::WarningIcon,
                   "Korvanthell " + processor.getName() + " " + file.getFileExtension() + " File Error",
                   file.getFullPathName() + " could not be " + (loading ? "loaded" : "saved") + "."
                       + (reason.isNotEmpty() ? "\n\n" + reason : juce::String()));
    }

    // True means the caller must give up, and that the user has already been told why. The save
    // methods and runLoadJob ask this before they change anything, so a refused request leaves no
    // half-done state behind.
    bool VirorovMainEditor::refuseWhileBusy()
    {
        if (! ioTask.isBusy())
            return false;
        showAlert (juce::MessageBoxIconType::InfoIcon, "Korvanthell " + processor.getName(),
                   "Another file operation is still running. Please try again when it has finished.");
        return true;
    }

    //==============================================================================
    void VirorovMainEditor::saveAs (SaveType type, const juce::String& word)
    {
        // The fallback for a sound without a file or a preset save without an active preset, for
        // example "New Sound".
        juce::String proposed = "New " + word;
        if (type == SaveType::sound)
        {
            // A sound that already has a file proposes that file's name without folder or
            // extension, so accepting it keeps the name.
            if (processor.getSoundFile() != juce::File())
                proposed = processor.getSoundFile().getFileNameWithoutExtension();
        }
        else if (const auto preset = processor.getActivePreset())
        {
            proposed = preset->getName();
        }

        auto* window = new juce::AlertWindow ("Save " + word + " ...", "Type in the new name for this " + word,
                                              juce::MessageBoxIconType::QuestionIcon, this);
        window->addTextEditor ("name", proposed, {}, false);
        window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        // The final true lets the modal manager delete the window after this callback has run,
        // which is why the raw pointer can still be read inside it and nothing here deletes it.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([self, window, type] (int result)
        {
            // Ok answers 1, while Cancel and Escape answer 0. The editor may have been closed
            // while the dialog was open, hence the test of self before anything else.
            if (self == nullptr || result != 1)
                return;
            const auto name = singleFileName (window->getTextEditorContents ("name"));
            if (name.isEmpty())
                return;
            // Both branches take the cleaned name. The sound branch picks the saveAudio overload
            // for names, which leaves the choice of the file to the processor.
            if (type == SaveType::preset)
                self->savePresetAs (name);
            else
                self->saveAudio (name);
        }), true);
    }

    juce::String VirorovMainEditor::newPresetNameFor (const juce::String& name) const
    {
        // "Lead", then "Lead (2)", "Lead (3)": the names the sound gives its preset files.
        const auto folder = processor.getSoundFile().getParentDirectory();
        auto candidate = name;
        // Each number is added to the original name, not to the last candidate, so suffixes do not
        // pile up. With "Lead" and "Lead (2)" on disk, the loop tries both and stops at "Lead
        // (3)".
        for (int number = 2; folder.getChildFile (candidate + Sound::filePresetExtension).exists(); ++number)
            candidate = name + " (" + juce::String (number) + ")";
        return candidate;
    }

    // Adds a new preset under a free name, makes it the active one and then saves it. The name is
    // cleaned again here, so callers may pass raw text.
    void VirorovMainEditor::savePresetAs (const juce::String& typed)
    {
        // The busy test comes before the preset is added; were it left to savePreset alone, a
        // refused save would leave a new preset in the sound that was not written.
        if (processor.getActivePreset() == nullptr || refuseWhileBusy())
            return;

        const auto name = newPresetNameFor (singleFileName (typed));
        // This has to come before savePreset, because the save job passes no preset name to the
        // processor and works on the current preset.
        processor.addNewPresetAndSetToActive (name, true);
        savePreset (name, processor.getSoundFile().getFullPathName());
        needsFullUpdate.store (true);
    }

    // The preset name only appears in the progress message; what gets written is the processor's
    // current preset, stored for the given sound file.
    void VirorovMainEditor::savePreset (const juce::String& presetName, const juce::String& soundFileName)
    {
        if (refuseWhileBusy())
            return;

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        // The first function runs on the task thread and returns success; the second receives that
        // result. Both capture by value, because this method has returned long before they run.
        ioTask.runTask ("Saving preset " + presetName,
                        [self, soundFileName] { return self != nullptr && self->processor.saveCurrentPreset (soundFileName); },
                        [self, soundFileName] (bool ok)
                        {
                            if (self == nullptr)
                                return;
                            // The preview is rendered only after a successful save. On failure the
                            // popup names the sound's file, with the reason the processor kept
                            // from its last save.
                            if (ok)
                                self->processor.renderPreview();
                            else
                                self->fileIOErrorPopup (juce::File::createFileWithoutCheckingPath (soundFileName), false,
                                                        self->processor.getLastSaveError());
                            self->needsFullUpdate.store (true);
                        });
    }

    // Saves the whole sound under a bare name and lets the processor work out the file, unlike the
    // overload below, which writes to a file the caller has settled.
    void VirorovMainEditor::saveAudio (const juce::String& name)
    {
        if (refuseWhileBusy())
            return;

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        ioTask.runTask ("Saving " + name,
                        [self, name] { return self != nullptr && self->processor.saveCurrentSound (name); },
                        [self, name] (bool ok)
                        {
                            if (self == nullptr)
                                return;
                            // A bare name is not an absolute path, so the popup's File is made
                            // with the call that skips the path check; the plain File constructor
                            // asserts on such text in debug builds.
                            if (ok)
                                self->processor.renderPreview();
                            else
                                self->fileIOErrorPopup (juce::File::createFileWithoutCheckingPath (name), false,
                                                        self->processor.getLastSaveError());
                            self->needsFullUpdate.store (true);
                        });
    }

    // Used when the sound already lives in a file of its own format, so that saving goes back to
    // exactly that file.
    void VirorovMainEditor::saveAudio (const juce::File& file)
    {
        if (refuseWhileBusy())
            return;

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        ioTask.runTask ("Saving " + file.getFullPathName(),
                        [self, file] { return self != nullptr && self->processor.saveCurrentSound (file); },
                        [self, file] (bool ok)
                        {
                            if (self == nullptr)
                                return;
                            if (ok)
                                self->processor.renderPreview();
                            else
                                self->fileIOErrorPopup (file, false, self->processor.getLastSaveError());
                            self->needsFullUpdate.store (true);
                        });
    }

    //==============================================================================
    void VirorovMainEditor::runLoadJob (const juce::String& message, std::function<bool()> job, std::function<void (bool)> completion)
    {
        // Asked before the suspension, so a refused load does not interrupt the sound that is
        // playing.
        if (refuseWhileBusy())
            return;

        // Processing stays suspended from the request until the completion has run; a request
        // the task does not take gives the suspension back at once.
        const bool wasSuspended = processor.isSuspended();
        processor.suspendProcessing (true);

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        auto* p = &processor;
        // The processor is captured apart from the editor, so the suspension can be given back
        // even when the editor was closed during the load.
        const bool started = ioTask.runTask (message, std::move (job), [self, p, wasSuspended, completion] (bool ok)
        {
            // Because of this test the completions passed in may use their own editor pointer
            // without checking it again.
            if (self != nullptr)
                completion (ok);
            // Puts back the earlier state instead of plain false, so a suspension somebody else
            // had asked for survives the load.
            p->suspendProcessing (wasSuspended);
        });

        if (! started)
        {
            // The completion will not run for a job that did not start, so the state is put back
            // here. The second call then tells the user, if the task is busy by now.
            processor.suspendProcessing (wasSuspended);
            refuseWhileBusy();
        }
    }

    // Picks a reader by extension, runs it as a load job and hands the result to the processor.
    // The preset record may be null and is passed through untouched to adoptLoadedSound.
    void VirorovMainEditor::loadAudio (const juce::File& file, std::shared_ptr<PresetFile> record)
    {
        checkPitchDetector();

        // Shared between job and completion: the job fills it, the completion empties it. It is a
        // shared pointer because std::function needs copyable captures, which a unique_ptr to the
        // sound would not allow.
        auto loaded = std::make_shared<LoadedSound>();
        std::function<bool()> job;

        if (fileIsAudioFormat (file) || file.hasFileExtension ("sfz"))
        {
            // The importer delivers its sound through a callback, so the callback parks it in the
            // shared result until the completion can take it over.
            job = [loaded, file]
            {
                AudioImporter importer ([loaded] (std::unique_ptr<Sound> sound, const juce::File& from)
                                        {
                                            loaded->sound = std::move (sound);
                                            loaded->file = from;
                                        });
                const auto ok = fileIsAudioFormat (file) ? importer.importAudio (file) : importer.importSfz (file);
                loaded->failureReason = importer.getFailureReason();
                // Success needs both a good return value and a delivered sound, as the completion
                // moves the sound on without looking at it.
                return ok && loaded->sound != nullptr;
            };
        }
        else if (file.hasFileExtension (Sound::fileExtension))
        {
            job = [loaded, file]
            {
                loaded->sound = Sound::loadFromFile (file, loaded->failureReason);
                loaded->file = file;
                // A sound that was read but holds no presets counts as a failed load.
                return loaded->sound != nullptr && loaded->sound->getNumPresets() > 0;
            };
        }
        else
        {
            // An unknown extension still goes through a job that fails, so the user gets the same
            // error popup and the state is restored along the same path.
            job = [] { return false; };
        }

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        runLoadJob ("Loading " + file.getFullPathName(), std::move (job), [self, loaded, file, record] (bool ok)
        {
            // The processor takes the sound here, on the message thread.
            if (ok)
                ok = self->processor.adoptLoadedSound (std::move (loaded->sound), loaded->file, record);
            // Reached when reading failed and also when the processor turned the sound down.
            if (! ok)
                self->fileIOErrorPopup (file, true, loaded->failureReason);
            // Runs after success and failure alike, so the controls match whatever sound the
            // processor now holds.
            self->audioProcessorChanged (&self->processor);
            self->grabKeyboardFocus();
        });
    }

    // The first entry decides for the whole list. If it is an audio file or a folder, everything
    // is imported together as one sound; if it is anything else, such as an sfz file, that file
    // alone is loaded and the rest is ignored.
    void VirorovMainEditor::loadAudios (const std::vector<juce::File>& files)
    {
        if (files.empty())
            return;

        const auto first = files.front();
        if (! fileIsAudioFormat (first) && ! first.isDirectory())
            return loadAudio (first, nullptr);

        checkPitchDetector();

        auto loaded = std::make_shared<LoadedSound>();
        auto job = [loaded, files]
        {
            AudioImporter importer ([loaded] (std::unique_ptr<Sound> sound, const juce::File& from)
                                    {
                                        loaded->sound = std::move (sound);
                                        loaded->file = from;
                                    });
            // The list goes over unfiltered, folders included, and the importer makes a single
            // sound from it.
            const auto ok = importer.importAudios (files);
            loaded->failureReason = importer.getFailureReason();
            return ok && loaded->sound != nullptr;
        };

        juce::Component::SafePointer<VirorovMainEditor> self (this);
        runLoadJob ("Loading " + first.getFullPathName(), std::move (job), [self, loaded, first] (bool ok)
        {
            if (ok)
                ok = self->processor.adoptLoadedSound (std::move (loaded->sound), loaded->file, nullptr);
            if (! ok)
                self->fileIOErrorPopup (first, true, loaded->failureReason);
            self->audioProcessorChanged (&self->processor);
        });
    }

    // Prefers the record's file on disk, which takes the background path above. A record without
    // an existing file goes straight to the processor and bypasses the load job.
    void VirorovMainEditor::loadAudio (std::shared_ptr<PresetFile> record)
    {
        if (record == nullptr)
            return;

        const auto file = record->GetItemAsFile (false);
        if (file.existsAsFile())
            loadAudio (file, std::move (record));
        else
            processor.loadSound (std::move (record));
    }

    //==============================================================================
    bool VirorovMainEditor::isInterestedInFileDrag (const juce::StringArray& paths)
    {
        // One usable path is enough to accept the drag; filesDropped sorts out the others.
        for (const auto& path : paths)
        {
            const juce::File f (path);
            if (f.isDirectory() || processor.isValidFileExtension (f.getFileExtension()))
                return true;
        }
        return false;
    }

    void VirorovMainEditor::fileDragEnter (const juce::StringArray&, int, int)
    {
        fileDragHover = true;
        repaint();
    }

    void VirorovMainEditor::fileDragExit (const juce::StringArray&)
    {
        fileDragHover = false;
        repaint();
    }

    void VirorovMainEditor::filesDropped (const juce::StringArray& paths, int, int)
    {
        std::vector<juce::File> collected;
        for (const auto& path : paths)
        {
            const juce::File f (path);
            // The same test as in isInterestedInFileDrag, repeated for each path because a mixed
            // drag is accepted as soon as one of its files fits.
            if (f.isDirectory() || processor.isValidFileExtension (f.getFileExtension()))
                collected.push_back (f);
        }
        if (! collected.empty())
            loadAudios (collected);
        fileDragHover = false;
    }
}
