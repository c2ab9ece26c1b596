#pragma once

#include "client/projects/IProjectManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The common base of the two invitation lists: a list box that is its own model. */
class ListBoxAndModelInterface : public juce::ListBox,
                                 public juce::ListBoxModel
{
public:
    using InvitePtr = IProjectManager::InvitePtr;

    explicit ListBoxAndModelInterface (bool receivedList);
    ~ListBoxAndModelInterface() override;

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    void setRows (std::vector<InvitePtr> invitations) { rows = std::move (invitations); }
    const std::vector<InvitePtr>& getRows() const { return rows; }
    /** Takes every row of this record out; the caller then calls updateContent(). */
    void removeInvite (const KVInvite* invite);

    const bool received;

protected:
    std::vector<InvitePtr> rows;   // shared with the project service, never changed here
};

/** The invitations the user sent. */
class KVITSentListBox : public ListBoxAndModelInterface
{
public:
    KVITSentListBox() : ListBoxAndModelInterface (false) {}
};

/** The invitations the user received and has not answered, with accept, decline and hide. */
class KVITReceivedListBox : public ListBoxAndModelInterface
{
public:
    KVITReceivedListBox() : ListBoxAndModelInterface (true) {}
};

/** Scrolls the list to the first row of the invitation with this id; nothing without one. */
void scrollToInviteId (ListBoxAndModelInterface* list, unsigned long long id);
