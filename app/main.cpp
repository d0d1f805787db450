/*
 * Gives the arguments to the command line, with the window as its fallback.
 */
#include "app/ProgramEntry.h"
#include "app/cli/CommandLine.h"

int main(int argc, char** argv)
{
    return CommandLine::main(argc, argv, runApplication);
}
