#pragma once

// What the user is told when a file finds no room in the play list.
inline constexpr char16_t playListFullMessage[] =
    u"The play list is full (50 entries).\nRemove an entry to add another file.";
