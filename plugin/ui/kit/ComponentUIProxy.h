#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A cached image for a component that keeps a list of its heavily repainting descendants
    (meters and the like), so that a component hosting many of them can learn which ones
    they are. Installed on a component it paints that component as usual.

    Descendants join the list through a HeavilyRepaintingComponentConnector, which follows
    them through the component tree and removes them again before they go.
*/
class ComponentUIProxy : public juce::CachedComponentImage
{
public:
    struct tHeavilyRepaintingComponentInfo
    {
        juce::Component* component = nullptr;
        bool flag = false;
    };

    explicit ComponentUIProxy (juce::Component& owner);
    ~ComponentUIProxy() override;

    /** Appends the component unless it is already in the list. */
    void registerHeavilyRepaintingComponent (juce::Component*);

    /** Removes the component's first entry, if any. */
    void unregisterHeavilyRepaintingComponent (juce::Component*);

    const std::vector<tHeavilyRepaintingComponentInfo>& getHeavilyRepaintingComponents() const noexcept { return heavilyRepaintingComponents; }

    // juce::CachedComponentImage
    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

    /**
        Keeps one component registered with the nearest ComponentUIProxy among its ancestors
        (or itself) while the component moves through the tree. It lives exactly as long as its
        component: it deletes itself when the component is deleted.
    */
    class HeavilyRepaintingComponentConnector : private juce::ComponentListener
    {
    public:
        /** Creates a connector for the component and registers the component at once. */
        static HeavilyRepaintingComponentConnector* createConnectorForComponent (juce::Component*);

        ~HeavilyRepaintingComponentConnector() override;

        /** Registers the component with the first proxy found from it upwards, leaving the
            previous proxy when that differs. */
        void findCacheAndRegister (juce::Component*);

        ComponentUIProxy* getProxy() const noexcept { return proxy.get(); }

    private:
        explicit HeavilyRepaintingComponentConnector (juce::Component*);

        void componentParentHierarchyChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override;

        juce::Component* component = nullptr;
        // The proxy belongs to an ancestor, which may drop it while the component lives on.
        juce::WeakReference<ComponentUIProxy> proxy;

        JUCE_DECLARE_NON_COPYABLE (HeavilyRepaintingComponentConnector)
    };

private:
    juce::Component& owner;
    std::vector<tHeavilyRepaintingComponentInfo> heavilyRepaintingComponents;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentUIProxy)
    JUCE_DECLARE_NON_COPYABLE (ComponentUIProxy)
};
