#include "client/model/db/UserDatabase.h"

#include "client/model/IUserDataManager.h"
#include "client/model/MissingFolders.h"
#include "common/db/DBConnector.h"

sqlite3* userDatabaseConnection()
{
    // Once the client shuts down, the user's services are gone, and so is the database.
    auto* users = IUserDataManager::getManager();
    if (users == nullptr || users->GetUserDirrectory().isEmpty())
        return nullptr;

    const auto file = juce::File (users->GetMiscDirectory()).getChildFile ("korvanthell.sqlite");

    // The misc folder is made here, and not over a file or a link that stands in its place.
    if (! file.getParentDirectory().isDirectory() && ! WEB::createMissingFolders (file))
        return nullptr;

    return DBConnector::getInstance()->add_connection (file.getFullPathName().toStdString());
}
