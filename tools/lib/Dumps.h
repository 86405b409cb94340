#pragma once
// Canonical text dumps of the configuration store and of value trees, shared by
// vkxx-tool and the tests. Text is UTF-8.
#include <string>

#include "base/Config.h"
#include "base/ValueTree.h"

// One line per section ("[name]") and per key:
//   key = "text" int N unsigned N real R bool true|false
std::string DumpConfigStore(const ConfigStore& store);

// One line per node: path, type, value. The root is "$", members add ".name"
// (or ["name"] for names that are empty or hold blanks, dots, brackets or
// quotes) and array elements "[index]". Values: strings in double quotes
// (control bytes as \xNN), numbers in their shortest exact form, type 3 as
// true, false or its integer, objects and arrays their child count.
std::string DumpValueTree(const ValueNode* root);
