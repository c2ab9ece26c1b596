#pragma once

// MIDI learn of one effect-chain graph: a controller on a channel drives a parameter of a
// processor (a hosted plug-in, or the sampler itself). A mapping value packs
//     channel (1..16) << 24 | controller (0..127) << 16 | parameter index (0..65535)
// and is therefore always above 0.
//
// The message thread edits the mappings by building a new immutable table and swapping it in;
// the audio thread only reads the table it finds, without locks or allocation. Replaced tables
// are freed on the message thread once no audio-thread read can still be using them.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class MidiLearn : private juce::Timer
{
public:
    /** Made on the message thread, the table can show the "MIDI Learn" dialog (built on first
        use); made elsewhere, it has none and ShowMappings does nothing. */
    MidiLearn();
    ~MidiLearn() override;

    static int makeMapping (int channel, int controller, int parameterIndex) noexcept
    {
        return (channel << 24) | ((controller & 0xFF) << 16) | (parameterIndex & 0xFFFF);
    }

    static int channelOf (int mapping) noexcept     { return mapping >> 24; }
    static int controllerOf (int mapping) noexcept  { return (mapping >> 16) & 0xFF; }
    static int parameterOf (int mapping) noexcept   { return mapping & 0xFFFF; }

    //==============================================================================
    // Message thread.

    /** Opens the dialog for one parameter. It shows the parameter's mapping, if any, and then
        the last controller that reaches the processor. "OK" adds the shown controller beside
        any mapping the parameter has, "Remove" deletes the shown mapping and asks again,
        "Cancel" leaves things as they are. Returns at once; the dialog runs asynchronously. */
    void ShowMappings (juce::AudioProcessor* processor, int parameterIndex, juce::Component* component);

    /** The first mapping of the processor for that parameter, or -1. */
    int GetMapping (juce::AudioProcessor* processor, int parameterIndex) const;
    bool IsMappingExist (juce::AudioProcessor* processor, int value) const;
    void AssignMapping (juce::AudioProcessor* processor, int value);
    void DeleteMapping (juce::AudioProcessor* processor, int value);
    void AssignCurrentMapping();
    void DeleteCurrentMapping();

    /** Drops every mapping of a processor that leaves the graph. Call it before the processor
        is deleted, so a new processor at the same address inherits nothing. */
    void DeleteMappingsOf (juce::AudioProcessor* processor);

    /** All mappings in table order (by processor, then in order of assignment). */
    std::vector<std::pair<juce::AudioProcessor*, int>> getAllMappings() const;

    /** The dialog, once ShowMappings has built it (for the views and tests). */
    juce::AlertWindow* getLearnDialog() const noexcept  { return learnDialog.get(); }
    bool isLearning() const noexcept                    { return learnProcessor.load() != nullptr; }

    //==============================================================================
    // Audio thread. Neither waits nor allocates; the MIDI buffer is left as it is.

    /** Applies the mappings of every node's processor (plug-ins behind node wrappers included).
        The graph's node set must not change meanwhile: call it under the graph's callback
        lock, which node changes also hold. */
    void ProcessMappings (juce::AudioProcessorGraph* graph, juce::MidiBuffer& midi);

    /** Applies the processor's mappings, or, while its dialog is open, learns the first
        controller. While any dialog is open, nothing is applied. */
    void ProcessMappings (juce::AudioProcessor* processor, juce::MidiBuffer& midi);

private:
    struct Entry
    {
        juce::AudioProcessor* processor;
        int value;
    };

    /** Immutable once published: sorted by processor, in order of assignment within one. */
    using Table = std::vector<Entry>;

    static std::pair<Table::const_iterator, Table::const_iterator> rangeOf (const Table&, juce::AudioProcessor*);

    bool ensureDialog();
    void publish (std::unique_ptr<const Table> next);
    void freeRetiredTables();
    void runDialog();
    void dialogClosed (int sessionId, int result);
    void finishLearning();
    void showLearnedController();
    void timerCallback() override;

    // The audio thread counts itself in while it reads a table.
    struct ReadScope
    {
        explicit ReadScope (std::atomic<int>& r) noexcept : readers (r) { readers.fetch_add (1); }
        ~ReadScope() { readers.fetch_sub (1); }
        std::atomic<int>& readers;
    };

    juce::CriticalSection editLock;                 // serialises edits; never taken by the audio thread
    std::unique_ptr<const Table> currentTable;
    std::atomic<const Table*> published { nullptr };
    std::atomic<int> readers { 0 };
    std::vector<std::unique_ptr<const Table>> retired;

    std::atomic<juce::AudioProcessor*> learnProcessor { nullptr };
    int learnParameterIndex = -1;
    // The channel and controller of the last controller message seen while learning, packed
    // so the message thread never reads the channel of one message with the number of another.
    std::atomic<int> learnedController { -1 };
    static int packLearned (int channel, int controller) noexcept   { return (channel << 8) | controller; }
    static int learnedChannelOf (int learned) noexcept              { return learned < 0 ? -1 : learned >> 8; }
    static int learnedNumberOf (int learned) noexcept               { return learned < 0 ? -1 : learned & 0xFF; }
    bool canShowDialog = false;
    std::unique_ptr<juce::AlertWindow> learnDialog;
    juce::Component::SafePointer<juce::Component> learnComponent;
    int sessionId = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearn)
    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
