#pragma once

class KVLaunchWindowTabContentComponent;

/** Holds the launch-window tab that shows a view (not owned); the tab sets it. */
class KVTabContentComponentHandler
{
public:
    KVLaunchWindowTabContentComponent* tabContentComponent = nullptr;
};
