/*
 * Models a library preset or a kit of them, filled from a local file or an IPC record, and scores
 * installed plug-ins against the ones it requires. Texts, files and tags are guarded by nodeLock,
 * the plug-in list by pluginLock. A download or deletion is a task: beginTask starts it and
 * registers for the manager's events, progressChanged renews the time it was last heard of, and
 * finishTask or abandonTask ends it. Listeners follow it through the progress value, which goes to
 * 0.01 at the start and back to 0 at the end.
 */
#include "plugin/presets/PresetFile.h"

#include "common/json/KVSafeJson.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetTaskWatch.h"
#include "platform/KVNotificationCenter.h"

PresetFile::PluginInfo PresetFile::PluginInfo::fromDescription (const juce::PluginDescription& d)
{
    PluginInfo info;
    info.name = d.name;
    info.manufacturer = d.manufacturerName;
    info.version = d.version;
    info.format = d.pluginFormatName;
    info.type = d.category;

    const auto system = juce::SystemStats::getOperatingSystemName().toUpperCase();
    // The name is upper-cased first so that its spelling doesn't matter: "Windows 10" gives 1, a
    // Mac name 0, and other systems such as Linux 2.
    info.os = system.contains ("MAC") ? 0 : (system.contains ("WIN") ? 1 : 2);
    return info;
}

PresetFile::PluginInfo PresetFile::PluginInfo::fromJson (const juce::var& element)
{
    PluginInfo info;
    info.name = element.getProperty ("plugin_name", {}).toString();
    info.manufacturer = element.getProperty ("plugin_manufacturer", {}).toString();
    info.version = element.getProperty ("plugin_version", {}).toString();
    info.type = element.getProperty ("plugin_type", {}).toString();
    info.format = element.getProperty ("plugin_format", {}).toString();

    const auto os = element.getProperty ("plugin_os", {}).toString();
    // Here the text must match exactly; a missing property reads as an empty string and gives 2.
    info.os = os == "MAC" ? 0 : (os == "WIN" ? 1 : 2);
    return info;
}

//==============================================================================
PresetFile::PresetFile (const juce::File& localFile, const juce::Array<const juce::PluginDescription*>& requiredPlugins,
                        bool isBeingAdded)
    : beingAdded (isBeingAdded)
{
    {
        // The inner block holds nodeLock for the fields alone; setID and the calls after it run
        // without it.
        const juce::ScopedLock sl (nodeLock);
        fields.file = localFile;
        fields.name = localFile.getFileName();
        fields.type = "file";
    }

    setID (noLibraryId);

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        ownerId = manager->getUserId();

    size = localFile.existsAsFile() ? localFile.getSize() : 0;
    setPlugins (requiredPlugins);
    updatePlayable();
}

PresetFile::PresetFile (const IpcCommon::PresetData& record, const TagLookup& tags)
{
    update (record, tags);
}

PresetFile::~PresetFile()
{
    // Deregisters even if a task is still under way, so the manager cannot call a destroyed
    // preset.
    PluginsManager::removeListener (this);
}

void PresetFile::update (const IpcCommon::PresetData& record, const TagLookup& findTag)
{
    // Tags are looked up before nodeLock is taken, so the caller's callback never runs under it.
    // Ids without a tag are dropped, and a null callback leaves the preset with no tags.
    juce::Array<KVMediaLibTag*> tags;
    if (findTag != nullptr)
        for (const int tagId : IpcCommon::readIdList (record.tags, IpcCommon::numTagIds))
            if (auto* tag = findTag (tagId))
                tags.add (tag);

    {
        const juce::ScopedLock sl (nodeLock);
        // Only an absolute path is accepted, because JUCE expects one when constructing a File;
        // other text gives an empty File.
        fields.file = juce::File::isAbsolutePath (IpcCommon::readText (record.path))
                        ? juce::File (IpcCommon::readText (record.path)) : juce::File();
        fields.name = IpcCommon::readText (record.name);
        fields.ownerName = IpcCommon::readText (record.ownerNick);
        fields.created = IpcCommon::readText (record.created);
        fields.modified = IpcCommon::readText (record.modified);
        fields.previewHash = IpcCommon::readText (record.hash);
        const auto preview = IpcCommon::readText (record.previewPath);
        fields.previewFile = juce::File::isAbsolutePath (preview) ? juce::File (preview) : juce::File();
        fields.tags = tags;
    }

    folder = record.folder != 0;
    id = record.id;
    rating = (float) record.rating;
    // Going through uint32_t keeps sizes above 2 GB positive: a 32-bit field holding -1294967296
    // becomes 3000000000.
    size = (juce::int64) (uint32_t) record.size;
    faved = record.favourite != 0;
    shared = record.shared != 0;
    ownerId = record.ownerId;
    previewFileId = record.previewId;

    const auto pluginData = KVSafeJson::parse (IpcCommon::readText (record.pluginData), sizeof (record.pluginData));
    // Text that doesn't parse to an array leaves the present plug-in list in place, while an empty
    // array clears it.
    if (const auto* elements = pluginData.getArray())
    {
        const juce::ScopedLock sl (pluginLock);
        plugins.clearQuick();
        for (const auto& element : *elements)
            plugins.add (PluginInfo::fromJson (element));
    }

    beingAdded = false;
    updatePlayable();
}

juce::String PresetFile::getOwnerName() const
{
    const juce::ScopedLock sl (nodeLock);
    return fields.ownerName;
}

//==============================================================================
void PresetFile::setPlugins (const juce::Array<const juce::PluginDescription*>& requiredPlugins)
{
    const juce::ScopedLock sl (pluginLock);
    plugins.clearQuick();

    // Null descriptions are skipped, so the list can be shorter than the array passed in and its
    // indexes may differ.
    for (auto* d : requiredPlugins)
        if (d != nullptr)
            plugins.add (PluginInfo::fromDescription (*d));
}

int PresetFile::getNumPlugins() const
{
    const juce::ScopedLock sl (pluginLock);
    return plugins.size();
}

juce::String PresetFile::getPluginName (int index) const
{
    const juce::ScopedLock sl (pluginLock);
    // An index out of range, including a negative one, gives an empty string.
    return juce::isPositiveAndBelow (index, plugins.size()) ? plugins.getReference (index).name : juce::String();
}

juce::Array<PresetFile::PluginInfo> PresetFile::getPlugins() const
{
    const juce::ScopedLock sl (pluginLock);
    // Returns a copy made under the lock, which the caller can walk through without holding it.
    return plugins;
}

juce::String PresetFile::getPluginsAsStr() const
{
    const juce::ScopedLock sl (pluginLock);

    // An empty list is written as the JSON literal null, not as an empty array.
    if (plugins.isEmpty())
        return "null";

    juce::Array<juce::var> elements;
    for (const auto& p : plugins)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("plugin_manufacturer", p.manufacturer);
        object->setProperty ("plugin_format", p.format);
        object->setProperty ("plugin_type", p.type);
        object->setProperty ("plugin_version", p.version);
        object->setProperty ("plugin_name", p.name);
        object->setProperty ("plugin_os", "MAC");
        // The var takes shared ownership of the object, so it needs no delete.
        elements.add (juce::var (object));
    }

    return juce::JSON::toString (elements, true);
}

// Rates how well an installed plug-in can stand in for the required one at index. Another
// manufacturer scores 0, another format 1 in red, and the rest from 4 to 10.
PresetFile::Score PresetFile::calculateScores (const juce::PluginDescription* installed, int index) const
{
    const juce::Colour blue (36, 159, 217);
    const juce::ScopedLock sl (pluginLock);

    if (installed == nullptr || ! juce::isPositiveAndBelow (index, plugins.size()))
        return { 0, blue };

    const auto& required = plugins.getReference (index);
    const auto system = juce::SystemStats::getOperatingSystemName();
    const bool osMatches = (required.os == 1 && system.contains ("Win")) || (required.os == 0 && system.contains ("Mac"));

    if (installed->manufacturerName != required.manufacturer)
        return { 0, blue };

    // Runs from 2 to 5. With matching system and category but another version it is 4, so an equal
    // name gives 9, one shared word 7, and no shared word 6.
    const int base = 2 + (osMatches ? 1 : 0) + (installed->version == required.version ? 1 : 0)
                       + (installed->category == required.type ? 1 : 0);

    // The fixed 1 ignores base, which keeps a wrong format below every plug-in of the right
    // format.
    if (installed->pluginFormatName != required.format)
        return { 1, juce::Colours::red };

    if (installed->name == required.name)
        return { base + 5, blue };

    const auto installedWords = splitString (installed->name);
    const auto requiredWords = splitString (required.name);
    for (const auto& word : installedWords)
        if (requiredWords.contains (word))
            return { base + 3, blue };

    return { base + 2, blue };
}

//==============================================================================
namespace
{
    // Silence allowed before a task is given up, two minutes by default. It is shared by all
    // presets, and atomic so that it can be changed while tasks run.
    std::atomic<int> taskBoundMs { 120000 };

    const char* const taskNoticeTitle = "Korvanthell plugins";
}

void PresetFile::setTaskBound (int milliseconds) noexcept   { taskBoundMs = milliseconds; }
int PresetFile::getTaskBound() noexcept                     { return taskBoundMs.load(); }

bool PresetFile::downloadPreset()
{
    // True means the file is already there or the request was sent; the file itself may arrive
    // much later.
    if (GetItemAsFile (false).existsAsFile())
        return true;

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;

    // A link that has said nothing for its bound downloads nothing either.
    if (client == nullptr || ! client->isAnswering())
        return false;

    // Started before the request goes out, so that even a quick answer finds the task under way.
    beginTask (Task::download);

    // The desktop application answers with the download-finished record for this id, which
    // the plug-in manager hands to its listeners.
    if (client->downloadPreset (getID(), true))
        return true;

    // Not sent: the link has just gone, and its loss is reported anyway.
    finishTask();
    return false;
}

void PresetFile::deletePresetStarted()
{
    // Only marks the task; no request is sent from here.
    beginTask (Task::deletion);
}

void PresetFile::deletionFinished()
{
    // The kind is checked so that a late deletion answer cannot end a download.
    if (task.load() == Task::deletion)
        finishTask();
}

void PresetFile::beginTask (Task kind)
{
    // The row hears the desktop's progress and the link's loss while the task is under way.
    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        manager->addListener (this);

    // Set before the task kind, so endTaskIfSilent never measures a new task against the time left
    // by an older one.
    taskHeardAt = juce::Time::getMillisecondCounterHiRes();
    task = kind;

    // A small non-zero value shows the task as started before any progress is reported. The
    // comparison spares listeners a repeated value.
    if (getTaskProgress() != 0.01)
        setTaskProgress (0.01);

    // The watch gets a weak pointer and so doesn't keep the preset alive. weak_from_this gives a
    // usable pointer only when a shared_ptr owns the preset.
    PresetTaskWatch::watch (weak_from_this());
}

void PresetFile::finishTask()
{
    task = Task::none;
    PluginsManager::removeListener (this);

    if (getTaskProgress() != 0.0)
        setTaskProgress (0.0);
}

void PresetFile::abandonTask (const juce::String& reason)
{
    // The exchange lets only one caller see the running task. If silence and a lost link coincide,
    // the second caller finds none and the user gets a single message.
    const auto kind = task.exchange (Task::none);
    if (kind == Task::none)
        return;

    finishTask();

    // Falls back to the file name when the preset has no name of its own.
    const auto name = getName (false).isNotEmpty() ? getName (false) : GetItemAsFile (false).getFileName();
    const auto what = kind == Task::download ? " was not downloaded: " : " was not deleted: ";
    KVNotificationCenter::displayMessage (taskNoticeTitle, "\"" + name + "\"" + what + reason, {}, 0);
}

// True means the task still needs watching, false that it is over. With the default bound, 119999
// ms of silence returns true, and 120000 ms abandons the task.
bool PresetFile::endTaskIfSilent()
{
    if (task.load() == Task::none)
        return false;

    if (juce::Time::getMillisecondCounterHiRes() - taskHeardAt.load() < taskBoundMs.load())
        return true;

    abandonTask ("Korvanthell ZOR did not answer.");
    return false;
}

void PresetFile::connectionLost()
{
    // A preset with no task stays quiet, since abandonTask returns before showing anything.
    abandonTask ("the link to Korvanthell ZOR was lost.");
}

void PresetFile::setTaskProgress (double progress)
{
    // Stored before the call, so a listener that asks for the progress gets the new value.
    taskProgress.store (progress);
    listeners.call (&Listener::presetFileTaskProgressChanged, *this);
}

void PresetFile::downloadFinished (int finishedId)
{
    // Ids are compared because the event may concern another preset.
    if (finishedId == getID())
        finishTask();
}

void PresetFile::progressChanged (int progressId, double fraction)
{
    if (progressId != getID())
        return;

    // Progress 0 is how the desktop tells that a download failed (nothing that is under way
    // reports 0): the row ends now rather than waiting out its bound for a silent desktop.
    if (fraction <= 0.0 && task.load() == Task::download)
    {
        abandonTask ("Korvanthell ZOR could not download it.");
        return;
    }

    // Each report restarts the bound, which therefore limits silence and not the whole duration: a
    // ten-minute download survives as long as reports keep coming within two minutes of each
    // other.
    taskHeardAt = juce::Time::getMillisecondCounterHiRes();
    if (fraction != getTaskProgress())
        setTaskProgress (fraction);
}

void PresetFile::notifyPlayerStateChanged (KVMediaLibFile*)
{
    // Delivered asynchronously, unlike task progress, which reaches listeners before
    // setTaskProgress returns.
    listeners.callAsync (&Listener::KVMediaLibFilePlayerStateChanged, static_cast<KVMediaLibFile*> (this));
}

//==============================================================================
KitFile::KitFile (const IpcCommon::KitData& record, const TagLookup& tags)
    : PresetFile (record.toPresetData(), tags)
{
    for (const auto& sample : record.samples)
        if (sample.id > 0)
            samples.push_back (std::make_shared<KitSampleFile> (sample, this, tags));

    dataFile = std::make_unique<PresetFile> (record.descriptor, tags);
}

void KitFile::updateKit (const IpcCommon::KitData& record, const TagLookup& tags)
{
    update (record.toPresetData(), tags);

    for (size_t i = 0; i < samples.size() && i < 12; ++i)
        samples[i]->update (record.samples[i], tags);
}

//==============================================================================
juce::StringArray splitString (juce::String text)
{
    juce::StringArray words;

    // Cuts off the text before each blank and goes on with the rest: "Big Bass Synth" gives "Big",
    // "Bass" and "Synth", the last one added after the loop.
    for (int blank = text.indexOfChar (' '); blank > 0; blank = text.indexOfChar (' '))
    {
        words.add (text.substring (0, blank));
        text = text.substring (blank + 1);
    }

    if (text.isNotEmpty())
        words.add (text);

    return words;
}

bool splitStringWithLengthOfWord (const juce::String& a, const juce::String& b, int n)
{
    // With a length of 0 the compared parts would be empty strings, which are equal whatever the
    // texts hold.
    if (n <= 0)
        return false;

    for (int i = 0; i + n < a.length(); ++i)
    {
        const auto part = a.substring (i, i + n);
        for (int j = 0; j + n < b.length(); ++j)
            if (b.substring (j, j + n) == part)
                return true;
    }

    return false;
}
