#!/usr/bin/env python3
"""Fails when the product makes text of outside bytes anywhere but the text door.

Bytes from outside (file names from the file system, database cells, headers and bodies of
replies, request forms, the environment, command-line arguments) become text only through
platform/KVUtf8, which decodes strictly and never reads past its size. The framework's own
readers trust their input: String::fromUTF8 without a size sizes its block by decoding and then
copies up to the zero, so a byte that is no UTF-8 writes past the block, and CharPointer_UTF8
steps past the end of a broken sequence. Anywhere else these are refused:
- String::fromUTF8 (...), but over a string literal (the program's own text);
- a CharPointer_UTF8 made from a pointer, but from a string literal;
- juce::String (...) or String (...) made of a char pointer of outside bytes: an argument that
  holds .c_str(), .data(), getData(), sqlite3_column_text, d_name, ->name, argv[ or getenv.
Comments and string literals are not read for the calls. Every call found is printed with its
place, and the program exits 1.

  check_text_door.py <repository root>
  check_text_door.py --self-test
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_outside_input_doors import (arguments, cases_hold, check_tree, main,  # noqa: E402
                                       strip_comments_and_strings)

ROOTS = ("client", "common", "plugin", "platform", "render", "tools")

DOOR = ("platform/KVUtf8.",)

FROM_UTF8 = re.compile(r"\bfromUTF8\s*\(")
CHAR_POINTER = re.compile(r"(?<![\w])(?:juce::)?CharPointer_UTF8(?:\s+\w+)?\s*[({]")
STRING_MADE = re.compile(r"(?<![\w:])(?:juce::)?String(?:\s+\w+)?\s*\(")
OUTSIDE_BYTES = re.compile(r"\.c_str\s*\(\s*\)|\.data\s*\(\s*\)|\bgetData\s*\(\s*\)|\bsqlite3_column_text\b|\bd_name\b"
                           r"|->\s*name\b|\bargv\s*\[|\bgetenv\b")


def is_literal(argument):
    """Whether the argument is a string literal alone (blanked, its quotes kept, possibly
    several literals joined)."""
    return re.fullmatch(r'(?:u8)?"[^"]*"(?:\s*(?:u8)?"[^"]*")*', argument) is not None


def violations_in(relative_path, text):
    if relative_path.startswith(DOOR):
        return []
    code = strip_comments_and_strings(text)
    found = []

    def line_of(position):
        return code.count("\n", 0, position) + 1

    for m in FROM_UTF8.finditer(code):
        args = arguments(code, m.end() - 1)
        if not args or not is_literal(args[0]):
            found.append((line_of(m.start()), "text made of bytes outside platform/KVUtf8: fromUTF8"))
    for m in CHAR_POINTER.finditer(code):
        args = arguments(code, m.end() - 1) if code[m.end() - 1] == "(" else [code[m.end():code.find("}", m.end())].strip()]
        if not args or not is_literal(args[0]):
            found.append((line_of(m.start()), "text made of bytes outside platform/KVUtf8: CharPointer_UTF8 over a pointer"))
    for m in STRING_MADE.finditer(code):
        args = arguments(code, m.end() - 1)
        if args and OUTSIDE_BYTES.search(args[0]):
            found.append((line_of(m.start()), "text made of bytes outside platform/KVUtf8: " + m.group(0).rstrip("( ")
                          + " (" + args[0] + ")"))
    return found


def check(root):
    return check_tree(root, ROOTS, violations_in, "%d text(s) made of outside bytes bypass the text door",
                      "every text made of outside bytes goes through the text door", local_service=True)


def self_test():
    refused = [
        "const auto name = juce::String::fromUTF8 (raw.c_str());",
        "auto t = juce::String::fromUTF8 (bytes, (int) size);",
        "auto t = String::fromUTF8 (reply.data(), (int) reply.size());",
        "row[name] = juce::var (juce::String::fromUTF8 (text));",
        "juce::CharPointer_UTF8 end (in.data() + dollar + 1);",
        "auto p = juce::CharPointer_UTF8 (buffer);",
        "juce::CharPointer_UTF8 p { bytes };",
        "return juce::String (juce::CharPointer_UTF8 (block.getData()), n);",
        "const juce::String name (entry->d_name);",
        "auto v = juce::String (reinterpret_cast<const char*> (sqlite3_column_text (s, 0)));",
        "auto home = juce::String (std::getenv (\"HOME\"));",
        "auto title = juce::String (info->name);",
        "auto first = String (argv[1]);",
        "auto text = juce::String (body.c_str());",
        "auto text = juce::String (reply.data(), reply.size());",
        "auto text = juce::String (static_cast<const char*> (block.getData()));",
        "juce::String value (field.c_str());",
    ]
    accepted = [
        "const auto name = KVUtf8::text (raw.c_str());",
        "const auto name = KVUtf8::name (entry->d_name);",
        "auto t = KVUtf8::strict (bytes, size);",
        "auto heart = juce::String (juce::CharPointer_UTF8 (\"\\xe2\\x99\\xa5\"));",
        "auto word = juce::String::fromUTF8 (\"B\\xc3\\xa9la\");",
        "auto word = juce::String::fromUTF8 (\"Gr\\xc3\\xbc\" \"e\");",
        "// juce::String::fromUTF8 (raw.c_str()) would read past a broken name",
        "const char* s = \"String (x.c_str())\";",
        "auto cursor = text.getCharPointer();",
        "auto count = juce::String (files.size());",
        "auto size = juce::String (file.getSize());",
        "auto copy = juce::String (other);",
        "auto text = block.toBase64Encoding();",
        "if (juce::CharPointer_UTF8::isValidString (t.toRawUTF8(), n)) {}",
        "juce::String KVUser::GetName() const { return {}; }",
        "std::string copy (raw.c_str());",
    ]
    ok = cases_hold(violations_in, "client/x/Y.cpp", refused, accepted)
    # Only the door itself decodes: (path, whether its decoding is caught, what it shows).
    decoding = "return juce::String::fromUTF8 (bytes, (int) numBytes);"
    for path, caught, what in (("platform/KVUtf8.cpp", False, "the door's own decoding"),
                               ("platform/KVUtf8.h", False, "the door's header"),
                               ("platform/KVUtf8Names.cpp", True, "a decoding beside the door"),
                               ("tools/kv-local-service/StoredChat.cpp", True, "the local service's form value")):
        if bool(violations_in(path, decoding)) != caught:
            print(what + (" not caught" if caught else " wrongly caught"))
            ok = False
    print("self-test " + ("passed" if ok else "failed"))
    return 0 if ok else 1


if __name__ == "__main__":
    main(__doc__, check, self_test)
