/*
 * A list box that serves as its own model and gets a row component for an invitation from the
 * factory in KVChatHooks. The owner fills the rows first and then calls updateContent(), which
 * leads the list box to ask refreshComponentForRow for the rows on screen.
 */
#include "client/ui/chat/invites/KVITListBoxes.h"

#include "client/model/records/KVInvite.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/KVChatImages.h"

ListBoxAndModelInterface::ListBoxAndModelInterface (bool receivedList)
    : juce::ListBox (receivedList ? "receivedList" : "sentList", nullptr), received (receivedList)
{
    setModel (this);
    setRowHeight (82);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

ListBoxAndModelInterface::~ListBoxAndModelInterface()
{
    // The model base is destroyed before the list box base, which would otherwise be left with a
    // pointer to it.
    setModel (nullptr);
}

juce::Component* ListBoxAndModelInterface::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list box can ask for a row past the end; a component passed in is then this method's to
    // delete.
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    const auto& factory = KVChatHooks::inviteRows();
    const auto& invite = rows[(size_t) row];

    if (existing != nullptr)
    {
        // The received list hands its record to the row it has and always keeps it.
        if (received)
            factory.setInvite (*existing, invite);
        // A sent row is kept while it already holds this record; otherwise it is deleted and built
        // anew below.
        if (factory.getInvite (*existing) == invite)
        {
            existing->resized();
            existing->repaint();
            return existing;
        }
        delete existing;
    }

    auto* made = factory.create (*this, received);
    if (received)
    {
        factory.addButton (*made, "receivedAcceptImageButton", 34, 22, KVChatImages::get (KVChatImages::Kind::accept));
        factory.addButton (*made, "receivedDeclineImageButton", 34, 22, KVChatImages::get (KVChatImages::Kind::decline));
        factory.addButton (*made, "receivedHideImageButton", 34, 22, KVChatImages::get (KVChatImages::Kind::hide));
    }
    factory.setInvite (*made, invite);
    return made;
}

void ListBoxAndModelInterface::removeInvite (const KVInvite* invite)
{
    // Compares addresses, so another record with the same id stays.
    rows.erase (std::remove_if (rows.begin(), rows.end(), [invite] (const InvitePtr& r) { return r.get() == invite; }), rows.end());
}

void scrollToInviteId (ListBoxAndModelInterface* list, unsigned long long id)
{
    if (list == nullptr)
        return;
    const auto& rows = list->getRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != nullptr && (juce::int64) rows[i]->GetID() == (juce::int64) id)
        {
            list->scrollToEnsureRowIsOnscreen ((int) i);
            return;
        }
}
