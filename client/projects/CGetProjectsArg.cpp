/*
 * Turns the search arguments that are set into a query string and sorts a page of results in
 * place. The string has no leading "?", and it is empty when nothing is set.
 */
#include "client/projects/CGetProjectsArg.h"

#include "client/net/Web.h"

#include <algorithm>

juce::String CGetProjectsArg::toQuery() const
{
    juce::StringArray parts;

    if (projectType.has_value())
    {
        // A type other than these two adds no parameter.
        if (*projectType == ProjectType::OpenSource)
            parts.add ("type=os");
        else if (*projectType == ProjectType::NotOpenSource)
            parts.add ("type=not_os");
    }

    if (limit.has_value())
        parts.add ("limit=" + juce::String ((juce::uint64) *limit));
    if (offset.has_value())
        parts.add ("offset=" + juce::String ((juce::uint64) *offset));
    if (tempoFrom.has_value())
        parts.add ("tempo_from=" + juce::String (*tempoFrom));
    if (tempoTo.has_value())
        parts.add ("tempo_to=" + juce::String (*tempoTo));

    // The user's text is escaped, so a blank or "&" in it cannot cut the query short or add
    // parameters of its own.
    if (query.has_value() && query->isNotEmpty())
        parts.add ("query=" + juce::String (Api::escape (*query)));

    if (rating.has_value())
        parts.add ("rating=" + juce::String (*rating));
    // False is sent as "rating_only=0", which differs from unset, where the parameter is missing.
    if (showOnly.has_value())
        parts.add (juce::String ("rating_only=") + (*showOnly ? "1" : "0"));

    // Each id carries its index: 7 and 9 become "tags[0]=7&tags[1]=9". A list that is set but
    // empty adds nothing.
    if (tagIds.has_value())
        for (size_t j = 0; j < tagIds->size(); ++j)
            parts.add ("tags[" + juce::String ((int) j) + "]=" + juce::String ((*tagIds)[j]));

    if (softwareIds.has_value())
        for (size_t j = 0; j < softwareIds->size(); ++j)
            parts.add ("softwares[" + juce::String ((int) j) + "]=" + juce::String ((*softwareIds)[j]));

    return parts.joinIntoString ("&");
}

CGetProjectsResult::CGetProjectsResult (juce::int64 l, juce::int64 o, juce::int64 a, juce::int64 c,
                                        std::vector<KorvanthellProject> list)
    : limit (l), offset (o), all (a), count (c), projects (std::move (list))
{
}

void CGetProjectsResult::Sort (const SortComparator& comparator)
{
    // The comparator must be a strict ordering, false for equal projects; their relative order may
    // change. References taken from GetProjects() stay valid but may then show another project.
    std::sort (projects.begin(), projects.end(), comparator);
}
