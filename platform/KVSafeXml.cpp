/*
 * Turns outside XML into a juce::XmlElement tree in three stages: the size is tested, the bytes
 * are walked once for strict UTF-8, and expat then drives a TreeBuilder that makes framework
 * elements from its events. The reading functions differ in where they find the text (memory, a
 * string, a file, a plug-in state behind an 8-byte header) and meet in parseText. The builder's
 * static callbacks share its state through expat's user data; one that meets a broken bound
 * records the reason and stops the parser. Ownership passes from the stack of open elements to the
 * root and then to the caller. toSingleLine goes the other way, from tree to text.
 */
#include "platform/KVSafeXml.h"

#include "platform/KVUtf8.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace KVSafeXml
{
    namespace
    {
        // What AudioProcessor::copyXmlToBinary writes before the text ("VC2!").
        constexpr juce::uint32 binaryStateMagic = 0x21324356;

        // expat takes its input in pieces whose length is an int.
        constexpr size_t maxPieceSize = (size_t) 1 << 24;

        /** Length of the valid UTF-8 sequence at p (strict: no overlong forms, no surrogates,
            nothing above U+10FFFF), or 0. */
        size_t utf8SequenceLength (const unsigned char* p, size_t available)
        {
            // At least one byte must be available; checkUtf8 calls this only while i is below
            // numBytes.
            const auto b0 = p[0];

            if (b0 < 0x80)
                return 1;

            // low and high bound the second byte only; later bytes take the full 0x80 to 0xbf. The
            // narrowed ranges rule out the bad code points: after 0xed the second byte may not
            // pass 0x9f, so ed a0 80 (the surrogate U+D800) gives 0, and after 0xe0 it starts at
            // 0xa0, so the overlong e0 80 80 gives 0 too.
            size_t length = 0;
            unsigned char low = 0x80, high = 0xbf;

            // Stray continuation bytes (0x80 to 0xbf), the overlong leads 0xc0 and 0xc1, and 0xf5
            // upwards match no case and fall through to the last one.
            if (b0 >= 0xc2 && b0 <= 0xdf)       length = 2;
            else if (b0 == 0xe0)                { length = 3; low = 0xa0; }
            else if (b0 == 0xed)                { length = 3; high = 0x9f; }
            else if (b0 >= 0xe1 && b0 <= 0xef)  length = 3;
            else if (b0 == 0xf0)                { length = 4; low = 0x90; }
            else if (b0 >= 0xf1 && b0 <= 0xf3)  length = 4;
            else if (b0 == 0xf4)                { length = 4; high = 0x8f; }
            else                                return 0;

            // The length is tested first, so p[1] is not read past the end: a text ending in e2 82
            // needs 3 bytes, has 2 and gives 0.
            if (available < length || p[1] < low || p[1] > high)
                return 0;

            for (size_t i = 2; i < length; ++i)
                if (p[i] < 0x80 || p[i] > 0xbf)
                    return 0;

            return length;
        }

        // Steps from sequence to sequence, so the position reported is the zero-based start of the
        // bad sequence, not the byte inside it that broke the rule. A zero byte passes as a
        // one-byte sequence, and an empty text passes as well.
        juce::Result checkUtf8 (const char* utf8, size_t numBytes)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*> (utf8);

            for (size_t i = 0; i < numBytes;)
            {
                const auto length = utf8SequenceLength (bytes + i, numBytes - i);

                if (length == 0)
                    return juce::Result::fail ("it is not valid UTF-8 text (at byte " + juce::String ((juce::int64) i) + ")");

                i += length;
            }

            return juce::Result::ok();
        }

        /** Builds the framework's element tree from expat's events. Children are gathered per
            open element and linked when it closes (the framework's element appends at the end
            of a list it walks), and text is gathered until markup other than a comment ends
            it, as the framework's reader does. */
        class TreeBuilder
        {
        public:
            // The encoding given here overrides the one in the document's XML declaration, so the
            // text is read as the UTF-8 that checkUtf8 has passed, whatever it declares.
            TreeBuilder (const Limits& l) : limits (l), parser (XML_ParserCreate ("UTF-8"))
            {
                // A constructor has no result to return, so a null parser is kept for build to
                // report.
                if (parser == nullptr)
                    return;

                // expat hands this pointer back to the static callbacks, and of() turns it into
                // the builder again. The builder must therefore stay at one address while it
                // parses.
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, startElement, endElement);
                XML_SetCharacterDataHandler (parser, characters);
                XML_SetCdataSectionHandler (parser, startCdata, endCdata);
                XML_SetProcessingInstructionHandler (parser, processingInstruction);
                XML_SetStartDoctypeDeclHandler (parser, startDoctype);
                // Without a document type no entity can be declared; refused all the same.
                XML_SetEntityDeclHandler (parser, entityDeclaration);
                XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
            }

            ~TreeBuilder()
            {
                if (parser != nullptr)
                    XML_ParserFree (parser);
            }

            // Works once per builder: the final XML_Parse call ends the document for this parser,
            // and root is moved out to the caller.
            std::unique_ptr<juce::XmlElement> build (const char* text, size_t numBytes, juce::String& error)
            {
                if (parser == nullptr)
                {
                    error = "there is not enough memory to read it";
                    return nullptr;
                }

                for (size_t done = 0;;)
                {
                    const auto piece = std::min (numBytes - done, maxPieceSize);
                    // The last piece must be marked, or expat would not report a document that
                    // breaks off early. With 40 MiB of text the pieces are 16, 16 and 8 MiB, and
                    // only the third is last; an empty text makes one empty last piece.
                    const bool last = done + piece == numBytes;

                    if (XML_Parse (parser, text + done, (int) piece, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                    {
                        // A stop from refuse also makes XML_Parse fail, but expat's own message
                        // would then say only that parsing was aborted, so the recorded reason
                        // goes first.
                        error = refusal.isNotEmpty() ? refusal
                                                     : "it is not well-formed XML (line "
                                                           + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser))
                                                           + ", column "
                                                           + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser))
                                                           + ": " + XML_ErrorString (XML_GetErrorCode (parser)) + ")";
                        return nullptr;
                    }

                    done += piece;

                    if (last)
                        break;
                }

                if (root == nullptr)
                {
                    error = "it holds no element";
                    return nullptr;
                }

                error.clear();
                return std::move (root);
            }

        private:
            // An element whose end tag has not come yet. It owns its finished children until
            // endElement links them.
            struct Open
            {
                std::unique_ptr<juce::XmlElement> element;
                std::vector<std::unique_ptr<juce::XmlElement>> children;
            };

            // Held by reference, so the caller's Limits must outlive the builder. parseText keeps
            // to this by using the builder as a temporary.
            const Limits& limits;
            XML_Parser parser;
            std::vector<Open> open;
            std::unique_ptr<juce::XmlElement> root;
            // The current run of text. expat may deliver one run in several events, so it is
            // converted only when the run ends.
            std::string text;
            // Both the reason and the stop flag: stopped() tests whether it is empty, so a reason
            // must never be an empty text.
            juce::String refusal;

            // What the document has cost so far, against the limits.
            juce::int64 elements = 0, attributesInAll = 0, textBytes = 0;
            // The distinct names met so far, each as the framework's name: made once, so the
            // framework's pool is searched once a name and not once a use.
            using Names = std::unordered_map<std::string, juce::Identifier>;
            // Kept apart because each kind has its own bound; a name used for both a tag and an
            // attribute counts once in each.
            Names elementNames, attributeNames;
            // The names of the element being started, in attribute order, refilled by each
            // countElement. The pointers lead into attributeNames and stay valid as it grows,
            // because an unordered_map does not move its entries when it rehashes.
            std::vector<const juce::Identifier*> attributeIds;

            static TreeBuilder& of (void* userData)     { return *static_cast<TreeBuilder*> (userData); }

            /** expat ends the token it is in after a stop, so an event may still come. */
            bool stopped() const                        { return refusal.isNotEmpty(); }

            void refuse (const juce::String& reason)
            {
                // Only the first reason is kept, since events that follow a stop may call this
                // again.
                if (refusal.isEmpty())
                    refusal = reason;

                // XML_FALSE makes the stop final rather than a pause that could be resumed.
                XML_StopParser (parser, XML_FALSE);
            }

            /** Counts a text or attribute value; false (and the document refused) past the
                bound. */
            bool countText (size_t length)
            {
                // Added before the text is copied, and blanks count too, even where endText later
                // drops them.
                textBytes += (juce::int64) length;

                if (textBytes <= limits.maxTextBytes)
                    return true;

                refuse ("its texts and values hold more than " + juce::String (limits.maxTextBytes) + " bytes");
                return false;
            }

            /** The framework's name for a name of the document, or null (and the document
                refused) when it is a new one past the bound. */
            const juce::Identifier* nameOf (Names& names, const char* name, int limit, const char* what)
            {
                if (const auto found = names.find (name); found != names.end())
                    return &found->second;

                // Tested only for a name not met before: with a limit of 2 and the names a and b
                // known, another a is still found above, while c is refused.
                if ((int) names.size() >= limit)
                {
                    refuse ("it uses more than " + juce::String (limit) + " distinct " + what + " names");
                    return nullptr;
                }

                return &names.emplace (name, juce::Identifier (textOf (name))).first->second;
            }

            /** Every bound an element's start costs, checked before anything is built for it:
                its tag's name, or null (and the document refused). The attributes' names are
                left in attributeIds. */
            const juce::Identifier* countElement (const XML_Char* name, const XML_Char** attributes, int count)
            {
                // The new element is not on the stack yet, hence the + 1. With maxDepth 256 the
                // root is tested as 1, an element with 255 open around it still passes, and the
                // next level is refused.
                if ((int) open.size() + 1 > limits.maxDepth)
                    return refuse ("its elements are nested more than " + juce::String (limits.maxDepth) + " deep"), nullptr;

                if (++elements > limits.maxElements)
                    return refuse ("it holds more than " + juce::String (limits.maxElements) + " elements"), nullptr;

                if (count > limits.maxAttributes)
                    return refuse ("an element holds more than " + juce::String (limits.maxAttributes) + " attributes"), nullptr;

                // The sum is 64 bits wide and the count just passed the bound per element, so a
                // single element cannot make it jump far.
                if ((attributesInAll += count) > limits.maxTotalAttributes)
                    return refuse ("it holds more than " + juce::String (limits.maxTotalAttributes) + " attributes in all"), nullptr;

                const auto* tag = nameOf (elementNames, name, limits.maxElementNames, "element");
                attributeIds.clear();

                // A null tag skips the loop, so no attribute name enters the framework's pool for
                // an element that is already refused.
                for (int i = 0; i < count && tag != nullptr; ++i)
                {
                    // expat's array alternates names and values: attribute i has its name at 2 * i
                    // and its value at 2 * i + 1.
                    attributeIds.push_back (nameOf (attributeNames, attributes[2 * i], limits.maxAttributeNames, "attribute"));

                    if (attributeIds.back() == nullptr || ! countText (std::strlen (attributes[2 * i + 1])))
                        return nullptr;
                }

                return tag;
            }

            static juce::String textOf (const char* utf8)          { return KVUtf8::text (utf8, std::strlen (utf8)); }
            static juce::String textOf (const std::string& utf8)   { return KVUtf8::text (utf8.data(), utf8.size()); }

            /** The text gathered so far becomes a text element of the open element, unless it
                holds only blanks. */
            void endText()
            {
                // Comments have no handler and so do not end a run: a, a comment and then b become
                // the single text "ab". A start tag, an end tag or a CDATA section does end it.
                if (! text.empty() && ! open.empty())
                {
                    const auto content = textOf (text);

                    if (content.containsNonWhitespaceChars())
                        open.back().children.emplace_back (juce::XmlElement::createTextElement (content));
                }

                text.clear();
            }

            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                auto& b = of (userData);

                if (b.stopped())
                    return;

                // Text before this tag belongs to the parent, so it must be added while the parent
                // is still on top of the stack.
                b.endText();

                int count = 0;

                // The array ends at a null name, so stepping over pairs gives the number of
                // attributes.
                while (attributes[2 * count] != nullptr)
                    ++count;

                const auto* tag = b.countElement (name, attributes, count);

                // Nothing has been pushed for the refused element, and endElement ignores its end
                // tag because the builder is stopped.
                if (tag == nullptr)
                    return;

                auto element = std::make_unique<juce::XmlElement> (*tag);

                for (int i = 0; i < count; ++i)
                    element->setAttribute (*b.attributeIds[(size_t) i], textOf (attributes[2 * i + 1]));

                b.open.push_back ({ std::move (element), {} });
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                auto& b = of (userData);

                if (b.stopped() || b.open.empty())
                    return;

                // Must come before the pop, so that trailing text goes to the closing element and
                // not to its parent.
                b.endText();

                auto closed = std::move (b.open.back());
                b.open.pop_back();

                // Prepending from the last child keeps every link O(1).
                for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                    closed.element->prependChildElement (child->release());

                // An empty stack means the root has just closed. expat accepts only one root
                // element, so root is set once.
                if (b.open.empty())
                    b.root = std::move (closed.element);
                else
                    b.open.back().children.push_back (std::move (closed.element));
            }

            static void XMLCALL characters (void* userData, const XML_Char* s, int length)
            {
                auto& b = of (userData);

                // The order matters: the length is counted before the append, so text past the
                // bound is never stored. s has no terminating zero, which is why the length goes
                // along.
                if (! b.stopped() && ! b.open.empty() && b.countText ((size_t) length))
                    b.text.append (s, (size_t) length);
            }

            static void XMLCALL startCdata (void* userData)
            {
                auto& b = of (userData);

                // Ends the text in front of the section, so that x followed by a section holding y
                // gives two text elements, x and y.
                if (! b.stopped())
                    b.endText();
            }

            static void XMLCALL endCdata (void* userData)
            {
                // A CDATA section is a text element of its own, even when empty or blank.
                auto& b = of (userData);

                if (! b.stopped() && ! b.open.empty())
                    b.open.back().children.emplace_back (
                        juce::XmlElement::createTextElement (textOf (b.text)));

                b.text.clear();
            }

            static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
            {
                auto& b = of (userData);

                // Before the root starts, the stack is empty and root is null, so an instruction
                // passes and is dropped. After the root has closed the stack is empty again, and
                // root is what catches it.
                if (! b.open.empty() || b.root != nullptr)
                    b.refuse ("it holds a processing instruction inside an element");
            }

            static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                // expat reports this before it reads the declarations inside the document type, so
                // the parse ends ahead of them.
                of (userData).refuse ("it holds a document type declaration");
            }

            static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
            {
                of (userData).refuse ("it declares an entity");
            }

            JUCE_DECLARE_NON_COPYABLE (TreeBuilder)
        };

        /** The bytes' text: a leading byte-order mark skipped, ended at the first zero byte. */
        std::pair<const char*, size_t> textOf (const void* data, size_t numBytes)
        {
            // Null gives an empty text, which expat then refuses for having no element.
            if (data == nullptr)
                return { "", 0 };

            auto* bytes = static_cast<const char*> (data);

            if (numBytes >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
            {
                bytes += 3;
                numBytes -= 3;
            }

            // A framework string ends at its first zero byte, and so does the text.
            if (const auto* zero = numBytes > 0 ? static_cast<const char*> (std::memchr (bytes, 0, numBytes)) : nullptr)
                numBytes = (size_t) (zero - bytes);

            // A view into the caller's bytes, not a copy, so they must outlive the parse.
            return { bytes, numBytes };
        }

        std::unique_ptr<juce::XmlElement> parseText (const char* utf8, size_t numBytes, juce::String& error,
                                                     const Limits& limits)
        {
            // Tested first, so an oversized text costs neither the UTF-8 walk nor a parser.
            if ((juce::uint64) numBytes > (juce::uint64) limits.maxBytes)
            {
                error = "it is larger than " + juce::String (limits.maxBytes) + " bytes";
                return nullptr;
            }

            const auto utf8Checked = checkUtf8 (utf8, numBytes);

            if (utf8Checked.failed())
            {
                error = utf8Checked.getErrorMessage();
                return nullptr;
            }

            return TreeBuilder (limits).build (utf8, numBytes, error);
        }
    }

    //==============================================================================
    juce::Result check (const char* utf8, size_t numBytes, const Limits& limits)
    {
        // Goes straight to parseText, so a zero byte inside numBytes reaches the parser instead of
        // ending the text as it does in parse.
        juce::String error;
        return parseText (utf8, numBytes, error, limits) != nullptr ? juce::Result::ok() : juce::Result::fail (error);
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
    {
        const auto [text, length] = textOf (data, numBytes);
        return parseText (text, length, error, limits);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error, const Limits& limits)
    {
        // The pointer is into the string's own storage, which text keeps alive for the call.
        const auto utf8 = text.toRawUTF8();
        return parse (utf8, std::strlen (utf8), error, limits);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String& error, const Limits& limits)
    {
        if (! file.existsAsFile())
        {
            error = "the file does not exist";
            return nullptr;
        }

        if (file.getSize() > limits.maxBytes)
        {
            error = "it is larger than " + juce::String (limits.maxBytes) + " bytes";
            return nullptr;
        }

        // Read at most one byte more than allowed, whatever size the file reported (a device
        // or pipe reports none).
        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            error = "the file cannot be read";
            return nullptr;
        }

        juce::MemoryBlock bytes;
        // The extra byte tells a full text from one that is too long. With maxBytes 10, a longer
        // file of plain text yields 11 bytes, which parseText refuses, while 10 bytes pass.
        in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);
        return parse (bytes.getData(), bytes.getSize(), error, limits);
    }

    std::unique_ptr<juce::XmlElement> parseBinaryState (const void* data, size_t numBytes, juce::String& error,
                                                        const Limits& limits)
    {
        // The size test comes before the header is read and also asks for at least one byte of
        // text after it.
        if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryStateMagic)
        {
            error = "it is not an XML state";
            return nullptr;
        }

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);

        if (length == 0)
        {
            error = "its text is empty";
            return nullptr;
        }

        // The stored length is only a claim and is cut to the bytes present: a state of 20 bytes
        // that claims 100 gives a text of 12.
        return parse (static_cast<const char*> (data) + 8, std::min (numBytes - 8, length), error, limits);
    }

    // Calls itself once per nesting level, so the depth of the tree sets the stack it needs.
    juce::String toSingleLine (const juce::XmlElement& element)
    {
        const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();

        if (element.isTextElement())
        {
            // The framework escapes the text of an element that holds only it.
            juce::XmlElement holder ("t");
            holder.addTextElement (element.getText());
            // Strips the holder's tags and keeps the escaped text: a<b is written as <t>a&lt;b</t>
            // and comes back as a&lt;b.
            return holder.toString (format).fromFirstOccurrenceOf ("<t>", false, false)
                                           .upToLastOccurrenceOf ("</t>", false, false);
        }

        // The start tag with the attributes, as the framework writes a childless element.
        juce::XmlElement bare (element.getTagName());
        for (int i = 0; i < element.getNumAttributes(); ++i)
            bare.setAttribute (element.getAttributeName (i), element.getAttributeValue (i));

        const auto start = bare.toString (format);

        if (element.getFirstChildElement() == nullptr)
            return start;

        // Reopens the self-closed tag so the children can follow: <a k="1"/> becomes <a k="1">,
        // and with one empty child b the result is <a k="1"><b/></a>. The last "/>" is the tag's
        // own end, whatever the attribute values hold.
        juce::String text (start.upToLastOccurrenceOf ("/>", false, false) + ">");

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            text << toSingleLine (*child);

        return text + "</" + element.getTagName() + ">";
    }
}
