/*
 * Shows a form for inviting chat contacts to a project and sends the invitations from a worker
 * thread. The input listeners and the picker callback meet in UpdateEnableInviteButton, which
 * derives the button state from the current choices. A click drops recipients who already have an
 * invitation, copies what the call needs into an InviteSendThread and sets the sending flag until
 * sendFinished runs. The form reports completion through onDone, which the surrounding window
 * turns into the end of its modal state.
 */
#include "client/ui/chat/invites/KVInviteSendDialog.h"

#include "client/model/IUserDataManager.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/kit/KVAppColours.h"

#include <algorithm>
#include <set>

namespace
{
    /** One invitation call on its own thread; the outcome goes to the form if it still
        exists. */
    class InviteSendThread : public KVChatWorkerThread
    {
    public:
        InviteSendThread (KVInviteSendContentComponent& form, std::vector<KVUser> people, KorvanthellProject invitedTo,
                          juce::String note, juce::String type,
                          std::function<void (KVInviteSendContentComponent&, std::optional<std::vector<KVInvite>>)> report)
            : KVChatWorkerThread ("InviteSendThread"), target (&form), users (std::move (people)),
              project (std::move (invitedTo)), text (std::move (note)), role (std::move (type)), done (std::move (report)) {}

        // The manager is looked up again here instead of being passed in; if it is gone, result
        // stays empty and is still reported, so that the form can leave its sending state.
        void run() override
        {
            std::optional<std::vector<KVInvite>> result;
            if (auto* projects = IProjectManager::GetManagerIfExists())
            {
                // The service takes pointers, so they point into this thread's own copies; users
                // must not change size while the call runs.
                std::vector<KVUser*> pointers;
                for (auto& u : users)
                    pointers.push_back (&u);
                result = projects->inviteUserToProject (pointers, project, text, role);
            }
            // The lambda captures copies of its data and not this, so it does not depend on the
            // thread object still being alive.
            finish ([target = target, result, report = done]
            {
                if (auto* form = target.getComponent())
                    report (*form, result);
            });
        }

    private:
        juce::Component::SafePointer<KVInviteSendContentComponent> target;
        std::vector<KVUser> users;
        KorvanthellProject project;
        juce::String text, role;
        std::function<void (KVInviteSendContentComponent&, std::optional<std::vector<KVInvite>>)> done;
    };

    // Places a label and estimates its height from the unwrapped text width. With a column of 269,
    // a text 600 wide gives 600 / 269 + 1 = 3 lines. Word breaks are not considered, and jmax
    // keeps a zero or negative column from being used as the divisor.
    void textBounds (juce::Label& label, int x, int y, int column)
    {
        const auto font = label.getFont();
        const int width = font.getStringWidth (label.getText());
        const int lines = width / juce::jmax (1, column) + 1;
        label.setBounds (x, y, juce::jmin (width, column), (int) ((float) lines * font.getHeight()));
    }
}

KVInviteSendContentComponent::KVInviteSendContentComponent()
{
    title.setFont (title.getFont().boldened().withHeight (15.0f));
    title.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    tip.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    addAndMakeVisible (title);
    addAndMakeVisible (tip);

    projects.setTextWhenNothingSelected ("Select project");
    roles.setTextWhenNothingSelected ("Select role");
    roles.addItem ("Editor", 1);
    roles.addItem ("Collaborator", 2);
    // The ids start at 1 because a combo box reports 0 when nothing is selected. The texts matter
    // too: the chosen one is sent in lower case as the role, for example "editor".
    roles.addItem ("Viewer", 3);
    for (auto* box : { &projects, &roles })
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setLookAndFeel (&comboLook);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    if (auto* service = IProjectManager::GetManagerIfExists())
    {
        auto list = service->accessProjectList();
        // Only projects owned by the current user are offered, in the comparator's order; without
        // a current user the list stays empty. The project's own id serves as the item id, so
        // getSelectedId later gives the project directly.
        std::sort (list.begin(), list.end(), CProjects_Comparator());
        auto* self = IUserDataManager::getManager()->GetSelf();
        for (const auto& project : list)
            if (self != nullptr && project.getOwnerID() == self->GetId())
                projects.addItem (project.getName(), project.getUuid());
    }

    message.setMultiLine (true, true);
    message.setReturnKeyStartsNewLine (true);
    message.setPopupMenuEnabled (true);
    message.setTextToShowWhenEmpty ("Type a message", KVAppColours::FramesTextEditorPlaceholderColour);
    message.addListener (this);
    addAndMakeVisible (message);

    inviteButton.setName ("inviteTextButton");
    inviteButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    inviteButton.setEnabled (false);
    inviteButton.addListener (this);
    addAndMakeVisible (inviteButton);

    picker = KVChatHooks::makeContactPicker (pickerMode, "Select recipients");
    if (picker.component != nullptr)
        addAndMakeVisible (picker.component.get());
    if (picker.onChange)
    {
        // The callback is held by the picker, so it goes through a SafePointer and does nothing
        // once the form is gone.
        juce::Component::SafePointer<KVInviteSendContentComponent> self (this);
        picker.onChange ([self] { if (auto* form = self.getComponent()) form->UserSelectedChanged(); });
    }

    message.setText ("Hey, i'd like you to join my project", true);
    // Setting the size triggers resized, which lays out the labels, boxes and picker, so it comes
    // after they have been set up.
    setSize (formWidth, formHeight);
    UpdateEnableInviteButton();
}

KVInviteSendContentComponent::~KVInviteSendContentComponent()
{
    // comboLook is declared after the boxes and is therefore destroyed before them; they must let
    // go of it first.
    for (auto* box : { &projects, &roles })
        box->setLookAndFeel (nullptr);
}

// Selects the first project whose name matches exactly, including case. An unknown name, or a
// project the user does not own, returns false and leaves the selection alone.
bool KVInviteSendContentComponent::setActiveProjectInCombobox (const juce::String& name)
{
    for (int i = 0; i < projects.getNumItems(); ++i)
        if (projects.getItemText (i) == name)
        {
            // The change notice arrives later through comboBoxChanged, which then refreshes the
            // invite button.
            projects.setSelectedItemIndex (i, juce::sendNotificationAsync);
            return true;
        }
    return false;
}

// Recomputes the state from scratch, so it can be called after any change and in any order. A
// picker without a chosen function counts as no recipients.
void KVInviteSendContentComponent::UpdateEnableInviteButton()
{
    const bool chosen = picker.chosen && ! picker.chosen().empty();
    inviteButton.setEnabled (! sending && projects.getSelectedId() != 0 && message.getText().isNotEmpty()
                             && roles.getSelectedId() != 0 && chosen);
}

// Builds the text in singular or plural; the single name "Ann" gives "Sorry, this user was already
// invited to project: Ann".
juce::String KVInviteSendContentComponent::alreadyInvitedText (const juce::StringArray& names)
{
    if (names.isEmpty())
        return {};
    return juce::String ("Sorry, this") + (names.size() > 1 ? " users were" : " user was")
         + " already invited to project: " + names.joinIntoString (", ");
}

void KVInviteSendContentComponent::buttonClicked (juce::Button* button)
{
    if (button != &inviteButton || sending)
        return;

    // The conditions of the button state are tested again on the values used for sending, because
    // picker and boxes are read afresh here.
    const auto chosen = picker.chosen ? picker.chosen() : std::vector<KVUser*>();
    const auto projectId = projects.getSelectedId();
    if (roles.getSelectedId() == 0 || projectId == 0 || message.getText().isEmpty() || chosen.empty())
        return;

    auto* service = IProjectManager::GetManagerIfExists();
    if (service == nullptr)
        return;

    // The first existing invitation of each recipient to this project, whatever its
    // direction and status, counts.
    std::set<juce::int64> invited;
    for (const auto& invite : service->accessInvites())
        if (invite != nullptr && invite->GetProjectID() == projectId)
            invited.insert (invite->GetRecepientID());

    // Recipients are copied by value, since the worker must not depend on the picker's pointers
    // after this method returns.
    std::vector<KVUser> toInvite;
    juce::StringArray alreadyNames;
    for (auto* user : chosen)
    {
        if (user == nullptr)
            continue;
        if (invited.count (user->GetId()) > 0)
        {
            // The user manager's record is preferred for the name; the picker's entry is the
            // fallback.
            auto* record = IUserDataManager::getManager()->AccessUserById (user->GetId());
            alreadyNames.add (record != nullptr ? record->getDisplayName() : user->getDisplayName());
        }
        else
        {
            toInvite.push_back (*user);
        }
    }

    if (alreadyNames.size() > 0)
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Warning", alreadyInvitedText (alreadyNames));
        // With three recipients of whom one is already invited, the warning names that one and the
        // other two go on. With nobody left, the form reports that it is done and no thread is
        // started.
        if (toInvite.empty())
        {
            if (onDone)
                onDone (0);
            return;
        }
    }

    auto project = service->getProjectByID (projectId);
    if (project == nullptr)
        return;   // the project is no longer known: nothing is sent, the form stays

    // Set before the thread starts, so that a further click is refused until sendFinished clears
    // it.
    sending = true;
    UpdateEnableInviteButton();
    // The project is copied into the thread as well. The lambda is written inside this member
    // function because sendFinished is private and the thread class could not call it itself.
    KVChatWorkers::getInstance().start (std::make_unique<InviteSendThread> (
        *this, std::move (toInvite), *project, message.getText(), roles.getText().toLowerCase(),
        [] (KVInviteSendContentComponent& form, std::optional<std::vector<KVInvite>> result) { form.sendFinished (std::move (result)); }));
}

// Takes the outcome of the worker. The flag is cleared first, so a form that stays open can be
// sent again with the same input; a non-empty list of invitations ends the dialog.
void KVInviteSendContentComponent::sendFinished (std::optional<std::vector<KVInvite>> result)
{
    sending = false;
    UpdateEnableInviteButton();

    if (result.has_value() && ! result->empty())
    {
        if (onDone)
            onDone (0);
        return;
    }

    // A refusal was explained by the service already; a failed call or an empty answer is
    // said here. Either way the form stays as it was.
    if (result.has_value())
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Can't invite users",
                                             "The invitation could not be sent. Please try again.");
}

// Stacks the left column from top to bottom, each control placed from the bottom of the one above.
// At the form size of 614 by 370, half is 307, column is 269 and the invite button sits at y 324.
void KVInviteSendContentComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int half = w / 2, column = half - 38;

    textBounds (title, 19, 0, column);
    textBounds (tip, 19, title.getBottom() + 9, column);
    projects.setBounds (19, tip.getBottom() + 9, column, 27);
    roles.setBounds (19, projects.getBottom() + 9, column, 27);
    message.setBounds (19, roles.getBottom() + 9, column, 100);
    // The height has to be set first, because changeWidthToFitText keeps it and computes only the
    // width.
    inviteButton.setSize (10, 27);
    inviteButton.changeWidthToFitText();
    inviteButton.setTopLeftPosition (19, h - 46);

    if (auto* recipients = picker.component.get())
    {
        // Mode 0 insets the picker like the left column; mode 1 lets it fill the right half,
        // starting one pixel beside the divider that paint draws.
        if (pickerMode == 0)
            recipients->setBounds (half + 19, 0, column, h - 9);
        else if (pickerMode == 1)
            recipients->setBounds (half + 1, 0, half - 2, h - 9);
    }
}

void KVInviteSendContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (231, 231, 231));
    g.drawVerticalLine (getWidth() / 2, 1.0f, (float) getHeight() - 1.0f);
}

//==============================================================================
KVInviteSendDialog::KVInviteSendDialog()
    : juce::DocumentWindow ("Send invite", juce::Colours::white, juce::DocumentWindow::closeButton, true)
{
    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setTitleBarTextCentred (true);
    setTitleBarHeight (KVInviteSendContentComponent::recipientsTitleBarHeight);

    content = new KVInviteSendContentComponent();
    // Mouse events on the form's bare background also reach the window, so it can be dragged
    // there; false leaves out the form's child controls.
    content->addMouseListener (this, false);
    content->onDone = [this] (int result) { finish (result); };
    // The window takes ownership and sizes itself to the content, which is why the centring below
    // comes afterwards.
    setContentOwned (content, true);

    if (auto* main = juce::TopLevelWindow::getActiveTopLevelWindow())
        centreAroundComponent (main, getWidth(), getHeight());
    else
        centreWithSize (getWidth(), getHeight());

    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    // Amounts larger than the window itself mean that no part of it may be dragged off the screen.
    constrainer.setMinimumOnscreenAmounts (65536, 65536, 65536, 65536);
}

KVInviteSendDialog::~KVInviteSendDialog()
{
    // The form is deleted while the window is still intact, and the look and feel is detached
    // before that member is destroyed.
    if (content != nullptr)
        content->removeMouseListener (this);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void KVInviteSendDialog::setActiveProject (const juce::String& name)
{
    content->setActiveProjectInCombobox (name);
}

// Common end for the close button and the form. It ends a running modal state or just hides the
// window; nothing is deleted here, and wasClosed reports true from then on.
void KVInviteSendDialog::finish (int result)
{
    closed = true;
    if (isCurrentlyModal())
        exitModalState (result);
    setVisible (false);
}

void KVInviteSendDialog::closeButtonPressed()
{
    finish (0);
}

void KVInviteSendDialog::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the form, so its position is converted to the window's coordinates
    // first.
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
}

void KVInviteSendDialog::mouseDrag (const juce::MouseEvent& e)
{
    // A short press without real movement still counts as a click and must not shift the window.
    if (! e.mouseWasClicked())
        dragger.dragComponent (this, e.getEventRelativeTo (this), &constrainer);
}
