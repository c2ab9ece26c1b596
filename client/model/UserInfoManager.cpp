// The user-data manager: instance, login, credentials and folders.

#include "client/model/UserInfoManager.h"

#include "client/comm/KVIpcServer.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/model/MissingFolders.h"
#include "client/model/UserInfoManagerDownloadUserThread.h"
#include "client/net/KVShutdown.h"
#include "client/net/ThreadsManager.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"
#include "platform/KVWorkFile.h"

UserInfoManager* UserInfoManager::instance = nullptr;
// Recursive, so code that runs inside the constructor or destructor can ask for the instance again
// on the same thread without a deadlock.
std::recursive_mutex UserInfoManager::singletonLock;
bool UserInfoManager::constructing = false;

namespace
{
    /** What views draw for a user without an avatar: a grey head and shoulders on a light
        disc, 111 pixels square with alpha. */
    juce::Image makeDefaultUserImage()
    {
        juce::Image image (juce::Image::ARGB, 111, 111, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffdcdfe3));
        g.fillEllipse (0.0f, 0.0f, 111.0f, 111.0f);

        juce::Path figure;
        figure.addEllipse (36.0f, 20.0f, 39.0f, 39.0f);
        // The angles run from -90 to +90 degrees with 0 at the top, giving the upper half of an
        // ellipse: shoulders that peak at y = 104 - 36 = 68. Closing the path draws the flat lower
        // edge.
        figure.addCentredArc (55.5f, 104.0f, 38.0f, 36.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi, true);
        figure.closeSubPath();

        juce::Path disc;
        disc.addEllipse (0.0f, 0.0f, 111.0f, 111.0f);
        // The lower corners of the shoulders, near (17.5, 104), lie about 62 pixels from the
        // centre while the disc's radius is 55.5; without the clip they would stick out of it.
        g.reduceClipRegion (disc);
        g.setColour (juce::Colour (0xff9aa1aa));
        g.fillPath (figure);
        return image;
    }

    juce::String withSeparator (const juce::String& path)
    {
        return juce::File::addTrailingSeparator (path);
    }
}

IUserDataManager* IUserDataManager::getManager()
{
    return UserInfoManager::getInstance();
}

IUserDataManager* IUserDataManager::getManagerIfExists()
{
    return UserInfoManager::getInstanceWithoutCreating();
}

UserInfoManager* UserInfoManager::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);

    // The answer is null once shutdown is under way, and also when the constructor itself leads
    // back here, so callers must be ready for null. The constructing flag stops such a nested call
    // from building a second manager.
    if (instance == nullptr && ! constructing && ! KVShutdown::isUnderway())
    {
        constructing = true;
        instance = new UserInfoManager();
        constructing = false;
    }

    return instance;
}

UserInfoManager* UserInfoManager::getInstanceWithoutCreating()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    return instance;
}

void UserInfoManager::deleteInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    // The pointer is cleared before the delete, so a lookup without creation made from within the
    // destructor gets null, not a half-destroyed object. Other threads wait at the lock until the
    // destructor has finished.
    auto* doomed = instance;
    instance = nullptr;
    delete doomed;
}

UserInfoManager::UserInfoManager()
{
    // An empty record stands in until the first login, which keeps GetSelf from returning null.
    auto first = std::make_unique<KVUser>();
    currentUser = first.get();
    ownedRecords.push_back (std::move (first));

    defaultUserImage = makeDefaultUserImage();
    addActionListener (ThreadsManager::getInstance());
}

UserInfoManager::~UserInfoManager()
{
    // Running downloads write into cached records: they end before the records go.
    std::vector<UserInfoManagerDownloadUserThread*> running;
    {
        // The list is swapped out under the lock but the threads are ended without it, so
        // usersLock is not held while they wind down.
        const juce::ScopedLock guard (usersLock);
        running.swap (downloads);
    }

    // All threads are signalled before the first is deleted, so they can wind down side by side
    // rather than one after another.
    for (auto* thread : running)
        thread->signalThreadShouldExit();

    for (auto* thread : running)
        delete thread;

    removeAllActionListeners();

    const juce::ScopedLock guard (usersLock);
    contacts.clear();
    userCache.clear();
    currentUser = nullptr;
    ownedRecords.clear();
}

// Makes the record current and keeps the earlier ones in ownedRecords until the manager is
// destroyed. Pointers handed out by GetSelf therefore stay valid across a new login.
void UserInfoManager::replaceCurrentUser (std::unique_ptr<KVUser> user)
{
    const juce::ScopedLock guard (usersLock);
    currentUser = user.get();
    ownedRecords.push_back (std::move (user));
}

KVUser* UserInfoManager::GetSelf()
{
    return currentUser;
}

// Stores the reason and returns false, so that a caller can write "return failLogin (...)". An
// empty reason clears the last one.
bool UserInfoManager::failLogin (const juce::String& reason)
{
    std::lock_guard<std::mutex> guard (loginErrorLock);
    lastLoginError = reason;
    return false;
}

juce::String UserInfoManager::getLastLoginError() const
{
    std::lock_guard<std::mutex> guard (loginErrorLock);
    return lastLoginError;
}

namespace
{
    std::atomic<int> signInWaitSeconds { 30 };
}

void UserInfoManager::setSignInWaitSeconds (int seconds) { signInWaitSeconds = juce::jmax (1, seconds); }
int UserInfoManager::getSignInWaitSeconds()              { return signInWaitSeconds.load(); }

// Asks the server for the user's own record and, if the call fails for a reason other than refusal
// or cancelling, tries an offline sign-in by folder. An empty reply or an answer that is no user
// object ends the attempt without the offline step.
bool UserInfoManager::TryLogIn (const std::string& user, const std::string& pass)
{
    loggedIn = false;
    onlineMode = false;
    failLogin ({});

    if (getUN() != user || getPW() != pass)
    {
        Api::set_username (user);
        Api::set_password (pass);
    }

    try
    {
        const auto reply = WEB::GET (URL_BASE() + "/users/self", getUN(), getPW(), signInWaitSeconds.load());

        if (reply.isEmpty())
            return false;

        // Only a user object counts: a page that a captive portal serves with status 200 is
        // no login.
        const auto object = KVJson::parse (reply);
        auto* fields = object.getDynamicObject();
        if (fields == nullptr || ! fields->hasProperty ("user") || ! fields->getProperty ("user").isString())
            return failLogin ("The server's answer is not a user account.");

        auto loggedInUser = std::make_unique<KVUser> (object);
        // The name becomes a folder's name: read exactly or not at all.
        const auto rawNick = loggedInUser->GetUserNik();
        const auto nick = KVUtf8::strict (rawNick);

        if (! nick.has_value() || ! isSinglePathComponent (*nick))
            return failLogin ("The user name \"" + KVUtf8::text (rawNick) + "\" cannot be used as a folder name.");

        // The nick was checked first, so a refused name leaves the previous record current. The
        // new record must be in place before signedIn, which tells other components to work for
        // the current user.
        replaceCurrentUser (std::move (loggedInUser));
        signedIn (true);
        return true;
    }
    catch (WEB::Exception& e)
    {
        // Code 401 or a cancelled call ends the attempt here. Another WEB::Exception, say with
        // code 500, leaves the catch block and goes on to the offline sign-in below.
        WEB::Exception::handleException (e);

        // A cancelled check says nothing about the service: no offline sign-in either.
        if (e.code == 401 || WEB::AbortScope::isAborted())
            return false;
    }
    catch (...)
    {
        return false;
    }

    // The server cannot be reached (or fails): a user whose folder exists works offline.
    const auto nick = KVUtf8::strict (user);
    if (! nick.has_value() || ! isSinglePathComponent (*nick))
        return failLogin ("The user name \"" + KVUtf8::text (user) + "\" cannot be used as a folder name.");

    auto nameOnly = std::make_unique<juce::DynamicObject>();
    nameOnly->setProperty ("user", *nick);
    // The record must be current before the folder is looked up, because GetUserDirrectory takes
    // the nick from the current user. The var takes ownership of the released object.
    replaceCurrentUser (std::make_unique<KVUser> (juce::var (nameOnly.release())));

    const auto folder = GetUserDirrectory();
    if (folder.isEmpty() || ! juce::File (folder).isDirectory())
        return false;

    signedIn (false);
    return true;
}

void UserInfoManager::signedIn (bool online)
{
    // Plug-ins connected before the sign-in wait for the user record with their windows frozen,
    // whether the service could be reached or not; those connected already work for the new user.
    if (auto* link = KVIpcServer::getInstance())
        link->sendLoginToPeers();
    FileSystemWatcher::getInstance()->update();
    // The flags are set last, so loggedIn stays false until the peers and the watcher have been
    // told.
    loggedIn = true;
    onlineMode = online;
}

// Returns true only when the server rejects the stored name and password with 401. Success, a
// timeout or another failure gives false, so false does not prove that the credentials work.
bool UserInfoManager::IsUpdatedUserNamePass()
{
    try
    {
        WEB::GET (URL_BASE() + "/users/self", getUN(), getPW(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return e.code == 401;
    }
    catch (...)
    {
    }

    return false;
}

juce::String UserInfoManager::GetKorvanthellDirectory()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return withSeparator (withSeparator (home.getFullPathName()) + "Korvanthell");
}

// Compares the nick with the one in the ".main_user" marker. If the marker holds "ann", then "ann"
// gets the product folder itself and "bob" gets the folder "bob" inside it. With no marker, the
// current user becomes the main user and the marker is written, so this getter can create files.
juce::String UserInfoManager::GetUserDirrectory()
{
    const auto nick = KVUtf8::strict (currentUser.load()->GetUserNik()).value_or (juce::String());

    // A name that is not one plain path component names no folder at all.
    if (nick.isEmpty() || ! isSinglePathComponent (nick))
        return {};

    const auto product = GetKorvanthellDirectory();
    juce::File marker (product + ".main_user");

    {
        // Held from the check for the marker to its replacement, so two threads cannot both find
        // it absent and write it.
        std::lock_guard<std::mutex> guard (markerLock);

        if (marker.existsAsFile())
        {
            juce::FileInputStream in (marker);
            if (in.openedOk())
            {
                // The name ends at the first zero byte (the marker is written with one).
                juce::MemoryBlock bytes;
                in.readIntoMemoryBlock (bytes);
                const auto* data = static_cast<const char*> (bytes.getData());
                const auto* end = std::find (data, data + bytes.getSize(), '\0');
                // Bytes that are not valid UTF-8 give no name and so match no nick. If the marker
                // cannot be opened, mainUser keeps its earlier value.
                mainUser = KVUtf8::strict (data, (size_t) (end - data)) == nick;
            }
        }
        else
        {
            mainUser = true;

            // A file of the user's standing where the product folder must go stays, and no
            // marker is written.
            if (! WEB::createMissingFolders (marker))
                return product;

            // Written beside and renamed into place, so a reader never finds half a name.
            KVWorkFile temporary (marker);
            {
                juce::FileOutputStream out (temporary.getFile(), 32768);
                if (out.openedOk())
                {
                    out.write (nick.toRawUTF8(), nick.getNumBytesAsUTF8());
                    out.writeByte (0);
                    out.flush();
                }
            }
            // The stream's block has ended by now, so the file is closed before it is moved over
            // the marker.
            temporary.replaceTarget();
        }
    }

    // The product path ends with a separator but the nick's folder path need not, which is why the
    // methods below add one before appending a name.
    return mainUser ? product : childOf (juce::File (product), nick).getFullPathName();
}

// Each call goes through GetUserDirrectory and so checks the marker on disk again; the two cache
// folder getters below do the same.
juce::String UserInfoManager::GetMiscDirectory()
{
    return withSeparator (GetUserDirrectory()) + ".misc";
}

juce::String UserInfoManager::getImagesDirectory()
{
    return withSeparator (GetMiscDirectory()) + "IMGSCACHE";
}

juce::String UserInfoManager::getPlayerCacheDirectory()
{
    return withSeparator (withSeparator (GetUserDirrectory()) + ".misc") + "PLAYERCACHE";
}

void UserInfoManager::setUN (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    userName = text;
}

void UserInfoManager::setPW (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    password = text;
}

std::string UserInfoManager::getUN()
{
    // The string is copied while the lock is held, so a later setUN from another thread cannot
    // change what the caller got.
    std::lock_guard<std::mutex> guard (credentialsLock);
    return userName;
}

std::string UserInfoManager::getPW()
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    return password;
}

std::string UserInfoManager::getApiURL()
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    return apiUrl;
}

void UserInfoManager::setApiURL (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    apiUrl = text;
}
