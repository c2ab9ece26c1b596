#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class IconButton;
class KVUser;

/** The share box's recipient picker: a title and one toggling chip per contact, in two
    columns 39 px apart. */
class KVRPickUsersContainer : public juce::Component
{
public:
    explicit KVRPickUsersContainer (const juce::String& name);
    ~KVRPickUsersContainer() override;

    /** Appends a chip for the user; an empty nick shows as the picker's name and the number
        of chips before it. */
    void addItem (KVUser* user);
    void clearItems();
    void reDrawItems();
    /** The bottom of the last chip, or of the title when there is none. */
    int calculate_height() const;
    /** The users of the chips that are on, in chip order. */
    std::vector<KVUser*> getSelectedUsers() const;

    const juce::Array<IconButton*>& getUserButtons() const  { return userButtons; }
    juce::Label& getTitleLabel()                             { return titleLabel; }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    juce::Label titleLabel { "new label" };
    juce::Array<IconButton*> userButtons;   // children of the picker, deleted by clearItems

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRPickUsersContainer)
};
