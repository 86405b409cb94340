/*
 * Checks the script assembler in both directions, by direct calls and through the asm and disasm
 * commands. kEveryOpcode is the input of the round trip, where text made from bytes must assemble
 * to the same bytes. One test fixes the file layout byte by byte, one fixes the error texts, and
 * the last shortens the code to see that damage is reported next to a listing that is still
 * produced.
 */
#include <gtest/gtest.h>

#include "support/ByteBuilder.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// Every opcode's text form, every operand kind and every table.
const char* const kEveryOpcode = R"(; every instruction
.locals 12
.temps 10
.scratch t9
.global @score
.game #flag
.cell "$@tbl[1,\"y\"]"
.register 1000 @score
.register 7 259 0
.string "dup"
.string "dup"
boot:
    mark boot
    end
    exit
    quit
    goto boot
    jmp there
    jnz there
    jz 0
    skipmark there
    skipmark.on there
    call there
    ret
    frame0
    gt t1 @score #flag
    lt t1 l1 t2
    ge t1 $@tbl[1,"y"] cell(0)
    le t1 -5 0x7FFFFFFF
    ne t1 raw(257,3) 1
    eq t1 "dup" 2
    set t1 @score 5
    or t1 1 2
    and t1 1 2
    add t1 1 2
    sub t1 1 2
    mul t1 1 2
    div t1 1 2
    mod t1 1 2
    neg t1 1
    inc t1 #flag
    dec t1 l3
    msg "text0"
    msg "text1" "name"
    msg "text2" "name" { "v1" "v2" }
    msg "text3" 5 { } "face"
there:
    layer.new "bg" 1
    layer.newat "bg" 1 10 20
    layer.swap 1 2
    layer.image 1 "img"
    layer.state 1 1
    layer.action 1 4 0 0 0 0
    filter 1 2 3
    cg.unlock "cg"
    window.show 0 1
    update 1 5
    update.image 1 5 "img"
    action.stop -1
    camera 0 1 2 3
    flash 255 255 255 1
    bgm.play 10 "song"
    bgm.stop 10
    se.loop "se"
    se.stop -1
    bgv.play "bgv"
    bgv.stop -1
    se.play "se" 1
    option 0 there "yes"
    choice 1
    wait 2 0
    scene 3
    command "title"
    mark there
    layer.replace 1 "bg" 1 0 0
    xor t1 1 2
    shl t1 1 2
    shr t1 1 2
    not t1 0
    voice "v1" "v2"
    part 1 "p"
    timing "begin count"
    yield
    .bytes 21 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0
    .bytes 99 1 2
)";

} // namespace

TEST(ScriptAssembler, DisassemblyAssemblesToTheSameBytes)
{
    std::vector<uint8_t> first, second, third;
    std::string error, text, text2;
    ASSERT_TRUE(AssembleScript(kEveryOpcode, first, error)) << error;
    ASSERT_TRUE(DisassembleScript(first, text, error)) << error;
    ASSERT_TRUE(AssembleScript(text, second, error)) << error << "\n" << text;
    EXPECT_EQ(first, second) << text;
    // A complemented file prints the same text.
    ASSERT_TRUE(AssembleScript(kEveryOpcode, third, error, true)) << error;
    // No flag tells the disassembler about the complement; it has to find out from the file.
    ASSERT_TRUE(DisassembleScript(third, text2, error)) << error;
    EXPECT_EQ(text, text2);
    // Opcodes 0 to 65 must each show up in the listing, so a new opcode needs a line in
    // kEveryOpcode and a higher bound here.
    for (int op = 0; op <= 65; ++op)
        EXPECT_NE(text.find("    " + std::string(ScriptMnemonic(op))), std::string::npos) << op;
}

TEST(ScriptAssembler, FileLayoutByteForByte)
{
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript(".locals 2\n.temps 1\n.register 1000 @v\nboot:\n msg \"hi\" \"A\"\n jmp boot\n", image, error)) << error;
    ByteBuilder b;
    b.fixed("VKXScript 3.0", 16);
    b.u32(2).u32(1).u32(0).u32(1).u32(0).u32(0).u32(1);   // locals .. register keys
    // The code offset is known once the tables are laid out, so its place is remembered: byte 44,
    // after 16 for the name and 7 * 4 for the counts.
    const size_t codeField = b.size();
    // The 15 bytes of code are 10 for msg and 5 for jmp.
    b.u32(0).u32(15).u32(1);                                // code offset (patched), size, read flags
    // Tables follow the register key: labels (1 entry "boot"), strings (none),
    // "@" names ("@v"), "#" names, cells, speaker names ("A"), texts ("hi").
    size_t at = 176;
    // Each pair gives the bytes of a table's leading numbers and of its characters: the labels
    // take 8 and 4 * 2 + 2 = 10. The tables start at 176, which is 44 + 12 for the header, 7 * 16
    // for these records and 8 for the register key.
    const size_t sizes[7][2] = {{8, 10}, {0, 0}, {4, 6}, {0, 0}, {0, 0}, {4, 4}, {4, 6}};
    for (const auto& s : sizes) {
        b.u32(uint32_t(at)).u32(uint32_t(s[0])).u32(uint32_t(at + s[0])).u32(0);
        at += s[0] + s[1];
    }
    // By now at is past the last table: 176 + 18 + 10 + 8 + 10 = 222.
    b.patch32(codeField, uint32_t(at));
    b.u16(1000).u16(258).i32(0);
    b.u32(0).u32(0).wstr(u"boot").u16(0);
    b.u32(0).wstr(u"@v").u16(0);
    b.u32(0).wstr(u"A").u16(0);
    b.u32(0).wstr(u"hi").u16(0);
    b.u8(29).u8(1).i32(0).i32(0).u8(4).i32(0);
    EXPECT_EQ(image, b.data());
}

TEST(ScriptAssembler, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"boot:\n frobnicate\n", "line 2: unknown instruction frobnicate"},
        {"a:\na:\n", "line 2: label defined twice: a:"},
        {"\n goto nowhere\n", "line 2: unknown label nowhere"},
        {" add t1 1\n", "line 1: add: expected 3 operands"},
        {" add t1 1 zz\n", "line 1: bad operand: zz"},
        {" msg \"open\n", "line 1: unterminated string"},
        {" .bytes 256\n", "line 1: .bytes: expected byte values"},
        {" exit 1\n", "line 1: exit: expected 0 operands"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE(AssembleScript(c.text, image, error)) << c.text;
        // The whole message is compared, so a change of wording in the assembler shows up here.
        EXPECT_EQ(error, c.error);
    }
    std::string text, error;
    // A hundred zero bytes do not carry the VKXScript name at the start.
    EXPECT_FALSE(DisassembleScript(std::vector<uint8_t>(100, 0), text, error));
}

TEST(ScriptAssembler, CommandsAssembleAndDisassemble)
{
    TempDir dir;
    dir.Write(u"in.txt", std::string_view(kEveryOpcode));
    const std::string tool = VKXX_TOOL_PATH;
    const std::string in = dir.native() + "/in.txt", out = dir.native() + "/vkxx.dat";
    ASSERT_EQ(RunCommand(tool + " asm " + in + " " + out + " --complement"), 0);
    const auto bytes = ReadBytes(dir / u"vkxx.dat");
    std::vector<uint8_t> expected;
    std::string error, listing;
    // The direct call with the complement flag gives the bytes that --complement must have
    // written.
    ASSERT_TRUE(AssembleScript(kEveryOpcode, expected, error, true));
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(RunCommand(tool + " disasm " + out, &listing), 0);
    std::string direct;
    ASSERT_TRUE(DisassembleScript(expected, direct, error));
    EXPECT_EQ(listing, direct);
    EXPECT_NE(RunCommand(tool + " asm " + dir.native() + "/missing.txt " + out + " 2>/dev/null"), 0);
}

// Code that ends inside an instruction is still listed, but the tool says on
// standard error where the damage is and exits 1.
TEST(ScriptAssembler, DamagedCodeIsReported)
{
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript(" goto end\nend:\n exit\n", image, error));
    // As damage starts out as x, finding it empty afterwards proves that the call has cleared it.
    std::string sound, damage = "x";
    ASSERT_TRUE(DisassembleScript(image, sound, error, &damage));
    EXPECT_EQ(damage, "");
    // Cut the last bytes off the code: the "goto" (5 bytes) no longer fits.
    const uint32_t codeSize = uint32_t(image[48]) | uint32_t(image[49]) << 8;
    ASSERT_GE(codeSize, 6u);
    // The file keeps its length; just the stated code size drops to 3.
    image[48] = 3;
    image[49] = image[50] = image[51] = 0;
    std::string listing;
    // Damage does not make the call fail: it returns true and fills both listing and damage.
    ASSERT_TRUE(DisassembleScript(image, listing, error, &damage));
    EXPECT_NE(listing.find(".bytes"), std::string::npos);
    EXPECT_NE(damage.find("offset 0"), std::string::npos) << damage;

    TempDir dir;
    const std::string path = dir.native() + "/vkxx.dat";
    dir.Write(u"vkxx.dat", image);
    std::string out;
    // Standard error goes to a file of its own, so that out can be matched exactly with the
    // listing from the direct call.
    EXPECT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " disasm " + path + " 2>" + dir.native() + "/err.txt", &out), 1);
    EXPECT_EQ(out, listing);
    std::string err;
    const auto errBytes = ReadBytes(dir / u"err.txt");
    err.assign(errBytes.begin(), errBytes.end());
    EXPECT_NE(err.find("damaged at offset 0"), std::string::npos) << err;
}
