// The guarded value-tree reader: what the framework writes comes back whole, and a property
// whose value claims no bytes at all reads as an empty value instead of reaching the C
// library with a null buffer.

#include "platform/KVSafeValueTree.h"

#include <gtest/gtest.h>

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

} // namespace KVSafeValueTreeTestFile
