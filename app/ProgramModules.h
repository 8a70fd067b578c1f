#pragma once

// The modules and services of the program: its tabs, tools, sharing, the explorer's
// map and the seams between its libraries, registered by explicit calls so that the
// linker keeps them. The program's main() calls this once the application object
// exists, and so do the tests that start the whole program.
namespace ProgramModules
{
void registerAll();
}
