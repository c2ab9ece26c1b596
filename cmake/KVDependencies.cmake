# System libraries of both code bases.
find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
# Cryptography comes from OpenSSL's libcrypto rather than hand-written code.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

# Debian strips the codecs JUCE bundles; JUCE's modules link these instead.
pkg_check_modules(KV_JUCE_SYS REQUIRED IMPORTED_TARGET
    vorbis vorbisenc vorbisfile ogg flac libpng libjpeg zlib freetype2 fontconfig
    alsa x11 xext xrandr xinerama xcursor)
pkg_check_modules(KV_CURL REQUIRED IMPORTED_TARGET libcurl)
# MP3 is decoded by libmpg123 through our own audio format: the framework's MP3 decoder writes
# out of bounds on crafted input, so it is switched off.
pkg_check_modules(KV_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
# XML from outside the program is read by expat (fuzzed and hardened upstream), never by the
# framework's own XML reader (platform/KVSafeXml).
pkg_check_modules(KV_EXPAT REQUIRED IMPORTED_TARGET expat)
# Pictures from outside the program are decoded by these libraries' own interfaces, never by
# the framework's decoders (platform/KVSafeImage).
pkg_check_modules(KV_PICTURES REQUIRED IMPORTED_TARGET libpng libjpeg libgif)
pkg_check_modules(KV_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-x11-3.0)
pkg_check_modules(KV_SECRET IMPORTED_TARGET libsecret-1)
pkg_check_modules(KV_NOTIFY IMPORTED_TARGET libnotify)
# The status-bar item talks D-Bus through GIO (the GLib that the web view already brings).
pkg_check_modules(KV_GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(KV_AUBIO IMPORTED_TARGET aubio)
pkg_check_modules(KV_RUBBERBAND IMPORTED_TARGET rubberband)
pkg_check_modules(KV_FFTW IMPORTED_TARGET fftw3f)
pkg_check_modules(KV_SAMPLERATE IMPORTED_TARGET samplerate)
# Audio files the framework's readers cannot decode (64-bit float WAV samples).
pkg_check_modules(KV_SNDFILE REQUIRED IMPORTED_TARGET sndfile)

find_package(GTest REQUIRED)
pkg_check_modules(KV_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
