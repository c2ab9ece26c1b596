/*
 * Shows the project list one row per project and keeps a single checked row, held both in
 * checkedIndex and as the list's selection. The list is its own model: the framework asks it for
 * the row count and row components, and each request fetches the projects afresh. Presses on a
 * row, its toggle or the list all end in click(), which stores the index, refreshes the rows and
 * then sends the message.
 */
#include "client/ui/kit/lists/KVCheckedListBox.h"

#include "client/model/records/KorvanthellProject.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "platform/KVUtf8.h"

namespace
{
    // One function shared by all lists, so setting it affects each of them; while it is empty,
    // projects() asks the project manager.
    std::function<std::vector<KorvanthellProject>()>& projectSource()
    {
        static std::function<std::vector<KorvanthellProject>()> source;
        return source;
    }
}

KVCLBRowComponent::KVCLBRowComponent (KVCheckedListBox& list, const juce::String& title, long long id)
    : juce::Component (title), text (title.toStdString()), projectId (id), owner (list)
{
    toggle.addListener (this);
    addAndMakeVisible (toggle);
}

KVCLBRowComponent::~KVCLBRowComponent()
{
    toggle.removeListener (this);
}

void KVCLBRowComponent::setText (const std::string& title)
{
    text = title;
}

void KVCLBRowComponent::setChecked (bool checked)
{
    toggle.setToggleState (checked, juce::dontSendNotification);
}

void KVCLBRowComponent::buttonClicked (juce::Button*)
{
    owner.click ((long) row);
}

void KVCLBRowComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        owner.click ((long) row);
}

void KVCLBRowComponent::resized()
{
    // In a row 300 wide and 33 high the toggle sits at x 268, y 8.
    if (getWidth() >= 1)
        toggle.setBounds (getWidth() - 32, (getHeight() - 16) / 2, 16, 16);
}

void KVCLBRowComponent::paint (juce::Graphics& g)
{
    g.fillAll (toggle.getToggleState() ? juce::Colour::greyLevel (0.85f) : juce::Colours::white);
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    g.setColour (KVAppColours::CheckedListBoxTextColour);
    // Text starts at 16 and ends 16 short of the toggle; the lower limit covers a toggle not yet
    // placed.
    g.drawText (KVUtf8::text (text), 16, 0, juce::jmax (0, toggle.getX() - 32), getHeight(),
                juce::Justification::centredLeft, true);
}

KVCheckedListBox::KVCheckedListBox() : juce::ListBox ({}, nullptr)
{
    setModel (this);
    setRowHeight (33);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

KVCheckedListBox::~KVCheckedListBox()
{
    // The model base is destroyed before the ListBox base, so the list must drop its pointer here.
    setModel (nullptr);
}

void KVCheckedListBox::useProjectSource (std::function<std::vector<KorvanthellProject>()> source)
{
    projectSource() = std::move (source);
}

std::vector<KorvanthellProject> KVCheckedListBox::projects()
{
    if (auto& source = projectSource())
        return source();
    return IProjectManager::GetManager()->accessProjectList();
}

void KVCheckedListBox::click (long row)
{
    if (row == checkedIndex)
        return;

    checkedIndex = row;
    juce::SparseSet<int> only;
    // The range's end is exclusive: row 2 gives 2 to 3.
    only.addRange ({ (int) row, (int) row + 1 });
    setSelectedRows (only, juce::dontSendNotification);
    updateContent();
    // Sent last, so that a receiver reads the new checkedIndex.
    sendActionMessage ("FillBranch");
}

// Moves checkedIndex along with the selection, but sends no message.
void KVCheckedListBox::selectRow (int row, bool dontScroll, bool deselectOthersFirst)
{
    checkedIndex = row;
    juce::ListBox::selectRow (row, dontScroll, deselectOthersFirst);
}

void KVCheckedListBox::uncheckedAll()
{
    checkedIndex = -1;
    setSelectedRows ({}, juce::dontSendNotification);
    updateContent();
}

int KVCheckedListBox::getNumRows()
{
    return (int) projects().size();
}

// The list hands over ownership of the existing component: it is either returned, filled with the
// new row's data, or deleted here.
juce::Component* KVCheckedListBox::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    const auto list = projects();
    if (row < 0 || row >= (int) list.size())
    {
        delete existing;
        return nullptr;
    }

    const auto& project = list[(size_t) row];
    auto* rowComponent = dynamic_cast<KVCLBRowComponent*> (existing);
    if (rowComponent != nullptr)
    {
        rowComponent->setText (project.getName().toStdString());
        rowComponent->projectId = project.getUuid();
    }
    else
    {
        delete existing;
        rowComponent = new KVCLBRowComponent (*this, project.getName(), project.getUuid());
    }

    rowComponent->setChecked (isRowSelected);
    rowComponent->row = row;
    rowComponent->repaint();
    return rowComponent;
}

void KVCheckedListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        click (row);
}

void KVCheckedListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVCheckedListBox::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the rows, which would otherwise cover the border.
    g.setColour (KVAppColours::TableListBoxBorderColour);
    g.drawRect (getLocalBounds(), 1);
}
