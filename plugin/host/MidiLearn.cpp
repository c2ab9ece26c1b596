/*
 * Keeps a table of controller-to-parameter mappings, runs the dialog that edits it, and applies it
 * to incoming MIDI. While the dialog is open, the audio side drops the controller it sees into one
 * atomic, a timer on the message side shows it, and the button pressed decides whether it becomes
 * a mapping or removes one. Each edit copies the current table, changes the copy and hands it to
 * publish(). The processor being learned doubles as the switch between learning and applying, so
 * it is set last when a session opens and cleared when it ends.
 */
#include "plugin/host/MidiLearn.h"

#include "plugin/host/MixerNodeProcessor.h"

#include <algorithm>

namespace
{
    const char* const controllerEditorName = "MIDI_CC";

    enum DialogResult { okResult = 0, cancelResult = 1, removeResult = 2 };
}

MidiLearn::MidiLearn()
{
    // Publishing an empty table at once means the audio thread can dereference the published
    // pointer without a null check.
    currentTable = std::make_unique<const Table>();
    published.store (currentTable.get());

    // The dialog is a window: it is built when first needed, so graphs that never learn
    // (and the render process) make none.
    canShowDialog = juce::MessageManager::existsAndIsCurrentThread();
}

// Returns false when no dialog can be had; callers must then leave learnDialog alone, as it is
// still null.
bool MidiLearn::ensureDialog()
{
    if (learnDialog != nullptr)
        return true;

    if (! canShowDialog || ! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    learnDialog = std::make_unique<juce::AlertWindow> (TRANS ("MIDI Learn"),
                                                       TRANS ("Move the MIDI controller you wish to assign."),
                                                       juce::MessageBoxIconType::NoIcon);
    learnDialog->addTextEditor (controllerEditorName, {});
    learnDialog->getTextEditor (controllerEditorName)->setReadOnly (true);
    learnDialog->addButton (TRANS ("OK"), okResult, juce::KeyPress (13));
    learnDialog->addButton (TRANS ("Cancel"), cancelResult, juce::KeyPress (27));
    learnDialog->addButton (TRANS ("Remove"), removeResult, juce::KeyPress (127));
    learnDialog->setAlwaysOnTop (true);
    return true;
}

MidiLearn::~MidiLearn()
{
    // The timer callback writes to the dialog, so it has to stop before the dialog goes.
    stopTimer();
    learnDialog.reset();

    // The owner stops processing first; this only waits out a read that has just begun.
    while (readers.load() != 0)
        juce::Thread::yield();
}

//==============================================================================
std::pair<MidiLearn::Table::const_iterator, MidiLearn::Table::const_iterator>
MidiLearn::rangeOf (const Table& table, juce::AudioProcessor* processor)
{
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // promise; the table is sorted by this same order, so both binary searches depend on it.
    const auto less = std::less<juce::AudioProcessor*>();
    const auto first = std::lower_bound (table.begin(), table.end(), processor,
                                         [&] (const Entry& e, juce::AudioProcessor* p) { return less (e.processor, p); });
    const auto last = std::upper_bound (first, table.end(), processor,
                                        [&] (juce::AudioProcessor* p, const Entry& e) { return less (p, e.processor); });
    return { first, last };
}

int MidiLearn::GetMapping (juce::AudioProcessor* processor, int parameterIndex) const
{
    const juce::ScopedLock sl (editLock);
    const auto [first, last] = rangeOf (*currentTable, processor);

    for (auto it = first; it != last; ++it)
        if (parameterOf (it->value) == parameterIndex)
            return it->value;

    return -1;
}

bool MidiLearn::IsMappingExist (juce::AudioProcessor* processor, int value) const
{
    const juce::ScopedLock sl (editLock);
    const auto [first, last] = rangeOf (*currentTable, processor);
    return std::any_of (first, last, [value] (const Entry& e) { return e.value == value; });
}

void MidiLearn::AssignMapping (juce::AudioProcessor* processor, int value)
{
    const juce::ScopedLock sl (editLock);

    // A duplicate leaves the table untouched. The nested call takes editLock again, which works
    // because juce::CriticalSection is re-entrant.
    if (IsMappingExist (processor, value))
        return;

    auto next = std::make_unique<Table> (*currentTable);
    // The end of the processor's range keeps the table sorted and puts the newest mapping last.
    // Adding the offset to begin() turns the const iterator into one that insert can use on the
    // copy.
    const auto insertAt = next->begin() + (rangeOf (*next, processor).second - next->cbegin());
    next->insert (insertAt, Entry { processor, value });
    publish (std::move (next));
}

void MidiLearn::DeleteMapping (juce::AudioProcessor* processor, int value)
{
    const juce::ScopedLock sl (editLock);

    if (! IsMappingExist (processor, value))
        return;

    auto next = std::make_unique<Table> (*currentTable);
    next->erase (std::remove_if (next->begin(), next->end(),
                                 [&] (const Entry& e) { return e.processor == processor && e.value == value; }),
                 next->end());
    publish (std::move (next));
}

void MidiLearn::DeleteMappingsOf (juce::AudioProcessor* processor)
{
    const juce::ScopedLock sl (editLock);
    const auto [first, last] = rangeOf (*currentTable, processor);

    if (first == last)
        return;

    auto next = std::make_unique<Table> (*currentTable);
    next->erase (std::remove_if (next->begin(), next->end(),
                                 [&] (const Entry& e) { return e.processor == processor; }),
                 next->end());
    publish (std::move (next));
}

std::vector<std::pair<juce::AudioProcessor*, int>> MidiLearn::getAllMappings() const
{
    const juce::ScopedLock sl (editLock);
    std::vector<std::pair<juce::AudioProcessor*, int>> all;

    for (const auto& e : *currentTable)
        all.emplace_back (e.processor, e.value);

    return all;
}

void MidiLearn::AssignCurrentMapping()
{
    // One load supplies both halves, so channel and number belong to the same message. With
    // nothing learned both unpack to -1 and no edit follows; controller 0 is valid, hence the test
    // for >= 0.
    const int learned = learnedController.load();
    const int channel = learnedChannelOf (learned), controller = learnedNumberOf (learned);

    if (channel >= 0 && controller >= 0)
        AssignMapping (learnProcessor.load(), makeMapping (channel, controller, learnParameterIndex));
}

void MidiLearn::DeleteCurrentMapping()
{
    const int learned = learnedController.load();
    const int channel = learnedChannelOf (learned), controller = learnedNumberOf (learned);

    if (channel >= 0 && controller >= 0)
        DeleteMapping (learnProcessor.load(), makeMapping (channel, controller, learnParameterIndex));
}

// Call with editLock held. The new table must be visible before the old one is retired and the
// readers are counted: a reader that arrives after a count of zero can then find nothing but the
// new table.
void MidiLearn::publish (std::unique_ptr<const Table> next)
{
    published.store (next.get());
    retired.push_back (std::move (currentTable));
    currentTable = std::move (next);
    freeRetiredTables();
}

void MidiLearn::freeRetiredTables()
{
    // Taken here as well because the timer and finishLearning() come in without the lock. If a
    // reader is active, the tables stay in the list until a later call.
    const juce::ScopedLock sl (editLock);

    // A reader that counted itself in after the swap above reads the new table; when none is
    // counted in now, nobody can still hold an old one.
    if (readers.load() == 0)
        retired.clear();
}

//==============================================================================
void MidiLearn::ShowMappings (juce::AudioProcessor* processor, int parameterIndex, juce::Component* component)
{
    if (! ensureDialog())
        return;

    // One dialog serves all parameters, so a session still open is ended as if cancelled before
    // the next begins.
    if (learnProcessor.load() != nullptr)
        finishLearning();

    ++sessionId;
    learnParameterIndex = parameterIndex;
    learnComponent = component;

    const int mapping = GetMapping (processor, parameterIndex);
    // Mapping 17235971 (channel 1, controller 7, parameter 3) becomes 1 << 8 | 7 = 263; without a
    // mapping, -1 shows an empty field.
    learnedController.store (mapping > 0 ? packLearned (channelOf (mapping), controllerOf (mapping)) : -1);

    // Stored after learnedController, because from here on the audio thread may overwrite that
    // value; the other order could wipe out a controller just learned.
    learnProcessor.store (processor);
    showLearnedController();
    startTimer (20);
    runDialog();
}

void MidiLearn::runDialog()
{
    if (auto* c = learnComponent.getComponent())
        learnDialog->centreAroundComponent (c, 350, 184);

    const juce::WeakReference<MidiLearn> self (this);
    const int session = sessionId;

    // The final false keeps the window alive after dismissal, since learnDialog owns it and reuses
    // it. The weak reference covers a callback that arrives after this object has gone.
    learnDialog->enterModalState (true, juce::ModalCallbackFunction::create ([self, session] (int result)
    {
        if (auto* learn = self.get())
            learn->dialogClosed (session, result);
    }), false);
}

void MidiLearn::dialogClosed (int session, int result)
{
    // Closing a session from finishLearning() also triggers its callback later; the number stops
    // that late result from acting on a newer session.
    if (session != sessionId || learnProcessor.load() == nullptr)
        return;

    if (result == removeResult)
    {
        // The session stays open after a removal: the field is emptied and the dialog runs again
        // under the same session number, still learning.
        DeleteCurrentMapping();
        learnedController.store (-1);
        showLearnedController();
        runDialog();
        return;
    }

    if (result == okResult)
        AssignCurrentMapping();

    finishLearning();
}

void MidiLearn::finishLearning()
{
    stopTimer();
    learnProcessor.store (nullptr);
    learnParameterIndex = -1;
    learnedController.store (-1);

    // Leaves the modal state with an explicit cancel before hiding the window, so the result
    // delivered is not okResult, which is 0.
    if (learnDialog->isCurrentlyModal (false))
        learnDialog->exitModalState (cancelResult);

    learnDialog->setVisible (false);
    freeRetiredTables();
}

void MidiLearn::showLearnedController()
{
    const int learned = learnedController.load();
    const int channel = learnedChannelOf (learned), controller = learnedNumberOf (learned);
    const auto text = (channel < 0 || controller < 0)
                          ? juce::String()
                          : "MIDI Channel " + juce::String (channel) + " CC " + juce::String (controller);

    auto* editor = learnDialog->getTextEditor (controllerEditorName);

    // The timer calls this every 20 ms, so an unchanged text is not set again.
    if (editor->getText() != text)
        editor->setText (text, false);
}

void MidiLearn::timerCallback()
{
    showLearnedController();
    freeRetiredTables();
}

//==============================================================================
void MidiLearn::ProcessMappings (juce::AudioProcessorGraph* graph, juce::MidiBuffer& midi)
{
    if (graph == nullptr || midi.isEmpty())
        return;

    // Mappings are keyed by the hosted processor, so a wrapped node is unwrapped before the
    // lookup.
    for (auto* node : graph->getNodes())
        ProcessMappings (MixerNodeProcessor::getPluginProcessor (node->getProcessor()), midi);
}

void MidiLearn::ProcessMappings (juce::AudioProcessor* processor, juce::MidiBuffer& midi)
{
    if (processor == nullptr || midi.isEmpty())
        return;

    // Counting in must come before loading the table pointer, or the table could be freed between
    // the two steps.
    const ReadScope scope (readers);
    const Table& table = *published.load();
    auto* const learning = learnProcessor.load();
    const auto [first, last] = rangeOf (table, processor);

    // A processor without mappings must still go on while a dialog is open, as it may be the one
    // being learned.
    if (learning == nullptr && first == last)
        return;

    const auto& parameters = processor->getParameters();

    for (const auto metadata : midi)
    {
        // Read the raw bytes: building a message object could allocate for long system messages.
        const auto* bytes = metadata.data;

        // The length test comes first, so the three bytes read below exist. Status 0xB0 to 0xBF is
        // a controller message on one of 16 channels.
        if (metadata.numBytes < 3 || (bytes[0] & 0xF0) != 0xB0)
            continue;

        // Status 0xB2 gives 2 + 1 = channel 3, matching the 1-based channel in the mappings.
        const int channel = (bytes[0] & 0x0F) + 1;
        const int controller = bytes[1] & 0x7F;

        if (learning == processor)
        {
            learnedController.store (packLearned (channel, controller));
            return;
        }

        if (learning != nullptr)
            return;

        // Scales 0..127 to the normalised 0..1 that parameters take; 64 gives about 0.504.
        const float value = (float) (bytes[2] & 0x7F) / 127.0f;

        for (auto it = first; it != last; ++it)
        {
            if (channelOf (it->value) != channel || controllerOf (it->value) != controller)
                continue;

            // The JUCE array answers null for an index out of range, so a mapping beyond the
            // processor's parameters is passed over.
            if (auto* parameter = parameters[parameterOf (it->value)])
                parameter->setValueNotifyingHost (value);
        }
    }
}
