// The guarded value-tree reader: what the framework writes comes back whole, and a property
// whose value claims no bytes at all reads as an empty value instead of reaching the C
// library with a null buffer.

#include "platform/KVSafeValueTree.h"
#include "support/BoundRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSafeValueTreeTestFile
{

namespace
{
    /** A tree of the given type with one property whose value is a marker and no bytes. */
    juce::MemoryBlock treeWithAnEmptyValue (juce::uint8 marker)
    {
        juce::MemoryOutputStream out;
        out.writeString ("PRESETS");
        out.writeCompressedInt (1);          // one property
        out.writeString ("name");
        out.writeCompressedInt (1);          // its value: the marker alone
        out.writeByte ((char) marker);
        out.writeCompressedInt (0);          // no children
        return out.getMemoryBlock();
    }
}

TEST (SafeValueTree, WhatTheFrameworkWritesComesBackWhole)
{
    juce::ValueTree tree ("PRESETS");
    tree.setProperty ("name", "Warm Keys", nullptr);
    tree.setProperty ("empty", "", nullptr);
    tree.setProperty ("count", 12, nullptr);
    tree.setProperty ("data", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    tree.appendChild (juce::ValueTree ("PRESET").setProperty ("file", "a.fxp", nullptr), nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);

    const auto read = KVSafeValueTree::readFromData (out.getData(), out.getDataSize());
    EXPECT_TRUE (read.isEquivalentTo (tree));
}

TEST (SafeValueTree, AValueOfNoBytesIsAnEmptyValue)
{
    // 5 is the framework's marker of a text value, 8 of a binary one.
    struct Case { const char* what; juce::uint8 marker; };
    for (const auto& c : std::vector<Case> { { "text", 5 }, { "binary", 8 } })
    {
        SCOPED_TRACE (c.what);
        const auto bytes = treeWithAnEmptyValue (c.marker);
        const auto read = KVSafeValueTree::readFromData (bytes.getData(), bytes.getSize());

        ASSERT_TRUE (read.isValid());
        ASSERT_TRUE (read.hasProperty ("name"));
        const auto& value = read["name"];

        if (c.marker == 8)
            EXPECT_TRUE (value.isBinaryData() && value.getBinaryData()->getSize() == 0);
        else
            EXPECT_TRUE (value.isString() && value.toString().isEmpty());
    }
}

TEST (SafeValueTree, APropertyNamedTwiceIsRefused)
{
    juce::MemoryOutputStream out;
    out.writeString ("PRESETS");
    out.writeCompressedInt (2);
    for (int i = 0; i < 2; ++i)
    {
        out.writeString ("name");
        out.writeCompressedInt (1);
        out.writeByte (8);   // an empty binary value, twice
    }
    out.writeCompressedInt (0);

    EXPECT_FALSE (KVSafeValueTree::readFromData (out.getData(), out.getDataSize()).isValid());
}

namespace
{
    /** A node as the framework writes it: its type, properties named from first on (empty
        texts), and children. */
    void writeNode (juce::MemoryOutputStream& out, const juce::String& type, int first, int numProperties,
                    const std::function<void (juce::MemoryOutputStream&)>& children, int numChildren)
    {
        out.writeString (type);
        out.writeCompressedInt (numProperties);
        for (int i = first; i < first + numProperties; ++i)
        {
            out.writeString ("p" + juce::String (i));
            out.writeCompressedInt (1);
            out.writeByte (5);   // a text value of no bytes
        }
        out.writeCompressedInt (numChildren);
        if (children)
            children (out);
    }

    /** A root whose children hold count properties in all, at most perNode each, named from 0
        (distinct) or from 0 again in each node (repeated). */
    juce::MemoryBlock properties (int count, int perNode, bool distinct)
    {
        juce::MemoryOutputStream out;
        const int nodes = (count + perNode - 1) / perNode;
        writeNode (out, "r", 0, 0, [&] (juce::MemoryOutputStream& o)
        {
            for (int done = 0; done < count; done += perNode)
                writeNode (o, "c", distinct ? done : 0, std::min (perNode, count - done), {}, 0);
        }, nodes);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock nested (int levels)
    {
        juce::MemoryOutputStream out;
        for (int i = 1; i < levels; ++i)
        {
            out.writeString ("n");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
        writeNode (out, "n", 0, 0, {}, 0);
        return out.getMemoryBlock();
    }
}

// Each resource a tree can cost is bounded: the input that reaches a bound is read, and one
// more byte, level, node, property or name is refused with a reason that names it.
TEST (SafeValueTree, EachCountIsBounded)
{
    const KVSafeValueTree::Limits defaults;

    kvtest::expectEachBound<KVSafeValueTree::Limits, juce::MemoryBlock> ({
        { "bytes", [] (KVSafeValueTree::Limits& l, int n) { l.maxBytes = n; }, 1000,
          // A root with one binary value filling the rest of the bytes.
          [] (int n)
          {
              juce::MemoryOutputStream out;
              out.writeString ("r");
              out.writeCompressedInt (1);
              out.writeString ("b");
              // type, a count of one (two bytes), name, size (five bytes), marker, no children
              const int header = 2 + 2 + 2 + 5 + 1 + 1;
              out.writeByte (4);                          // a compressed int of four bytes: the value's size
              out.writeInt (n - header + 1);
              out.writeByte (8);
              for (int i = 0; i < n - header; ++i)
                  out.writeByte ('x');
              out.writeCompressedInt (0);
              return out.getMemoryBlock();
          }, "larger" },
        { "depth", {}, defaults.maxDepth + 1, nested, "nested" },
        { "nodes", {}, defaults.maxNodes, [] (int n)
          {
              juce::MemoryOutputStream out;
              writeNode (out, "r", 0, 0, [n] (juce::MemoryOutputStream& o)
              {
                  for (int i = 1; i < n; ++i)
                      writeNode (o, "c", 0, 0, {}, 0);
              }, n - 1);
              return out.getMemoryBlock();
          }, "nodes" },
        { "properties of one node", {}, defaults.maxPropertiesPerNode, [] (int n)
          {
              juce::MemoryOutputStream out;
              writeNode (out, "r", 0, n, {}, 0);
              return out.getMemoryBlock();
          }, "properties" },
        { "properties in all", {}, (int) defaults.maxProperties,
          [per = defaults.maxPropertiesPerNode] (int n) { return properties (n, per, false); }, "properties in all" },
        // The types "r" and "c" are names too.
        { "names", {}, defaults.maxNames,
          [per = defaults.maxPropertiesPerNode] (int n) { return properties (n - 2, per, true); }, "distinct names" },
    }, [] (const juce::MemoryBlock& bytes, const KVSafeValueTree::Limits& limits, juce::String& error)
    {
        return KVSafeValueTree::readFromData (bytes.getData(), bytes.getSize(), error, limits).isValid();
    });
}

} // namespace KVSafeValueTreeTestFile
