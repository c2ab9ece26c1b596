#pragma once

/**
    What a music-program item knows of the view that owns it: the softwares popup and the
    browse tab's software strip implement it.
*/
class ISoftwareViewComponent
{
public:
    /** 0: the programs the user works with (enabling); 1: the program filter of the public
        project list. Other values show no programs and change nothing. */
    enum Mode
    {
        enabling = 0,
        filter = 1
    };

    virtual ~ISoftwareViewComponent() = default;

    /** Rebuilds or refreshes what the view shows from the local database. */
    virtual void update() = 0;
    virtual Mode getMode() const = 0;
};
