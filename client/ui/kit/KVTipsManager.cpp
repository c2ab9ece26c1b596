#include "client/ui/kit/KVTipsManager.h"

#include "client/model/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"

JUCE_IMPLEMENT_SINGLETON (KVTipsManager)

KVTipsManager::KVTipsManager()
{
    if (auto* connection = DBConnector::getInstance()->userConnection())
        showTips = DBWrapper (connection).GetShowTipsSetting();
}

KVTipsManager::~KVTipsManager()
{
    clearSingletonInstance();
}

void KVTipsManager::setShowTips (bool show)
{
    showTips = show;
    if (auto* connection = DBConnector::getInstance()->userConnection())
        DBWrapper (connection).SetShowTipsSetting (show);
}
