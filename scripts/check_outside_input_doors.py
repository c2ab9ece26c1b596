#!/usr/bin/env python3
"""Fails when the product reads outside input through the framework's trusting readers.

Each kind of outside input has one door, which checks what it reads before anything is built
from it; everywhere else the framework's readers must not be called:
- value trees in the framework's binary form: platform/KVSafeValueTree
  (ValueTree::readFromStream, readFromData, readFromGZIPData);
- XML: platform/KVSafeXml (XmlDocument, parseXML, parseXMLIfTagMatches,
  AudioProcessor::getXmlFromBinary, which parse with the framework's XML reader);
- audio: platform/KVSafeAudioFile and the formats of platform/, and the sampler's sample
  reader (AudioFormatManager::createReaderFor, AudioFormat::createReaderFor,
  createMemoryMappedReader), and never aubio's or libsndfile's own decoders (new_aubio_source,
  sf_open) outside the sample reader.
- pictures: platform/KVSafeImage (ImageFileFormat::loadFrom, ImageCache::getFromMemory and
  getFromFile, Drawable::createFromImageData and createFromImageFile, any image format's
  decodeImage, the framework's GIFImageFormat, which only reads, and the decoders of libpng,
  libjpeg and giflib), but for the program's own embedded pictures: a call whose arguments
  name BinaryData:: (bytes compiled in) is accepted.
- JSON text: common/json/KVSafeJson, which bounds its bytes and its nesting before the
  framework's recursive reader runs (JSON::parse and JSON::fromString).
The doors' own audio calls always pass the text that receives the reason for a refusal, so a
createReaderFor call with one argument, or with a second that is a literal true or false, is
the framework's. Comments and string literals are not read. Every call found is printed with
its place, and the program exits 1.

  check_outside_input_doors.py <repository root>
  check_outside_input_doors.py --self-test
"""
import os
import re
import sys

ROOTS = ("client", "common", "plugin", "platform", "render", "tools")
# The fake service's files (Fake*) in this folder are the local service's too.
LOCAL_SERVICE_FOLDER = "tests/support/client"

VALUE_TREE_HOME = ("platform/KVSafeValueTree.",)
XML_HOME = ("platform/KVSafeXml.",)
# The sample reader, and the libsndfile reader it falls back on for what the framework refuses.
AUDIO_HOME = ("platform/", "plugin/virorov/import/SampleFileReader.", "plugin/virorov/import/SndfileAudioReader.")

IMAGE_HOME = ("platform/KVSafeImage",)
JSON_HOME = ("common/json/KVSafeJson.",)

VALUE_TREE = re.compile(r"(?<![\w])(?:juce::)?ValueTree::readFrom(?:Stream|Data|GZIPData)\b")
XML = re.compile(r"(?<![\w])(?:juce::)?(?:XmlDocument\b|parseXML(?:IfTagMatches)?\s*\(|(?:AudioProcessor::)?getXmlFromBinary\s*\()")
READER_CALL = re.compile(r"\bcreateReaderFor\s*\(")
MAPPED_READER = re.compile(r"\bcreateMemoryMappedReader\s*\(")
PICTURE_CALL = re.compile(r"(?<![\w])(?:juce::)?(?:ImageFileFormat::loadFrom|ImageCache::getFrom(?:Memory|File)"
                          r"|Drawable::createFromImage(?:Data|File)|[\w:]*\bdecodeImage)\s*\(")
PICTURE_TYPE = re.compile(r"(?<![\w])(?:juce::)?GIFImageFormat\b")
PICTURE_LIBRARY = re.compile(r"\b(?:png_create_read_struct\w*|png_image_begin_read_from_\w+|jpeg_create_decompress"
                             r"|jpeg_read_header|DGifOpen\w*|DGifSlurp)\s*\(")
JSON = re.compile(r"(?<![\w])(?:juce::)?JSON::(?:parse|fromString)\s*\(")
OTHER_DECODER = re.compile(r"\b(?:new_aubio_source|sf_open(?:_fd|_virtual)?)\s*\(")


def strip_comments_and_strings(text):
    """The code with comments and string and character literals blanked (newlines kept, so
    line numbers stay)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(code, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, start, args = 0, open_paren + 1, []
    for i in range(open_paren, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(code[start:i].strip())
                return [a for a in args if a]
        elif c == "," and depth == 1:
            args.append(code[start:i].strip())
            start = i + 1
    return []


def is_framework_reader_call(code, match):
    args = arguments(code, match.end() - 1)
    return len(args) == 1 or (len(args) == 2 and args[1] in ("true", "false"))


def violations_in(relative_path, text):
    code = strip_comments_and_strings(text)
    found = []

    def line_of(position):
        return code.count("\n", 0, position) + 1

    def outside(homes):
        return not relative_path.startswith(homes)

    if outside(VALUE_TREE_HOME):
        for m in VALUE_TREE.finditer(code):
            found.append((line_of(m.start()), "value tree read outside platform/KVSafeValueTree: " + m.group(0)))
    if outside(XML_HOME):
        for m in XML.finditer(code):
            found.append((line_of(m.start()), "XML parsed outside platform/KVSafeXml: " + m.group(0).rstrip("( ")))
    if outside(AUDIO_HOME):
        for m in READER_CALL.finditer(code):
            if is_framework_reader_call(code, m):
                found.append((line_of(m.start()), "audio reader made outside platform/KVSafeAudioFile: createReaderFor"))
        for m in MAPPED_READER.finditer(code):
            found.append((line_of(m.start()), "audio reader made outside platform/KVSafeAudioFile: createMemoryMappedReader"))
        for m in OTHER_DECODER.finditer(code):
            found.append((line_of(m.start()), "audio decoded outside platform/KVSafeAudioFile: " + m.group(0).rstrip("( ")))
    if outside(IMAGE_HOME):
        for m in PICTURE_CALL.finditer(code):
            if not any("BinaryData::" in a for a in arguments(code, m.end() - 1)):
                found.append((line_of(m.start()), "picture decoded outside platform/KVSafeImage: " + m.group(0).rstrip("( ")))
        for m in PICTURE_TYPE.finditer(code):
            found.append((line_of(m.start()), "picture decoded outside platform/KVSafeImage: " + m.group(0)))
        for m in PICTURE_LIBRARY.finditer(code):
            found.append((line_of(m.start()), "picture decoded outside platform/KVSafeImage: " + m.group(0).rstrip("( ")))
    if outside(JSON_HOME):
        for m in JSON.finditer(code):
            found.append((line_of(m.start()), "JSON read outside common/json/KVSafeJson: " + m.group(0).rstrip("( ")))
    return found


def sources(root, tops):
    """(path relative to the root, text) of every .h and .cpp file under the folders."""
    for top in tops:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, root).replace(os.sep, "/"), f.read()


def local_service_only(violations_in):
    """The check, for the local service's own files in LOCAL_SERVICE_FOLDER only."""
    def check(relative_path, text):
        return violations_in(relative_path, text) if os.path.basename(relative_path).startswith("Fake") else []
    return check


def print_violations(root, tops, violations_in):
    """Prints every violation found with its place; returns how many."""
    failures = 0
    for relative, text in sources(root, tops):
        for line, what in violations_in(relative, text):
            print("%s:%d: %s" % (relative, line, what))
            failures += 1
    return failures


def check_tree(root, tops, violations_in, failed, passed, local_service=False):
    """Prints every violation under the folders (and, when asked, in the local service's files
    among the test helpers) and the verdict: failed with the count, or passed. Answers the exit
    status."""
    failures = print_violations(root, tops, violations_in)
    if local_service:
        # The local service of ./run.sh is built from the tests' fake service: its files read
        # what any program on the machine sends it.
        failures += print_violations(root, (LOCAL_SERVICE_FOLDER,), local_service_only(violations_in))
    if failures:
        print(failed % failures)
        return 1
    print(passed)
    return 0


def cases_hold(violations_in, path, refused, accepted):
    """Whether each refused snippet is caught at the path and no accepted one is."""
    ok = True
    for snippet in refused:
        if not violations_in(path, snippet):
            print("not caught: " + snippet)
            ok = False
    for snippet in accepted:
        if violations_in(path, snippet):
            print("wrongly caught: " + snippet)
            ok = False
    return ok


def main(doc, check, self_test):
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) != 2:
        print(doc)
        sys.exit(2)
    sys.exit(check(sys.argv[1]))


def check(root):
    return check_tree(root, ROOTS, violations_in, "%d read(s) of outside input bypass their door",
                      "every read of outside input goes through its door", local_service=True)


def self_test():
    refused = [
        "auto t = juce::ValueTree::readFromStream (in);",
        "auto t = ValueTree::readFromGZIPData (d, n);",
        "juce::XmlDocument doc (text);",
        "auto x = juce::parseXML (file);",
        "auto x = getXmlFromBinary (data, size);",
        "std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (file));",
        "auto* r = format.createReaderFor (new juce::MemoryInputStream (b, false), true);",
        "auto r = formats.createReaderFor (std::make_unique<juce::FileInputStream> (f));",
        "auto r = wav.createMemoryMappedReader (file);",
        "source = new_aubio_source (path, 0, 256);",
        "SNDFILE* f = sf_open (path, SFM_READ, &info);",
        "auto p = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());",
        "auto p = ImageFileFormat::loadFrom (file);",
        "auto p = juce::ImageCache::getFromMemory (data, size);",
        "auto p = juce::ImageCache::getFromFile (file);",
        "auto d = juce::Drawable::createFromImageData (data, size);",
        "auto p = juce::PNGImageFormat().decodeImage (in);",
        "auto p = jpeg.decodeImage (stream);",
        "if (auto* f = juce::ImageFileFormat::findImageFormatForStream (in)) p = f->decodeImage (in);",
        "juce::GIFImageFormat gif;",
        "png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);",
        "jpeg_create_decompress (&info);",
        "GifFileType* g = DGifOpen (&in, readBytes, &error);",
        "auto v = juce::JSON::parse (reply);",
        "auto v = JSON::parse (text);",
        "const auto r = juce::JSON::parse (text, result);",
        "auto v = ::juce::JSON::fromString (reply);",
        "auto v = JSON::fromString(text);",
        "auto v = juce::JSON::parse (file);",
    ]
    accepted = [
        "auto t = KVSafeValueTree::readFromData (d, n);",
        "auto x = KVSafeXml::parseFile (file, error);",
        "auto r = audioFiles.createReaderFor (file, error);",
        "auto r = door.createReaderFor (std::move (stream), \".wav\", error, limits);",
        "// juce::ValueTree::readFromStream (in) would trust the counts",
        "const char* s = \"XmlDocument\";",
        "auto p = KVSafeImage::decode (bytes.getData(), bytes.getSize());",
        "auto p = KVSafeImage::decodeFile (file, error);",
        "auto p = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);",
        "auto p = juce::ImageCache::getFromHashCode (key);",
        "juce::PNGImageFormat png; png.writeImageToStream (image, out);",
        "juce::JPEGImageFormat().writeImageToStream (image, out);",
        "auto v = KVSafeJson::parse (reply, PluginWeb::mediaReplyBytes);",
        "auto v = KVJson::parse (reply);",
        "auto text = juce::JSON::toString (value, true);",
        "// juce::JSON::parse (text) recurses once per nesting level",
        "const char* s = \"JSON::fromString (x)\";",
    ]
    ok = cases_hold(violations_in, "plugin/x/Y.cpp", refused, accepted)
    # Each door reads its own kind only: (path, snippet, whether it is caught, what it shows).
    at_doors = [
        ("platform/KVSafeXml.cpp", refused[0], True, "value tree read in the XML door"),
        ("platform/KVSafeImageJpeg.c", "jpeg_create_decompress (&decoder);", False, "the picture door's own decoder"),
        ("platform/KVNotificationCenter.cpp", "auto p = juce::ImageFileFormat::loadFrom (b, n);", True,
         "picture decoded beside the picture door"),
        ("common/json/KVSafeJson.cpp", "return juce::JSON::parse (readable, result);", False, "the JSON door's own reader"),
        ("common/json/KVJsonHelpers.cpp", "auto v = juce::JSON::parse (t);", True, "JSON read beside the JSON door"),
    ]
    for path, snippet, caught, what in at_doors:
        if bool(violations_in(path, snippet)) != caught:
            print(what + (" not caught" if caught else " wrongly caught"))
            ok = False
    # The local service's files among the test helpers are checked; the other helpers are not.
    local = local_service_only(violations_in)
    for path, caught in (("tests/support/client/FakeMembers.cpp", True), ("tests/support/client/ServiceLibrary.h", False)):
        if bool(local(path, "auto v = juce::JSON::parse (t);")) != caught:
            print(path + (" not checked" if caught else " wrongly checked"))
            ok = False
    print("self-test " + ("passed" if ok else "failed"))
    return 0 if ok else 1


if __name__ == "__main__":
    main(__doc__, check, self_test)
