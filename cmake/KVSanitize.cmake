# Sanitizer builds of everything: KV_SANITIZE=address (AddressSanitizer with
# UndefinedBehaviorSanitizer) or KV_SANITIZE=thread (ThreadSanitizer). The flags are set for the
# whole directory tree before any target exists, so they reach the JUCE static libraries, the
# plug-ins that compile JUCE for themselves and the test fixtures too: a sanitizer only sees the
# code it instruments, and mixing instrumented and plain objects hides or invents faults.
set(KV_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (with undefined) or thread")
set_property(CACHE KV_SANITIZE PROPERTY STRINGS "" address thread)

if(KV_SANITIZE STREQUAL "address")
    set(kv_sanitize_flags -fsanitize=address,undefined)
elseif(KV_SANITIZE STREQUAL "thread")
    set(kv_sanitize_flags -fsanitize=thread)
elseif(NOT KV_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KV_SANITIZE must be empty, address or thread (got '${KV_SANITIZE}')")
endif()

if(kv_sanitize_flags)
    message(STATUS "Sanitizer build: ${KV_SANITIZE}")
    # Frame pointers keep the reports' stacks whole; -O1 and line tables (-g1) are what the
    # sanitizers need for exact file:line stacks, at a fraction of the full build's compile time.
    add_compile_options(${kv_sanitize_flags} -fno-omit-frame-pointer -O1 -g1)
    add_link_options(${kv_sanitize_flags})
endif()
