#include "plugin/presets/IpcClient.h"

#include "platform/KVPathNames.h"

#include <cstring>

std::atomic<bool> IpcClient::openClient { false };
std::atomic<int> IpcClient::serverPort { IpcClient::defaultPort };

namespace
{
    constexpr size_t pathFieldSize = 1024;
    constexpr size_t pluginEntrySize = 450;

    // Fields of one plug-in entry of the add-to-library record, in order.
    constexpr size_t osFieldSize = 4, manufacturerFieldSize = 256, formatFieldSize = 20,
                     typeFieldSize = 20, versionFieldSize = 100, nameFieldSize = 50;
    static_assert (osFieldSize + manufacturerFieldSize + formatFieldSize + typeFieldSize
                       + versionFieldSize + nameFieldSize == pluginEntrySize, "entry layout");

    constexpr size_t userIdOffset = 0, userNameOffset = 4, passwordOffset = 260, mainUserOffset = 516;
    constexpr size_t userTextFieldSize = 256;

    int readInt (const juce::MemoryBlock& block, size_t offset)
    {
        if (offset + 4 > block.getSize())
            return 0;

        return (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    /** A zero-terminated text inside a fixed field; an unterminated field is read to its end. */
    juce::String readText (const juce::MemoryBlock& block, size_t offset, size_t fieldSize)
    {
        if (offset + fieldSize > block.getSize())
            return {};

        const auto* start = static_cast<const char*> (block.getData()) + offset;
        return juce::String::fromUTF8 (start, (int) strnlen (start, fieldSize));
    }

    /** Writes the text cut to fit the field with its terminator, never inside a character. */
    void writeText (char* field, size_t fieldSize, const juce::String& text)
    {
        const char* utf8 = text.toRawUTF8();
        size_t length = std::min (std::strlen (utf8), fieldSize - 1);

        while (length > 0 && length < std::strlen (utf8) && (utf8[length] & 0xC0) == 0x80)
            --length;

        std::memcpy (field, utf8, length);
        field[length] = 0;
    }
}

IpcClient::IpcClient (IpcClientListener& eventListener)
    : Thread ("IpcClient Thread"),
      listener (eventListener)
{
}

IpcClient::~IpcClient()
{
    // The connect procedure ends by itself within its time-out; wait for it rather than kill it.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    disconnect();
}

//==============================================================================
void IpcClient::run()
{
    ++runCount;

    if (! online.load() && connectToSocket ("127.0.0.1", serverPort.load(), connectTimeoutMs))
        online.store (true);

    // Starting the desktop application on a failed first attempt, and the offline catalogue,
    // belong to the catalogue side of the link; the request is answered here either way.
    openClient.store (false);
}

void IpcClient::connectionMade()
{
    online.store (true);
    listener.linkConnectionMade();
}

void IpcClient::connectionLost()
{
    online.store (false);
    listener.linkConnectionLost();
}

void IpcClient::messageReceived (const juce::MemoryBlock& message)
{
    online.store (true);

    switch (message.getSize())
    {
        case progressRecordSize:
            listener.linkProgressChanged (readInt (message, 0), readInt (message, 4) / 100.0);
            break;

        case runningTasksRecordSize:
            runningTasks.store (readInt (message, 0));
            break;

        case userRecordSize:
            handleUserRecord (message);
            break;

        case downloadFinishedRecordSize:
            listener.linkDownloadFinished (readInt (message, 0));
            break;

        default:
            // The catalogue's records (presets, tags, kits, contacts) are filed by the catalogue.
            break;
    }
}

//==============================================================================
std::optional<UserInfo> IpcClient::readUserRecord (const juce::MemoryBlock& record)
{
    if (record.getSize() != userRecordSize)
        return std::nullopt;

    UserInfo info;
    info.nick = readText (record, userNameOffset, userTextFieldSize);

    if (info.nick.isEmpty())
        return std::nullopt;

    info.id = readInt (record, userIdOffset);
    info.password = readText (record, passwordOffset, userTextFieldSize);
    info.mainUser = static_cast<const char*> (record.getData())[mainUserOffset] != 0;

    // Another user's folder is named by the nick: a nick that is not a plain name is refused.
    if (! info.mainUser && ! isSinglePathComponent (info.nick))
        return std::nullopt;

    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Korvanthell");
    const auto userFolder = info.mainUser ? base : childOf (base, info.nick);
    const auto library = userFolder.getChildFile ("Sound library").getChildFile ("Korvanthell");

    info.userFolder = userFolder.getFullPathName();
    info.libraryMediaFolder = library.getFullPathName();
    info.pluginPresetsFolder = library.getChildFile ("Plugin Presets").getFullPathName();
    info.channelPresetsFolder = library.getChildFile ("Channel Presets").getFullPathName();
    info.kitsFolder = library.getChildFile ("Kits").getFullPathName();
    info.instrumentsFolder = library.getChildFile ("Instruments").getFullPathName();
    return info;
}

void IpcClient::handleUserRecord (const juce::MemoryBlock& record)
{
    if (const auto info = readUserRecord (record))
    {
        listener.linkUserChanged (*info);
        askForPresets();
    }
}

void IpcClient::askForPresets()
{
    static const char request[] = "a4pm";
    sendMessage (juce::MemoryBlock (request, sizeof (request)));
}

//==============================================================================
juce::MemoryBlock IpcClient::makeAddFileRecord (const juce::String& path,
                                                const juce::Array<const juce::PluginDescription*>& plugins)
{
    juce::MemoryBlock record (addPresetRecordSize, true);
    auto* bytes = static_cast<char*> (record.getData());

    writeText (bytes, pathFieldSize, path);

    for (int i = 0; i < juce::jmin (plugins.size(), maxPluginsPerAddRecord); ++i)
    {
        const auto* description = plugins.getUnchecked (i);

        if (description == nullptr)
            continue;

        auto* field = bytes + pathFieldSize + pluginEntrySize * (size_t) i;
        writeText (field, osFieldSize, "MAC");                              field += osFieldSize;
        writeText (field, manufacturerFieldSize, description->manufacturerName); field += manufacturerFieldSize;
        writeText (field, formatFieldSize, description->pluginFormatName);  field += formatFieldSize;
        writeText (field, typeFieldSize, description->category);            field += typeFieldSize;
        writeText (field, versionFieldSize, description->version);          field += versionFieldSize;
        writeText (field, nameFieldSize, description->name);
    }

    return record;
}

void IpcClient::addFileToLib (const juce::String& path,
                              const juce::Array<const juce::PluginDescription*>& plugins,
                              PresetFile* /*record*/)
{
    if (online.load())
        sendMessage (makeAddFileRecord (path, plugins));
}
