/*
 * Lets one process per user keep a listening Unix-domain socket and lets later starts pass their
 * command line to it. start checks the folder, then tries to bind; if the path is taken it sends
 * the command line there, and if that fails it removes the file before the next attempt. The
 * winner's thread serves one connection at a time and calls the receiver. That thread uses the
 * descriptor until it ends, so the destructor signals, joins and only then closes.
 */
#include "platform/KVSingleInstance.h"

#include "platform/KVUtf8.h"


#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** Command lines longer than this are cut: a link and a few options fit many times. */
    constexpr size_t maxMessage = 64 * 1024;

    // False when the path and its terminating zero do not fit sun_path: with the 108 bytes of
    // Linux, 107 bytes pass and 108 do not.
    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof (address.sun_path))
            return false;
        std::memcpy (address.sun_path, path.c_str(), path.size());
        return true;
    }

    /** The folder exists, belongs to this user and only this user may enter it. */
    bool isPrivateFolder (const juce::File& folder)
    {
        struct stat info {};
        const auto path = folder.getFullPathName().toStdString();
        // lstat does not follow a symbolic link, so a link under the folder's name fails the
        // S_ISDIR test below.
        if (::lstat (path.c_str(), &info) != 0)
        {
            if (::mkdir (path.c_str(), 0700) != 0)
                return false;
            if (::lstat (path.c_str(), &info) != 0)
                return false;
        }
        if (! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
            return false;
        if ((info.st_mode & 0077) != 0)
            ::chmod (path.c_str(), 0700);
        return true;
    }
}

KVSingleInstance::KVSingleInstance (const juce::String& socketName) : name (socketName) {}

KVSingleInstance::~KVSingleInstance()
{
    // Set before the shutdown, so that the listener thread finds the flag when it wakes. The join
    // also waits for a receiver call in progress, so the receiver must not wait for the thread
    // that destroys this object.
    stopping = true;
    if (listener >= 0)
        ::shutdown (listener, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    // An instance that handed its command line over still has -1 here and leaves the other's
    // socket file alone.
    if (listener >= 0)
    {
        ::close (listener);
        getSocketFile().deleteFile();
    }
}

juce::File KVSingleInstance::socketFolder()
{
    if (const auto runtime = KVUtf8::name (std::getenv ("XDG_RUNTIME_DIR")); runtime.has_value() && juce::File::isAbsolutePath (*runtime))
        return juce::File (*runtime).getChildFile ("korvanthell");

    return juce::File ("/tmp").getChildFile ("korvanthell-" + juce::String ((int) ::getuid()));
}

juce::File KVSingleInstance::getSocketFile() const
{
    return socketFolder().getChildFile (name);
}

bool KVSingleInstance::send (const juce::File& socket, const juce::String& commandLine)
{
    sockaddr_un address;
    if (! makeAddress (socket, address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    bool sent = ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    if (sent)
    {
        // The cut counts bytes and may split a UTF-8 character. An empty command line sends
        // nothing and still counts as sent: 0 of 0 bytes are done.
        const auto bytes = commandLine.toStdString().substr (0, maxMessage);
        size_t done = 0;
        while (done < bytes.size())
        {
            // The socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error instead of a SIGPIPE, which would by default end the
            // process.
            const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        sent = done == bytes.size();
    }

    ::close (fd);
    return sent;
}

KVSingleInstance::Outcome KVSingleInstance::start (const juce::String& commandLine, Receiver newReceiver)
{
    const auto folder = socketFolder();
    if (! isPrivateFolder (folder))
        return Outcome::failed;

    const auto file = getSocketFile();
    sockaddr_un address;
    if (! makeAddress (file, address))
        return Outcome::failed;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Outcome::failed;

        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 && ::listen (fd, 8) == 0)
        {
            ::chmod (file.getFullPathName().toRawUTF8(), 0600);
            // The thread reads both members without a lock, so they are set before it starts.
            listener = fd;
            receiver = std::move (newReceiver);
            thread = std::thread ([this] { listen(); });
            return Outcome::primary;
        }

        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close (fd);

        // bind reports EADDRINUSE whenever the path exists, whether or not anyone still listens;
        // the send below tells the two apart.
        if (error != EADDRINUSE)
            return Outcome::failed;

        if (send (file, commandLine))
            return Outcome::handedOver;

        // Nobody accepts: the socket of an instance that ended without removing it.
        ::unlink (file.getFullPathName().toRawUTF8());
    }

    return Outcome::failed;
}

void KVSingleInstance::listen()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        if (::poll (&waiting, 1, 200) <= 0)
            continue;

        const int peer = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;

        // Only this user's processes may hand over a command line.
        ucred credentials {};
        socklen_t length = sizeof (credentials);
        const bool sameUser = ::getsockopt (peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
                           && credentials.uid == ::getuid();

        std::string message;
        char buffer[4096];
        // The message carries no length: it ends when the sender closes, a read fails, 2 seconds
        // pass without data or the limit is reached. The limit is tested before each read, so a
        // message at 65535 bytes can still grow to 69631.
        while (sameUser && message.size() < maxMessage)
        {
            pollfd readable { peer, POLLIN, 0 };
            if (::poll (&readable, 1, 2000) <= 0)
                break;
            const auto n = ::recv (peer, buffer, sizeof (buffer), 0);
            if (n <= 0)
                break;
            message.append (buffer, (size_t) n);
        }

        ::close (peer);

        // Any process of the user may connect and send any bytes: they are read as UTF-8
        // strictly (the framework's reader trusts its input and runs past a broken end).
        if (sameUser && receiver != nullptr && ! stopping)
            receiver (decodeUtf8WithReplacement (message.data(), message.size()));
    }
}
