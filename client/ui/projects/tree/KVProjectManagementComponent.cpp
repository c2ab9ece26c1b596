/*
 * Lists the contributors of a project or of one branch with a rights button each, and sends the
 * right picked in a popup to the server. A pick goes from the row's button through the popup's
 * choose() to chooseRight(), whose worker calls setRight() and then broadcasts; the broadcast
 * makes the dialog reload through startUpdate() and applyUpdate(). update() rebuilds `rows`, which
 * the list, its row components and the popup read by index through getRows(). Workers leave the
 * components to the message thread.
 */
#include "client/ui/projects/tree/KVProjectManagementComponent.h"

#include "client/library/ImageCacher.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/WorkerLauncher.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"
#include "platform/KVBroadcastBus.h"

namespace
{
    constexpr int dialogRowHeight = 33;

    // The fallback is static because a reference to it is returned.
    const juce::Font& appFont()
    {
        static const juce::Font fallback (15.0f);
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
            return look->getFont();
        return fallback;
    }
}

juce::String UpFirstSimbol (juce::String text)
{
    if (text.isEmpty())
        return text;
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

void KVAppLookAndFeel_forTextButtons::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool)
{
    auto font = appFont();
    if (isMouseOverButton)
        font = font.boldened();
    // The bold face is chosen before the text is measured, since bold text is wider and would be
    // cut off at the plain width.
    g.setFont (font);
    g.setColour (juce::Colours::black);
    const auto text = button.getButtonText();
    const int width = font.getStringWidth (text);
    const int height = (int) font.getHeight();
    // The text ends 5 pixels before the right edge: in a button 99 wide, a text of 30 starts at 99
    // - 30 - 5 = 64.
    g.drawText (text, button.getWidth() - width - 5, (dialogRowHeight - height) / 2, width, height,
                juce::Justification::centredLeft, false);
}

//==============================================================================
KVProjectManagementComponent::KVProjectManagementComponent (const KorvanthellProject* p, const KVBranch* b)
{
    // The branch decides which project counts: the service's record comes first, and the project
    // passed in is taken only if its id is the branch's. With neither, `project` stays empty and
    // the dialog has no rows.
    if (b != nullptr)
    {
        branch = *b;
        // The dialog shows the contributors the project service knows for the branch's project.
        if (auto known = ProjectManager::getInstance()->getProjectByID (b->getProjectID()))
            project = *known;
        else if (p != nullptr && p->getUuid() == b->getProjectID())
            project = *p;
    }
    else if (p != nullptr)
    {
        project = *p;
    }

    KVBroadcastBus::getInstance().registerBroadcastListener (this);
    ImageCacher::getInstance()->addActionListener (this);

    // The first update() already sets the size and so runs resized() before the list exists, which
    // is why both methods test the list for null.
    indicator = new LoadingAnimating();
    update ("?", true);

    titleLabel.setText (branch.has_value() ? branch->getName() : juce::String ("Manage rights"), juce::dontSendNotification);
    titleLabel.setFont (titleLabel.getFont().boldened());
    addAndMakeVisible (titleLabel);

    const auto cross = KVProjectRowImages::close();
    closeButton.setImages (false, true, true, cross, 0.6f, juce::Colours::transparentBlack, cross, 0.8f,
                           juce::Colours::transparentBlack, cross, 1.0f, juce::Colours::transparentBlack);
    closeButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    listBox = std::make_unique<ListBox> (*this);
    addAndMakeVisible (*listBox);
    addChildComponent (emptyLabel);
    addChildComponent (*indicator);

    // While nothing is known yet the indicator turns in place of the rows.
    emptyLabel.setVisible (false);
    // The first update() has hidden the indicator and, for an empty list, shown the label; both
    // are set again here. applyUpdate() brings the label back if the list stays empty.
    indicator->setVisible (rows.empty());
    if (getWidth() == 0)
        setSize (280, 68);

    startUpdate();
    // The size was set while the list was still missing, and setting the same size again lays
    // nothing out, so the children are placed by an explicit call.
    resized();
}

KVProjectManagementComponent::~KVProjectManagementComponent()
{
    // Asking without creating keeps a dialog that closes during shutdown from bringing the cache
    // back to life.
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    KVBroadcastBus::getInstance().deregisterBroadcastListener (this);
    closeButton.removeListener (this);
    listBox.reset();
}

juce::ListBox& KVProjectManagementComponent::getListBox()
{
    return *listBox;
}

juce::StringArray KVProjectManagementComponent::getChoices() const
{
    // The order is that of the popup's rows. chooseRight() sends these words in lower case, and
    // setRight() compares the branch ones literally, so a new wording has to be changed there too.
    return isBranchDialog() ? juce::StringArray { "Write", "Read", "None" } : juce::StringArray { "Editor", "Collaborator", "Viewer" };
}

// Contributors without a user, the creator of the branch and, in a project dialog, the master get
// no row. A row index is therefore a place in `rows`, not in the project's contributors.
void KVProjectManagementComponent::update (const juce::String& text, bool flag)
{
    const auto before = rows.size();
    rows.clear();

    if (project.has_value())
    {
        for (const auto& [user, role] : project->getContributors (false))
        {
            if (user == nullptr)
                continue;

            if (branch.has_value())
            {
                if (user->GetId() == branch->getUserID())
                    continue;

                auto right = text;
                // The branch's access list overrides the text user by user. With "none" as the
                // text, a user whose entry says "read" shows "Read" and one without an entry shows
                // "None".
                if (! flag)
                    for (const auto& entry : branchRights)
                        if (entry.user != nullptr && entry.user->GetId() == user->GetId())
                        {
                            right = entry.access;
                            break;
                        }
                // An access the server reports as neither read nor write has no name.
                rows.push_back ({ user, right.isEmpty() ? juce::String ("unknown") : UpFirstSimbol (right) });
            }
            else if (role.toLowerCase() != "master")
            {
                rows.push_back ({ user, UpFirstSimbol (flag ? text : role) });
            }
        }
    }

    // The height follows the number of rows: three give 35 + 33 * 3 = 134, and an empty list keeps
    // one row's space for the label, 35 + 33 = 68. An unchanged number of rows keeps the size.
    if (rows.empty() || rows.size() != before)
    {
        const int n = (int) rows.size();
        setSize (280, 35 + dialogRowHeight * n + (n == 0 ? dialogRowHeight : 0));
        emptyLabel.setVisible (rows.empty());
        if (indicator != nullptr)
            indicator->setVisible (false);
    }

    if (listBox != nullptr)
    {
        listBox->updateContent();
        for (int i = 0; i < (int) rows.size(); ++i)
            if (auto* row = dynamic_cast<ListBox::RowComponent*> (listBox->getComponentForRowNumber (i)))
                row->update();
    }
}

void KVProjectManagementComponent::startUpdate()
{
    const int generation = ++updateGeneration;
    auto projectCopy = project;
    auto branchCopy = branch;
    juce::Component::SafePointer<KVProjectManagementComponent> self (this);

    WorkerLauncher::start ("KVProjectManagementUpdateThread", [self, generation, projectCopy, branchCopy]() mutable
    {
        // Both stay empty when nothing could be loaded. applyUpdate() then keeps the contributors
        // it has, but takes missing rights as an empty access list.
        std::optional<KorvanthellProject::Contributors> contributors;
        std::optional<std::vector<ProjectManager::RigthsStruct>> rights;

        if (projectCopy.has_value())
        {
            auto* service = ProjectManager::getInstance();
            // A project dialog asks for the contributors each time, since their roles are what it
            // shows. A branch dialog needs only the users and asks just when they were not loaded
            // yet.
            if (! projectCopy->getContributorsWereLoaded() || ! branchCopy.has_value())
                service->updateProjectContributors (&*projectCopy, false);
            if (projectCopy->getContributorsWereLoaded())
                contributors = projectCopy->getContributors (false);

            if (branchCopy.has_value())
            {
                try
                {
                    rights = service->getUsersRightsOfBranch ((juce::uint64) projectCopy->getUuid(), (juce::uint64) branchCopy->getID());
                }
                catch (...)
                {
                    // Shown as "none" for everybody: the dialog cannot tell more.
                }
            }
        }

        // The worker only passes `self` along. It is looked up on the message thread, where
        // components are deleted, so the dialog cannot vanish between the test and the call.
        juce::MessageManager::callAsync ([self, generation, contributors, rights]
        {
            if (auto* dialog = self.getComponent())
                dialog->applyUpdate (generation, contributors, rights);
        });
    });
}

// With reloads 1 and 2 started, updateGeneration is 2, and the result of 1 is dropped whether it
// arrives before or after that of 2.
void KVProjectManagementComponent::applyUpdate (int generation, std::optional<KorvanthellProject::Contributors> contributors,
                                                std::optional<std::vector<ProjectManager::RigthsStruct>> rights)
{
    // An older reload that ends after a newer one has nothing newer to tell.
    if (generation != updateGeneration)
        return;

    ++updatesApplied;
    if (contributors.has_value() && project.has_value())
        project->setContributors (*contributors);
    if (branch.has_value())
        branchRights = rights.value_or (std::vector<ProjectManager::RigthsStruct>());

    // The text reaches only branch rows without an access entry; project rows show the
    // contributor's role.
    update ("none", false);
    resized();
}

void KVProjectManagementComponent::chooseRight (int rowIndex, const juce::String& right)
{
    if (rowIndex < 0 || rowIndex >= (int) rows.size() || rows[(size_t) rowIndex].user == nullptr)
        return;

    // A user the user cache has not downloaded yet has no id to send.
    if (rows[(size_t) rowIndex].user->GetId() == 0)
        return;

    Change change;
    change.branchDialog = branch.has_value();
    change.projectId = project.has_value() ? project->getUuid() : (branch.has_value() ? branch->getProjectID() : 0);
    change.userId = rows[(size_t) rowIndex].user->GetId();
    change.right = right.toLowerCase();
    if (branch.has_value())
    {
        change.branch = *branch;
        // Having an entry at all, whatever access it names, makes setRight() change the right
        // instead of adding one.
        for (const auto& entry : branchRights)
            if (entry.user != nullptr && entry.user->GetId() == change.userId)
                change.userHasAccess = true;
    }

    WorkerLauncher::start ("KVProjectManagementOperationThread", [change]
    {
        setRight (change);
        // The message goes out without a look at the outcome of the call: the reload it starts
        // shows the rights as the service then reports them.
        if (! WorkerLauncher::stopRequested())
            KVBroadcastBus::getInstance().broadcastMessage (doneOperationMessage);
    });

    // Turns every row to "?", not just the chosen one, which hides all rights buttons until the
    // reload arrives. `change` has to be filled before, because this rebuilds `rows`.
    update ("?", true);
}

// Static, so the worker needs no dialog. A project role goes to the service as it is. For a
// branch, "none" deletes the access, "read" and "write" change an entry or add a missing one, and
// other text sends nothing.
void KVProjectManagementComponent::setRight (const Change& change)
{
    auto* service = ProjectManager::getInstance();
    const auto userId = (juce::uint64) change.userId;
    const auto projectId = (juce::uint64) change.projectId;

    if (! change.branchDialog)
    {
        service->manageRightsOnProject (userId, projectId, change.right);
        return;
    }

    const auto branchId = (juce::uint64) change.branch.getID();
    if (change.right == "none")
    {
        service->deleteRightsOnBranch (projectId, branchId, userId);
        return;
    }

    const auto level = change.right == "read" ? IProjectManager::readAccess
                     : change.right == "write" ? IProjectManager::writeAccess : IProjectManager::noAccess;
    if (level == IProjectManager::noAccess)
        return;

    if (change.userHasAccess)
        service->manageRightsOnBranch (userId, change.branch, level);
    else
        service->addRightsOnBranch (projectId, branchId, userId, level);
}

// Thumbnails need no more than a repaint, as the rows take the avatar from the user whenever they
// paint.
void KVProjectManagementComponent::actionListenerCallback (const juce::String& message)
{
    if (message == doneOperationMessage)
        startUpdate();
    else if (message == "ALL_THUMBNAILS_LOADED")
        repaint();
}

void KVProjectManagementComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        if (auto* popup = findParentComponentOfClass<KVPopupDialog>())
            popup->dismiss();
}

void KVProjectManagementComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (128, 128, 128));
    g.drawHorizontalLine (34, 0.0f, (float) getWidth());
}

void KVProjectManagementComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a width of 280 the title runs from 16 to 247, where the 33 pixels of the close button
    // begin.
    titleLabel.setBounds (16, 0, w - 49, 33);
    closeButton.setBounds (w - 33, 0, 33, 33);
    if (listBox != nullptr)
        listBox->setBounds (0, 35, w, h - 33);

    const int textWidth = emptyLabel.getFont().getStringWidth (emptyLabel.getText()) + 10;
    emptyLabel.setBounds ((w - textWidth) / 2, 35, textWidth, h - 33);

    if (indicator != nullptr)
    {
        if (indicator->getWidth() == 0)
            indicator->setSize (indicator->image.getWidth(), indicator->image.getHeight());
        indicator->setTopLeftPosition ((w - indicator->getWidth()) / 2, 35 + (33 - indicator->getHeight()) / 2);
    }
}

//==============================================================================
KVProjectManagementComponent::ListBox::ListBox (KVProjectManagementComponent& owner)
    : juce::ListBox ({}, nullptr), dialog (owner)
{
    setModel (this);
    setRowHeight (dialogRowHeight);
}

KVProjectManagementComponent::ListBox::~ListBox()
{
    // ListBoxModel, the second base, is destroyed before juce::ListBox, so the list lets go of its
    // model while both still exist.
    setModel (nullptr);
}

int KVProjectManagementComponent::ListBox::getNumRows()
{
    return (int) dialog.getRows().size();
}

// The list hands `existing` over: it has to be returned or deleted here, or it leaks. A reused
// component may have stood for another row, hence setRow() before update().
juce::Component* KVProjectManagementComponent::ListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (auto* component = dynamic_cast<RowComponent*> (existing))
    {
        component->setRow (row);
        component->update();
        return component;
    }

    delete existing;
    auto* component = new RowComponent (dialog, row);
    component->update();
    return component;
}

KVProjectManagementComponent::ListBox::RowComponent::RowComponent (KVProjectManagementComponent& owner, int row)
    : dialog (owner), rowIndex (row)
{
    indicator = new LoadingAnimating();
    rightsButton.setLookAndFeel (&dialog.buttonLook);
    rightsButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    rightsButton.setClickingTogglesState (true);
    rightsButton.addListener (this);
    addChildComponent (rightsButton);
    addChildComponent (*indicator);
}

KVProjectManagementComponent::ListBox::RowComponent::~RowComponent()
{
    rightsButton.removeListener (this);
    // The look belongs to the dialog, and JUCE expects no component to use a look and feel that is
    // being deleted, so the button drops it first.
    rightsButton.setLookAndFeel (nullptr);
}

void KVProjectManagementComponent::ListBox::RowComponent::setRow (int row)
{
    rowIndex = row;
}

void KVProjectManagementComponent::ListBox::RowComponent::update()
{
    auto& rows = const_cast<std::vector<Row>&> (dialog.getRows());
    if (rowIndex < 0 || rowIndex >= (int) rows.size())
        return;

    auto& row = rows[(size_t) rowIndex];
    // The replacement for an empty role is written into the dialog's own row, so getRows() then
    // gives the same text as the button.
    if (row.right.isEmpty())
        row.right = "unknown";

    rightsButton.setButtonText (row.right);
    // While the right is "?" the indicator stands in for the button, so no further choice can be
    // made for the row.
    indicator->setVisible (row.right == "?");
    rightsButton.setVisible (row.right != "?");
    resized();
    repaint();
}

void KVProjectManagementComponent::ListBox::RowComponent::paint (juce::Graphics& g)
{
    // A reload can shorten the rows while this component still holds an old index.
    const auto& rows = dialog.getRows();
    if (rowIndex < 0 || rowIndex >= (int) rows.size() || rows[(size_t) rowIndex].user == nullptr)
        return;

    auto* user = rows[(size_t) rowIndex].user;
    auto avatar = user->getThumbnail();
    if (avatar.isNull())
        avatar = UserInfoManager::getInstance()->getDefaulfUserImage();

    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        look->paintAvatarOnOff (g, avatar.isValid() ? &avatar : nullptr, 23, dialogRowHeight, 0, 0, false, false);

    g.setColour (juce::Colours::black);
    g.setFont (appFont());
    // 132 is the avatar's 33 pixels plus the button's 99: in a row 280 wide the name gets 148 and
    // a longer one ends in dots.
    g.drawText (user->getDisplayName(), 33, 0, getWidth() - 132, getHeight(), juce::Justification::centredLeft, true);
}

void KVProjectManagementComponent::ListBox::RowComponent::resized()
{
    rightsButton.setBounds (getWidth() - 99, 0, 99, 33);
    if (indicator->getWidth() == 0)
        indicator->setSize (indicator->image.getWidth(), indicator->image.getHeight());
    indicator->setTopLeftPosition (getWidth() - 33, (33 - indicator->getHeight()) / 2);
}

void KVProjectManagementComponent::ListBox::RowComponent::buttonClicked (juce::Button* button)
{
    if (button != &rightsButton)
        return;

    // The button's bounds are relative to this row but the popup is placed in the window, so
    // getLocalArea() converts them.
    auto* window = getTopLevelComponent();
    auto* popupList = new KVProjectManagementPopupListBox (dialog, rowIndex);
    auto& popup = KVPopupDialog::launchAsynchronously (popupList, window->getLocalArea (this, rightsButton.getBounds()), window);
    popup.setColour (KVPopupDialog::backgroundColourId, juce::Colours::white);
    popup.setColour (KVPopupDialog::outlineColourId, juce::Colours::grey);
}

//==============================================================================
KVProjectManagementPopupListBox::KVProjectManagementPopupListBox (KVProjectManagementComponent& owner, int row)
    : juce::ListBox ({}, nullptr), dialog (&owner), rowIndex (row)
{
    tickImage = KVProjectRowImages::tick();
    choices = owner.getChoices();

    const auto& rows = owner.getRows();
    // Case is ignored. "Read" in a branch dialog finds index 1; "unknown" finds nothing and leaves
    // currentChoice at -1, so no tick is drawn and each choice can be taken.
    if (row >= 0 && row < (int) rows.size())
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].toLowerCase() == rows[(size_t) row].right.toLowerCase())
            {
                currentChoice = i;
                break;
            }

    setModel (this);
    setRowHeight (dialogRowHeight);
    setSize (120, dialogRowHeight * choices.size());
}

KVProjectManagementPopupListBox::~KVProjectManagementPopupListBox()
{
    setModel (nullptr);
}

int KVProjectManagementPopupListBox::getNumRows()
{
    return choices.size();
}

void KVProjectManagementPopupListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= choices.size())
        return;

    g.setColour (juce::Colours::black);
    g.setFont (appFont());
    g.drawText (choices[row], 5, 0, width, height, juce::Justification::centredLeft, true);

    if (row == currentChoice)
        g.drawImageAt (tickImage, width - 33, (height - tickImage.getHeight()) / 2);
}

void KVProjectManagementPopupListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    choose (row);
}

void KVProjectManagementPopupListBox::choose (int row)
{
    // Picking the ticked choice sends nothing and leaves the popup open. `dialog` turns null when
    // the dialog is deleted before the popup.
    if (row < 0 || row >= choices.size() || row == currentChoice || dialog == nullptr)
        return;

    dialog->chooseRight (rowIndex, choices[row].toLowerCase());

    if (auto* popup = findParentComponentOfClass<KVPopupDialog>())
        popup->dismiss();
}
