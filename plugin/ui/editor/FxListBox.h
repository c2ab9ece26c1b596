#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The sampler editor's list of effect slots, read live from the effect chain's "fxChain"
    tree. It puts built-in effects into empty slots, reorders slots by drag, bypasses and
    removes effects and opens their windows, always by changing the tree only; the effect
    graph follows the tree.
*/
class FxListBox : public juce::ListBox,
                  public juce::DragAndDropTarget,
                  public juce::ListBoxModel,
                  public juce::ValueTree::Listener
{
public:
    enum ColourIds
    {
        selectedRowFillColourId = 0x5f10001,
        rowFillColourId,
        selectedRowOutlineColourId,
        rowOutlineColourId,
        selectedRowTextColourId,
        rowTextColourId
    };

    class Listener
    {
    public:
        virtual void fxListPluginAdded (int slot) = 0;
        virtual void fxListPluginRemoved (int slot) = 0;
        virtual void fxListSelectedRowsChanged (int lastRowSelected) = 0;
    protected:
        ~Listener() = default;
    };

    /** Menu ids of the row menu and of the plug-in menu's first entry. */
    enum MenuIds { bypassItem = 1, deleteItem = 2, showUiItem = 3, firstPluginItem = 100000 };

    explicit FxListBox (juce::ValueTree fxChain);
    ~FxListBox() override;

    void setFont (const juce::Font&);
    void setBypassButtonImages (const juce::Image& bypassed, const juce::Image& active);
    void setFxButtonImage (const juce::Image&);
    void addListener (Listener*);
    void setFxContainerBypassed (bool);
    bool isFxContainerBypassed() const noexcept     { return containerBypassed; }

    bool isFxBypassed (int row) const;
    juce::String getFxName (int row) const;
    bool hasFx (int row) const;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    //==============================================================================
    // The menus, built and answered separately so that their outcome does not depend on how
    // they are shown (the plug-in shows them asynchronously).

    /** The row menu of a slot that holds an effect. */
    juce::PopupMenu buildRowMenu (int row) const;
    void handleRowMenuResult (int row, int result);

    /** The built-in effects that an empty slot can take, sorted by name. */
    static juce::OwnedArray<juce::PluginDescription> listBuiltInEffects();
    juce::PopupMenu buildPluginMenu (const juce::OwnedArray<juce::PluginDescription>& effects) const;
    void handlePluginMenuResult (int row, int result, const juce::OwnedArray<juce::PluginDescription>& effects);

    /** Moves a slot as a drop of "DragFxListBoxRow<source>" at insertion index target does. */
    void moveRow (int source, int target);

private:
    void showMenuAt (juce::PopupMenu menu, int x, int y, std::function<void (int)> done);
    void postRepaint();

    juce::Array<Listener*> listeners;
    juce::ValueTree tree;
    juce::Image bypassedImage, activeImage, fxButtonImage;
    juce::Font font { 12.0f, juce::Font::plain };
    bool containerBypassed = false;
    std::unique_ptr<juce::Component> menuTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FxListBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxListBox)
};
