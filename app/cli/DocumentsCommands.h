#pragma once

#include <cstddef>

// `wordcapture list`: the documents list as text, one row per record in
// listing order: its number, first line and second line, separated by tabs.
int runList();

// `wordcapture show N`: record N of the list (from 1), as the detail screen
// shows it. Exit status 2 when there is no such record.
int runShow(std::size_t number);
