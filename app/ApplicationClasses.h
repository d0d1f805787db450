#pragma once

// Registers the classes that the main interface description and the program
// entry name by text. Called once at start, before the application launches.
void registerApplicationClasses();
