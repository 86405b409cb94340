#pragma once
// The script assembler and disassembler: a plain text form of the compiled
// scenario "vkxx.dat" (one instruction a line, labels, string literals, every
// operand kind), used by the tests and the demo game. tools/README.md
// describes the text form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Assembles the text form into a complete "vkxx.dat" image (every byte
// complemented when asked). On failure returns false with "line N: ..." in error.
bool AssembleScript(std::string_view text, std::vector<uint8_t>& out, std::string& error, bool complement = false);

// Prints a "vkxx.dat" image (plain or complemented) back in the text form;
// assembling the result gives the same bytes (plain). Code that stops forming
// whole instructions is listed as ".bytes"; `damage`, when given, then says where
// (empty for sound code).
bool DisassembleScript(const std::vector<uint8_t>& image, std::string& out, std::string& error,
                       std::string* damage = nullptr);

// Assembles text and writes it to a file; for the tests. Failure: false.
bool AssembleScriptFile(std::string_view text, const std::u16string& path, std::string& error, bool complement = false);

// The mnemonic of an opcode (0 to 65), empty outside.
std::string_view ScriptMnemonic(int opcode);
