/*
 * Builds the context menu of a catalogue record, carries out the item the user picks, and deletes
 * a record's file after a question. A menu opened by showAt is filled by create, and its chosen
 * number comes back later in handleResult, which calls the row's actions or sends a request over
 * the desktop link. The link client is looked up afresh at each use and may be null, in which case
 * the items that need it do nothing. Questions and errors go to an installed presenter, or to
 * JUCE's asynchronous alert windows when there is none.
 */
#include "plugin/presets/PresetFileMenu.h"

#include "platform/KVPathNames.h"
#include "platform/KVTrash.h"
#include "plugin/presets/ContactsManager.h"
#include "plugin/presets/IpcClient.h"

#include <atomic>

namespace
{
    // Only the pointer is stored and nothing here deletes it, so a presenter has to stay alive
    // until another one, or null, is installed.
    std::atomic<PluginDialogs::Presenter*> installedPresenter { nullptr };

    // Null when the plug-ins manager has not been created yet; asking here does not create it.
    IpcClient* linkClient()
    {
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        return manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    }
}

void PluginDialogs::install (Presenter* presenter)   { installedPresenter.store (presenter); }

void PluginDialogs::showError (const juce::String& title, const juce::String& text)
{
    if (auto* presenter = installedPresenter.load())
        return presenter->showError (title, text);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text, "Ok");
}

void PluginDialogs::confirm (const juce::String& title, const juce::String& text, const juce::String& agreeButton,
                             std::function<void (bool)> answer)
{
    if (auto* presenter = installedPresenter.load())
        return presenter->confirm (title, text, agreeButton, std::move (answer));

    // Only button 1, the agreeing button added first, counts as a yes; Cancel reports another
    // number and the answer is false.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (title)
                                      .withMessage (text)
                                      .withButton (agreeButton)
                                      .withButton ("Cancel"),
                                  [answer = std::move (answer)] (int button) { answer (button == 1); });
}

juce::PopupMenu PresetFileMenu::create (const PresetFile& record, bool infoPanelShown, const PresetRowActions* row)
{
    juce::PopupMenu menu;
    menu.addItem (bindTag, "Bind/unbind tag");
    menu.addItem (pull, "Pull");
    menu.addItem (deleteFile, "Delete file");
    menu.addItem (favourite, record.isFaved() ? "Remove file from favorites" : "Add file to favorites");

    if (! infoPanelShown)
        menu.addItem (infoPanel, "Show info panel");

    if (row != nullptr && row->canPullAll())
        menu.addItem (pullAll, "Pull all");

    if (record.isShared())
    {
        // A contact's item number is its id plus firstContact: contact 7 becomes item 17, and
        // handleResult subtracts the 10 again.
        juce::PopupMenu contacts;
        for (const auto& contact : ContactsManager::getInstance()->accessContacts())
            contacts.addItem (firstContact + (int) contact.GetId(), contact.GetUserNik());

        juce::PopupMenu unshare;
        unshare.addItem (unshareEveryone, "Everyone");
        unshare.addSubMenu ("Contacts", contacts);
        menu.addSubMenu ("Unshare", unshare);
    }

    return menu;
}

void PresetFileMenu::handleResult (PresetFile& record, int result, PresetRowActions* row)
{
    auto* client = linkClient();

    switch (result)
    {
        case 0:
            return;

        case bindTag:
            if (row == nullptr || ! row->isInPresetList())
                return;
            if (record.getID() == PresetFile::noLibraryId)
                PluginDialogs::showError ("Error", "Cannot bind tags to local files");
            else
                row->bindTags (record);
            return;

        case pull:
            if (client != nullptr)
                client->downloadPreset (record.getID(), false);
            return;

        case deleteFile:
            if (row != nullptr)
                row->requestDeletion (record);
            return;

        case favourite:
            if (client != nullptr)
            {
                // The new state is worked out before the record changes, so the record and the
                // desktop receive the same value. Without a client neither is touched.
                const auto liked = ! record.isFaved();
                record.Like (liked);
                client->likePreset (record.getID(), liked);
            }
            return;

        case infoPanel:
            if (row != nullptr)
                row->showInfoPanel (record);
            return;

        case pullAll:
            if (row != nullptr && row->canPullAll())
                row->pullAll();
            return;

        case unshareEveryone:
            if (client != nullptr)
                client->sharePreset (record.getID(), false, true, {});
            return;

        default:
            // Item 17 withdraws the file from contact 7 alone, whereas unshareEveryone passes an
            // empty contact list.
            if (result > firstContact && client != nullptr)
                client->sharePreset (record.getID(), false, true, { result - firstContact });
            return;
    }
}

void PresetFileMenu::showAt (PresetFile& record, juce::Component* at, bool infoPanelShown, PresetRowActions* row)
{
    // JUCE sets this pointer to null when the component is deleted, and that tells the callback
    // that the row is gone.
    juce::Component::SafePointer<juce::Component> target (at);
    create (record, infoPanelShown, row)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (at),
                        [&record, row, target] (int result)
                        {
                            // The row's actions only while the row's component is still there.
                            handleResult (record, result, target != nullptr ? row : nullptr);
                        });
}

void PresetDeletion::deleteSound (PresetFile* record, bool own)
{
    if (record == nullptr)
        return;

    // The file is read before the question and captured by value, so the file named in the
    // question is the one acted on, even if the record's path changes while the window is open.
    const auto file = record->GetItemAsFile (false);
    const auto name = record->getName (false).isNotEmpty() ? record->getName (false) : file.getFileName();

    PluginDialogs::confirm ("Delete file", "Move \"" + name + "\" to the trash?", "Delete",
                            [record, own, file] (bool agreed)
                            {
                                if (! agreed)
                                    return;

                                // Looked up only after the answer, since the link may have come or
                                // gone while the question was open.
                                auto* client = linkClient();
                                if (client != nullptr && own && client->isConnected())
                                {
                                    // The record's task is marked before the request goes out, so
                                    // a quick reply from the desktop finds it already under way.
                                    record->deletePresetStarted();
                                    client->deleteFileFromLib (file.getFullPathName(), record->getID());
                                    return;
                                }

                                // A record's path comes from the link or the shared database: only a
                                // file of the user's own library is ever moved.
                                auto* manager = PluginsManager::getInstanceWithoutCreating();
                                // With no manager this is empty text, which fails the absolute
                                // path test below, so the deletion is refused.
                                const auto library = manager != nullptr ? manager->getUserInfo().libraryMediaFolder : juce::String();

                                if (! juce::File::isAbsolutePath (library) || ! isInside (juce::File (library), file))
                                {
                                    PluginDialogs::showError ("Error", "\"" + file.getFileName() + "\" is not in your library folder and was not deleted.");
                                    return;
                                }

                                // A file that is already gone is not reported as an error; the
                                // message appears only when an existing file could not be moved.
                                if (file.exists() && ! KVTrash::moveToTrash (file))
                                    PluginDialogs::showError ("Error", "\"" + file.getFileName() + "\" could not be moved to the trash.");
                            });
}
