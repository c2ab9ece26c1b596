#pragma once

class DBWrapper;

/** A view that hosts trees of project rows and keeps a local-database wrapper for as long as
    its trees live; the rows find it by walking up from their tree view. */
class KVProjectDatabaseHost
{
public:
    virtual ~KVProjectDatabaseHost() = default;
    virtual DBWrapper* getWrapper() = 0;
};
