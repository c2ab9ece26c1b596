#include "client/library/PluginsManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/net/KVShutdown.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVPathNames.h"


PluginsManager* PluginsManager::instance = nullptr;
std::mutex PluginsManager::singletonLock;

const juce::StringArray PluginsManager::pluginExtensions { ".vst", ".vst3", ".component", ".aax", ".lv2", ".so" };
const juce::StringArray PluginsManager::backupExtensions { ".vst3", ".lv2", ".so" };

PluginsManager* PluginsManager::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr && ! KVShutdown::isUnderway())
        instance = new PluginsManager();
    return instance;
}

PluginsManager* PluginsManager::getInstanceWithoutCreating()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    return instance;
}

void PluginsManager::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}

namespace
{
    juce::File home()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::FileSearchPath pathOf (std::initializer_list<juce::File> folders)
    {
        juce::FileSearchPath path;
        for (const auto& folder : folders)
            path.add (folder);
        return path;
    }
}

juce::FileSearchPath PluginsManager::getVSTDefaultLocationsToSearch()
{
    return pathOf ({ home().getChildFile (".vst"), juce::File ("/usr/lib/vst"), juce::File ("/usr/local/lib/vst") });
}

juce::FileSearchPath PluginsManager::getVST3DefaultLocationsToSearch()
{
    return pathOf ({ home().getChildFile (".vst3"), juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") });
}

juce::FileSearchPath PluginsManager::getComponentDefaultLocationsToSearch()
{
    // Audio Units do not exist here: their bundles are only ever restored into the general
    // folder.
    return {};
}

juce::FileSearchPath PluginsManager::getLADSPAPDefaultLocationsToSearch()
{
    auto value = juce::SystemStats::getEnvironmentVariable ("LADSPA_PATH", "/usr/lib/ladspa;/usr/local/lib/ladspa;~/.ladspa");
    juce::FileSearchPath path;

    for (auto folder : juce::StringArray::fromTokens (value.replaceCharacter (':', ';'), ";", {}))
    {
        folder = folder.trim();
        if (folder.startsWith ("~/"))
            path.add (home().getChildFile (folder.substring (2)));
        else if (juce::File::isAbsolutePath (folder))
            path.add (juce::File (folder));
    }

    return path;
}

juce::FileSearchPath PluginsManager::getLV2DefaultLocationsToSearch()
{
    return pathOf ({ home().getChildFile (".lv2"), juce::File ("/usr/lib/lv2"), juce::File ("/usr/local/lib/lv2") });
}

juce::File PluginsManager::getGeneralPluginFolder()
{
    return home().getChildFile (".lv2");
}

juce::FileSearchPath PluginsManager::getLocationsFor (const juce::String& extension)
{
    if (extension == ".vst3") return getVST3DefaultLocationsToSearch();
    if (extension == ".lv2")  return getLV2DefaultLocationsToSearch();
    if (extension == ".so")   return getVSTDefaultLocationsToSearch();
    return {};
}

juce::StringArray PluginsManager::findInstalled (const juce::String& extension)
{
    // A VST is one library file, the other kinds are bundle folders; only the folders of the
    // kind are searched, so that LADSPA libraries never pass for VSTs.
    const bool bundles = extension != ".so";
    juce::StringArray found;
    const auto folders = getLocationsFor (extension);
    for (int i = 0; i < folders.getNumPaths(); ++i)
        for (const auto& entry : KVFolderWalk::childrenOf (juce::File (folders[i]), bundles ? juce::File::findDirectories : juce::File::findFiles,
                                                           "*" + extension))
            if (entry.getFileExtension() == extension)
                found.addIfNotAlreadyThere (entry.getFullPathName());
    found.sort (false);
    return found;
}

juce::FileSearchPath PluginsManager::getDefaultLocationsToSearch()
{
    juce::FileSearchPath path;
    for (const auto& kind : { getVSTDefaultLocationsToSearch(), getVST3DefaultLocationsToSearch(),
                              getComponentDefaultLocationsToSearch(), getLADSPAPDefaultLocationsToSearch() })
        for (int i = 0; i < kind.getNumPaths(); ++i)
            path.add (kind[i]);

    path.add (getGeneralPluginFolder());
    return path;
}

PluginsManager::PackedBundle PluginsManager::compressPlugin (const juce::File& bundle)
{
    // A folder of our own, readable by this user only, so nobody can swap the archive between
    // its writing and its upload.
    PackedBundle packed;
    packed.staging = StagingFolder::create();
    if (packed.staging == nullptr)
        return {};

    packed.archive = packed.staging->getFolder().getChildFile (bundle.getFileName());

    juce::ZipFile::Builder builder;
    // A link inside the bundle is not packed: it may lead anywhere on this machine.
    for (const auto& file : KVFolderWalk::allBelow (bundle))
        builder.addFile (file, 0, file.getRelativePathFrom (bundle));

    bool written = false;
    {
        juce::FileOutputStream out (packed.archive, 16384);
        written = out.openedOk() && builder.writeToStream (out, nullptr);
        if (written)
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    // An archive cut short would be registered with the hash of what was written.
    if (! written)
        return {};

    return packed;
}

int PluginsManager::getPluginsDirId()
{
    auto* service = MediaLibManager::getInstance();
    if (service == nullptr)
        return 0;

    int parentId = 0;

    if (const auto found = service->findChildOfRoots ("User", "Plugins", parentId); found != 0)
        return found;

    auto* object = new juce::DynamicObject();
    object->setProperty ("parent", parentId);
    object->setProperty ("name", "Plugins");
    object->setProperty ("type", "folder");
    juce::var list;
    list.append (juce::var (object));
    return service->registerFileToMediaLib (list, nullptr);
}

bool PluginsManager::isPlugin (KVMediaLibFile* item)
{
    if (item == nullptr)
        return false;

    const auto extension = item->GetItemAsFile (false).getFileExtension();
    if (extension != ".so")
        return pluginExtensions.contains (extension);

    // A library file is a plug-in only as a backup in the "Plugins" folder.
    auto* folder = getInstanceWithoutCreating() != nullptr ? getInstanceWithoutCreating()->getPlugins() : nullptr;
    const juce::ScopedLock lock (MediaLibManager::getLibraryLock());
    return folder != nullptr && item->getParent() == folder;
}

bool PluginsManager::isSingleFilePlugin (KVMediaLibFile* item)
{
    return isPlugin (item) && item->GetItemAsFile (false).getFileExtension() == ".so";
}

juce::String PluginsManager::getFullPathForPluginFile (KVMediaLibFile* item)
{
    if (item == nullptr)
        return {};

    // While the library maps the item its local file is not known yet: its name is the file
    // name it will have. A name that is no plain file name has no place here.
    const auto name = item->getName (false);
    if (! isSinglePathComponent (name))
        return {};

    const auto extension = name.contains (".") ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
    juce::String folder;

    if (pluginExtensions.contains (extension))
    {
        if (extension.equalsIgnoreCase (".vst") || extension == ".so")
            folder = getVSTDefaultLocationsToSearch()[0].getFullPathName();
        else if (extension.equalsIgnoreCase (".vst3"))
            folder = getVST3DefaultLocationsToSearch()[0].getFullPathName();
        else
            folder = getGeneralPluginFolder().getFullPathName();
    }

    return folder + "/" + name;
}
