// The program's entry: hands over to the engine's start-up.
#include "core/Entry.h"

int main(int argc, char** argv) { return VkxxMain(argc, argv); }
