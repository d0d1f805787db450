#pragma once

// The window's entry: checks the settings and prepares the documents folder,
// then hands control to the application loop with AppDelegate as the
// application delegate. Answers the process exit status: the loop's, or 2
// for a bad setting (one line on standard error naming it).
int runApplication(int argc, char** argv);
