#include "plugin/presets/ui/player/CurlLibrary.h"

#include "platform/KVLazyLibrary.h"

const CurlLibrary* CurlLibrary::get()
{
    // Opened once for the life of the process, by whichever request comes first, and never
    // closed: the library keeps what it allocated in its own globals, which an unload at exit
    // would leave behind unreachable.
    static const CurlLibrary* const curl = []() -> const CurlLibrary*
    {
        std::unique_ptr<CurlLibrary> opened (new CurlLibrary());
        return opened->open() ? opened.release() : nullptr;
    }();

    return curl;
}

bool CurlLibrary::open()
{
    return KVLazyLibrary::openFirst (library, { "libcurl.so.4", "libcurl.so" })
        && KVLazyLibrary::lookUp (library, init, "curl_easy_init")
        && KVLazyLibrary::lookUp (library, setOption, "curl_easy_setopt")
        && KVLazyLibrary::lookUp (library, perform, "curl_easy_perform")
        && KVLazyLibrary::lookUp (library, getInfo, "curl_easy_getinfo")
        && KVLazyLibrary::lookUp (library, describe, "curl_easy_strerror")
        && KVLazyLibrary::lookUp (library, cleanup, "curl_easy_cleanup");
}
