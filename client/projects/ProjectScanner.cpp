#include "client/projects/ProjectScanner.h"

ProjectScanner* ProjectScanner::instance = nullptr;
std::mutex ProjectScanner::singletonLock;

ProjectScanner* ProjectScanner::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr)
        instance = new ProjectScanner();
    return instance;
}

void ProjectScanner::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}
