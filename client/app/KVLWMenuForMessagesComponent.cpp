#include "client/app/KVLWMenuForMessagesComponent.h"

KVLWMenuForMessagesComponent* KVLWMenuForMessagesComponent::instance = nullptr;

KVLWMenuForMessagesComponent* KVLWMenuForMessagesComponent::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new KVLWMenuForMessagesComponent();
    return instance;
}

void KVLWMenuForMessagesComponent::deleteInstance()
{
    auto* doomed = instance;
    instance = nullptr;
    delete doomed;
}

KVLWMenuForMessagesComponent::~KVLWMenuForMessagesComponent()
{
    if (instance == this)
        instance = nullptr;
}
