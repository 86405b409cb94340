// Writes the seed corpus of every fuzz target: make-fuzz-corpus DIR fills
// DIR/NAME (NAME the target's source name, e.g. "ImageGraphicsFuzz") with
// valid inputs built by the tool library and the test fixtures, so that each
// run starts from files that reach deep into its parser.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/ImageFormat.h"
#include "base/ValueTree.h"
#include "core/Chart.h"
#include "core/CoreBasic.h"
#include "core/DataBase.h"
#include "core/SaveSlot.h"
#include "core/SystemParameter.h"
#include "platform/Text.h"
#include "scene/ObjectManager.h"
#include "tests/fuzz/SaveFileWorld.h"
#include "tests/media/OggFixture.h"
#include "tests/support/ScriptImage.h"
#include "tools/lib/ArchiveFile.h"
#include "tools/lib/CgDat.h"
#include "tools/lib/MapInfo.h"
#include "tools/lib/SceneSlotText.h"
#include "tools/lib/ScriptAssembler.h"
#include "tools/lib/StartupSettingsWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Numbers the files of each target from zero and writes one file for each call of Add. A failed
// write is only remembered, so the seed builders go on without checking and main looks at the flag
// once, after the last of them.
class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}

    void Add(const std::string& target, const Bytes& seed)
    {
        const fs::path dir = root_ / target;
        // An existing directory is fine here. One that cannot be made throws, so that error leaves
        // as an exception and does not go through failed_.
        fs::create_directories(dir);
        // operator[] starts a target it has not seen at 0, so the first file is seed-0 and the
        // next seed-1. A second run in the same order truncates and rewrites the same names.
        const fs::path file = dir / ("seed-" + std::to_string(counts_[target]++));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        // The stream is also bad when the file could not be opened, so this one test covers both
        // the open and the write.
        if (!out) failed_ = true;
    }
    void AddText(const std::string& target, std::string_view text) { Add(target, Bytes(text.begin(), text.end())); }
    // UTF-16LE units, the form of the targets that read wide text.
    void AddWide(const std::string& target, std::u16string_view text, Bytes prefix = {})
    {
        // The prefix came in by value and serves as the output buffer, so its bytes stay in front
        // of the text. Each unit goes low byte first: U+3053 is stored as 53 30.
        for (char16_t c : text) {
            prefix.push_back(uint8_t(c));
            prefix.push_back(uint8_t(c >> 8));
        }
        Add(target, prefix);
    }
    bool Failed() const { return failed_; }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
    std::map<std::string, int> counts_;
    bool failed_ = false;
};

// 16 x 8 pixels of smooth gradients with a flat band, so that every coder
// finds runs, literals and matches.
Bytes Pixels(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    // Rows follow each other without padding. From row height / 2 on, a pixel holds 0x40 + c
    // whatever its x; above that, pixel (1, 0) has 1 * 9 + 0 + 2 * 40 = 89 in channel 2. Larger
    // sums wrap in the cast: x 15, y 3, c 3 gives 270, stored as 14.
    Bytes p;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < bytesPerPixel; ++c)
                p.push_back(uint8_t(y >= height / 2 ? 0x40 + c : x * 9 + y * 5 + c * 40));
    return p;
}

// Wraps the test pixels in the graphics format. Offsets, opacity, blend mode and cell count are
// fixed, non-zero values, so seeds differ in depth, compression and size alone.
Bytes Graphics(int32_t bitCount, int32_t compression, int32_t width = 16, int32_t height = 8)
{
    static uint32_t palette[256];
    // An opaque grey ramp: entry 0x12 becomes 0xFF121212. Each call writes the same values again,
    // so sharing the static table between calls changes nothing.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010101u;
    // The parameters hold only a pointer to these pixels, so the vector has to live until
    // BuildGraphicsImage returns. bitCount / 8 gives 1, 3 or 4 bytes per pixel.
    const Bytes pixels = Pixels(width, height, bitCount / 8);
    GraphicsImageParams p;
    p.width = width;
    p.height = height;
    p.offsetX = 3;
    p.offsetY = -2;
    p.bitCount = bitCount;
    p.cellCount = 2;
    p.compression = compression;
    p.inverseOpacity = 10;
    p.blendMode = 2;
    p.pixels = pixels.data();
    // Only 8-bit pixels are indexes into a palette; the other depths pass none.
    p.palette = bitCount == 8 ? palette : nullptr;
    Bytes out;
    BuildGraphicsImage(p, out);
    return out;
}

Bytes Composition(const std::vector<Bytes>& layers)
{
    // The header is 16 + 1 + 1 + 4 + 2 + 2 + 6 = 32 bytes long. The layers follow back to back,
    // with no length written in front of them.
    ByteWriter w;
    // The text has 15 characters, so a length of 16 takes in its terminating zero.
    w.Bytes("VKS-Composition", 16);
    w.U8(0);
    // The count is a single byte, so a list of more than 255 layers would not fit.
    w.U8(uint8_t(layers.size()));
    w.U32(0);
    // 16 and 8 are also the default width and height of Graphics, so layers built with the
    // defaults have the size given here.
    w.U16(16);
    w.U16(8);
    for (int i = 0; i < 6; ++i) w.U8(0);
    for (const Bytes& layer : layers) w.Bytes(layer);
    return w.Take();
}

void Images(Corpus& c)
{
    for (int32_t bits : {8, 24, 32}) {
        // The 24-bit case also hands over four bytes per pixel; only 8-bit images use one. A width
        // of 5 makes rows of 5 or 15 bytes at 8 and 24 bits, neither a multiple of the four that
        // BMP rows are padded to.
        const Bytes pixels = Pixels(5, 3, bits == 8 ? 1 : 4);
        c.Add("ImageBmpFuzz", MakeBmpBytes(5, 3, bits, pixels.data()));
        c.Add("ImageCompositionFuzz", MakeBmpBytes(5, 3, bits, pixels.data()));
        for (int32_t compression : {0, 1, 2}) {
            c.Add("ImageGraphicsFuzz", Graphics(bits, compression));
            // The composition target gets plain images as well as compositions, so its seeds also
            // include files with no composition header.
            c.Add("ImageCompositionFuzz", Graphics(bits, compression));
        }
    }
    c.Add("ImageCompositionFuzz", Composition({Graphics(32, 2), Graphics(24, 1), Graphics(8, 0)}));
    // The first layer is itself a composition, which gives a nested header; the second is 2 x 2,
    // smaller than the 16 x 8 of the outer header.
    c.Add("ImageCompositionFuzz", Composition({Composition({Graphics(32, 1)}), Graphics(32, 0, 2, 2)}));
}

bool Archives(Corpus& c)
{
    // The entries differ in kind: a real image, a link whose content is the first entry's name
    // without its extension, a name with bytes above 0x7F, and a file of length zero. The last
    // escape of that name ends at the dot, which is no hex digit.
    const std::vector<ArchiveInput> files = {
        {"bg01.vks", Graphics(32, 2)},
        {"bg02.link", Bytes{'b', 'g', '0', '1'}},
        {"\x83\x65\x83\x58\x83\x67.txt", Bytes{'a', 'b', 'c'}},
        {"empty.bin", Bytes{}},
    };
    // WriteArchive takes a path, so each archive goes through a file and is read back. It lies
    // directly in the root, which must exist by now; main runs Images first, and its Add calls
    // create the directories.
    const fs::path scratch = c.Root() / "archive.tmp";
    for (int version = 1; version <= 3; ++version) {
        std::string error;
        if (!WriteArchive(WideFromUtf8(scratch.string()), version, files, error)) {
            std::fprintf(stderr, "make-fuzz-corpus: archive version %d: %s\n", version, error.c_str());
            return false;
        }
        std::ifstream in(scratch, std::ios::binary);
        // The default-constructed second iterator marks the end of the stream, so the whole file
        // is read, zero bytes included.
        c.Add("ArchiveIndexFuzz", Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    // The input stream ended with its loop pass, so the file is closed before it is removed and
    // does not stay behind among the seeds.
    fs::remove(scratch);
    return true;
}

// In a raw string the \n inside the message stays a backslash and an n, which leaves the escape to
// the assembler. The line breaks of the literal are what separate the statements.
constexpr std::string_view kScript = R"(.locals 16
.register 1000 @answer
boot:
    mark boot
    msg "こんにちは<color FF0000>赤</color>\n次" "花子" { "v001" }
    set t1 l1 -1
    set t1 l2 1
    option 0 0 "はい"
    set t1 l2 2
    option 1 0 "いいえ"
    choice 0
    eq t0 @answer 1
    jz no
    bgm.play 10 "theme"
no:
    end
)";

bool Scripts(Corpus& c)
{
    // The same source is assembled once with the complement flag off and once with it on, so the
    // target gets a seed of either form.
    for (bool complement : {false, true}) {
        Bytes image;
        std::string error;
        if (!AssembleScript(kScript, image, error, complement)) {
            std::fprintf(stderr, "make-fuzz-corpus: script: %s\n", error.c_str());
            return false;
        }
        c.Add("ScriptFuzz", image);
    }
    c.Add("ScriptFuzz", MinimalScriptImage({{u"boot"}, {u"text"}, {u"@a"}, {u"#b"}, {}, {}, {}}));
    for (std::u16string_view e : {u"800-100", u"(2+3)*4,-7%3", u"@a=@a+1", u"#b>=3&&@a!=0", u"tbl[\"a\"][\"p\"]+1"}) {
        c.AddWide("ExpressionFuzz", e);
        c.AddWide("InterpreterFuzz", e);
    }
    // This one has statements and braces, so it goes to the interpreter target alone, unlike the
    // bare expressions above.
    c.AddWide("InterpreterFuzz", u"if(@a==1){#b=2;}else{#b=tbl[\"b\"][\"p\"];}");
    return true;
}

void Texts(Corpus& c)
{
    c.AddText("ConfigFuzz", "[main window]\nwidth = 800\nheight = 600 ; the game size\nscreen tile = tile\n"
                            "[system]\nlog = vkxx.log, 2\nfont = ＭＳ ゴシック, 24, 400\nrect = 1, 2, 30, 40\n"
                            "list = a, b, \"c d\"\npoint = 10*2, -5\n");
    // Odd but deliberate input: a doubled equals sign, blanks inside the section brackets, a value
    // that starts with a semicolon, an exponent, and the largest 32-bit number in hex.
    c.AddText("ConfigFuzz", "[s]\nkey == value\n[ voice ]\nkey = ;x ; y\nf = 1.5e3\nu = 0xFFFFFFFF\n");
    for (std::string_view doc :
         {"{ page: [ { block: [ { id: 1 pos: [10, 20] label: \"start\" property: { thumb: [\"t1\", \"t2\"] } }\n"
          "  { id: 2 x: 5 y: 6 label: \"left\" } { id: \"3\" label: \"right\" } ]\n"
          "  line: [ { source: 1 destination: \"@0:2\" points: [[0, 0], [1, 1]] } { source: \"@0:2\" destination: \"@1\" } ] }\n"
          "  { block: [ { id: 0 label: \"end\" } ] } ] }",
          "{ s01: \"序章\" s02: \"第二章\" }",
          "{ common: { t: { name: \"t\" x: [\"a\" \"b\"] y: [\"p\"] init: [[1 2]] data: [[1 2.5]] } }\n"
          "  private: { u: { name: \"u\" x: [\"a\"] y: [\"p\" \"q\"] init: [[3] [4]] data: [[3] [4]] } } }",
          "{ first: { name: \"はじめて\" } second: { name: \"Second\" unlock: true } }",
          "; comment\n{ a: 1 + 2 * 3, b: [true false null], c: { d: \"e\\n\" } }"}) {
        // Each document goes to both targets, so the plain tree parser and the reader of the data
        // documents start from the same texts. Some separate their items with commas and some with
        // blanks only.
        c.AddText("ValueTreeFuzz", doc);
        c.AddText("DataDocumentsFuzz", doc);
    }
    c.AddText("CsvFuzz", "name,a,b,c\nhp,1,2,3\nmp,4,-5.5e2,TRUE\n");
    // Starts with a UTF-8 byte order mark and has CR LF line ends, a comma inside quotes, an empty
    // line and empty cells at the end of a row.
    c.AddText("CsvFuzz", "\xEF\xBB\xBF" "name,x\r\n\"quoted, cell\",  0x10\r\n\r\nf,false,,\n");
    // The doubled backslashes put a backslash and a letter into the text, not a line break. The
    // two bytes given last are written first, so the text begins at offset 2 of the seed.
    c.AddWide("TextMarkupFuzz", u"こんにちは<color FF0000>赤い</color>文字、\\nそして\\b大きく\\m戻す。長い行が折り返される。",
              Bytes{10, 0});
    c.AddWide("TextMarkupFuzz", u"ABCDEFGHIJ\\n\\n<flash FFFFFF 2><img 3 face>\\s\\uE041", Bytes{5, 1});
}

bool MapInfo(Corpus& c)
{
    // Besides the ordinary records this has negative coordinates, a place without any pos line and
    // a choice with an empty text.
    constexpr std::string_view kMap = "timezone \"@t\"\nzone 0\nzone 1\nzone 2\nicon \"black\"\nicon \"null\"\n"
                                      "place 100 200 reserved 1\n  pos 0 0\n  pos -5 3\nplace 300 400\n"
                                      "choice \"@a\" \"いく\"\n  stage 0 0:0 1:1\n  stage 1 1:0\n"
                                      "choice \"@b\" \"\"\n  stage 2 0:1\nresult \"#r\"\n";
    Bytes bytes;
    std::string error;
    if (!BuildMapInfo(kMap, bytes, error)) {
        std::fprintf(stderr, "make-fuzz-corpus: map information: %s\n", error.c_str());
        return false;
    }
    c.Add("MapInfoFuzz", bytes);
    return true;
}

bool SceneSlots(Corpus& c)
{
    // The characters and wear lists the target configures.
    constexpr std::string_view kSlots[] = {
        "thumb 0102030405060708\nthumb 1112131415161718\nbackground 0 1 2 255\n"
        "order 2 0 -0.5 1 0 2 0 1 3\norder 1 2 0 0 1 0 0 0 1\nwindow -1\n"
        "name 16 20 10 200 1 0 0\nline \"花子\"\ntext 16 20 10 230 2 0 0\nline \"こんにちは\"\nline \"\"\n"
        "free 1 0 30 40 32 16 0xFFFFFFFF 0xFF000000\nlines 16 16 30 40 0 0 1\nline \"やあ\"\n"
        "buinfo 0.5 1 0\nwear 0 1\nwear 1 0 0\n",
        "background 1 0 0 0\norder 1 0 1 0 0 0 0 0 0\norder 2 3 -1 0 0 0 0 0 0\nwindow 0\n"
        "name 0 0 0 0 0 0 0\ntext 0 0 0 0 0 0 0\nbuinfo 0 0 0\nwear\nwear 1\n",
    };
    // The first text fills nearly every record, with several lines and a free text; the second is
    // mostly zeros, with no line at all and a wear record without values.
    for (std::string_view text : kSlots) {
        Bytes bytes;
        std::string error;
        if (!BuildSceneSlot(text, 2, 2, bytes, error)) {
            std::fprintf(stderr, "make-fuzz-corpus: scene slot: %s\n", error.c_str());
            return false;
        }
        c.Add("SceneSlotFuzz", bytes);
    }
    return true;
}

bool SaveParts(Corpus& c)
{
    Bytes cg;
    std::string error;
    if (!BuildCgDat("group\n  page\n    entry 0 : 0\n    entry 1 : 1 2 : 1 | 2 0\nname ev01\nname ev02\nname *タイトル\n",
                    cg, error)) {
        std::fprintf(stderr, "make-fuzz-corpus: cg.dat: %s\n", error.c_str());
        return false;
    }
    c.Add("SavePartsFuzz", cg);
    c.AddText("SavePartsFuzz", "1,1,s01,t01a\r\n1,2,s02\n2,1,s03\nend\n");
    CSystemParameter sp;
    ValueDocument doc;
    // The chart must be loaded before it is marked, because marking works on the blocks it holds.
    // Two joined blocks give the chart parts both block and line data.
    doc.LoadText("{ page: [ { block: [ { id: 1 } { id: 2 } ] line: [ { source: 1 destination: 2 } ] } ] }");
    sp.chart.LoadChartTree(doc.Root());
    sp.chart.MarkChartAllReached();
    ByteWriter system, slot, chartSystem, chartSlot;
    sp.WriteSystemPart(system);
    sp.WriteSlotPart(slot);
    sp.chart.WriteChartSystemPart(chartSystem);
    sp.chart.WriteChartSlotPart(chartSlot);
    // Each part becomes a seed of its own and is not joined to the others, so the target meets
    // every one of them at the start of its input.
    for (ByteWriter* part : {&system, &slot, &chartSystem, &chartSlot}) c.Add("SavePartsFuzz", part->Data());

    CEnvironment settings;
    // The first seed holds the untouched defaults. The same object is then changed and encoded
    // again, so the second one differs in title, display type and option flags.
    c.Add("StartupSettingsFuzz", EncodeStartupSettings(settings));
    settings.title = u"テスト\\Aの冒険";
    settings.displayType = 1;
    settings.optionFlags = CEnvironment::kOptionNoSystemSounds;
    c.Add("StartupSettingsFuzz", EncodeStartupSettings(settings));
    return true;
}

void Sounds(Corpus& c)
{
    OggOptions mono;
    // 3000 frames at the default 44100 Hz and 1500 at 22050 Hz both last about 68 ms, which keeps
    // the seeds small.
    mono.frames = 3000;
    c.Add("OggDecoderFuzz", EncodeOgg(mono));
    OggOptions stereo;
    stereo.channels = 2;
    stereo.rate = 22050;
    stereo.frames = 1500;
    c.Add("OggDecoderFuzz", EncodeOgg(stereo));
}

// Action texts, and layer stacks of special pictures (no game folder needed).
void SceneRecords(Corpus& c)
{
    // Number pairs appear with a comma, with a comma and a blank, and with a blank alone. The
    // attribute x="y" adds one whose value is no number.
    c.AddText("SceneRecordsFuzz", "<layer fps=\"30\" begin=\"0\" end=\"20\" anchor=\"0.5, 1\" takeover=\"true\" "
                                  "continue=\"true\" surface=\"1 2\" count=\"3\" layerIncremental=\"true\" x=\"y\">\n"
                                  "  <frame no=\"0\" pos=\"10,-20\" opacity=\"50\" scale=\"200\" view=\"0 0, 16 8\"/>\n"
                                  "  <frame no=\"10\" x_angle=\"1.5\" y_angle=\"-2\" z_angle=\"90\" layer=\"2\"/>\n"
                                  "  <frame no=\"20\" pos=\"120, 8\" opacity=\"100\" layer=\"0\"/>\n"
                                  "</layer>\n");
    c.AddText("SceneRecordsFuzz", "<layer end=\"5\"><frame no=\"5\" pos=\"1 2\"/></layer>");

    // The screen size lives in the global system parameters, not in the local manager, so it is
    // set before the first layer is made.
    GetSystemParameter().screenWidth = 32;
    GetSystemParameter().screenHeight = 24;
    CVKXXObjectManagerBasic m;
    m.SetFlags(kDrawOffscreen);
    m.CreateLayer(kLayerBase, u"black", 0, 0, 0);
    m.SetColourOpA(u"+00101010");
    m.SetColourOpB(u"*FF808080");
    m.AddFilterNode(0, 0, 0, -1);
    m.CreateLayer(kLayerParts, u"white", 4, 5, 0);
    m.CreateLayer(kLayerCutin, u"*FF00FF00", 1, 1, 0);
    m.CreateLayer(kLayerFixed, u"*FF0000FF", 9, 9, 0);
    m.CreateLayer(kLayerButton, u"white", 2, 2, 0);
    m.CreateLayer(kLayerBottom, u"white", 40, m.CountLayers() + 2, 0);
    m.ReplaceLayer(m.CountLayers(), u"transparent", kLayerImage, 3, 3);
    m.AddFilterNode(2, 1, 2, 0);
    m.AddFilterNode(3, 200, 0, 0);
    m.SetLayerState(2, 0);
    ByteWriter full;
    m.SaveLayers(full);
    c.Add("SceneRecordsFuzz", full.Data());
    // A manager without layers gives the smallest record that SaveLayers writes.
    CVKXXObjectManagerBasic empty;
    ByteWriter none;
    empty.SaveLayers(none);
    c.Add("SceneRecordsFuzz", none.Data());
}

// A slot file, its body alone and the system data, saved by the core from
// the fuzz target's game (16 x 16, the two-block chart) with a scene of every
// kind of layer; the save writer keeps the files in memory.
bool SaveFiles(Corpus& c)
{
    // Has to run first: the chart position below reads pages[0].blocks[1], which exists only once
    // the chart of this world is loaded.
    SetUpSaveFileWorld();
    CSystemParameter& sp = GetSystemParameter();
    sp.chart.SetChartPosition(0, sp.chart.pages[0].blocks[1].id);
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    layers.CreateLayer(kLayerParts, u"black", 1, 2, 0);
    layers.CreateLayer(kLayerCutin, u"*8000FF00", 3, 3, 0);
    layers.AddFilterNode(1, 0, 0, 0);
    layers.CreateLayer(kLayerFixed, u"*FF0000FF", 4, 5, 0);

    std::map<std::u16string, Bytes> files;
    SetSaveFileWriter([&](std::u16string_view path, const Bytes& bytes) {
        // A path written twice keeps its last content, so files counts distinct paths and not
        // calls of the writer.
        files[std::u16string(path)] = bytes;
        return true;
    });
    CVKXXCoreBasic core;
    core.soundList = {1, 2};
    core.backgroundVoices = {{2, 3}};
    core.voicePans = {{2, -1.0f}};
    core.bgmIndex = 4;
    bool saved = core.SaveGame(1);
    // The second slot is saved with thumbnail pixels and a backlog offset, so the two slot files
    // do not hold the same state.
    core.thumbnailPixels.assign(16, 0x7F);
    core.backlogOffset = 2;
    // The call stands left of the && so that the second save runs even when the first one failed.
    saved = core.SaveGame(2) && saved;
    // The writer refers to the local map, so it must be taken out before this function returns, on
    // the failure path too.
    SetSaveFileWriter(nullptr);
    if (!saved || files.size() != 3) {
        std::fprintf(stderr, "make-fuzz-corpus: the core did not save its slots\n");
        return false;
    }
    for (const auto& [path, bytes] : files) c.Add("SaveFileFuzz", bytes);
    ByteWriter body;
    // Written after both saves, so the body carries the thumbnail and the backlog offset of the
    // second slot.
    core.WriteSlotBody(body);
    c.Add("SaveFileFuzz", body.Data());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-corpus DIR\n");
        return 2;
    }
    Corpus corpus{fs::path(argv[1])};
    // These four report no result of their own; a write that failed in them shows up in
    // corpus.Failed() below.
    Images(corpus);
    Texts(corpus);
    Sounds(corpus);
    SceneRecords(corpus);
    // The chain stops at the first builder that fails. Failed() stands last because it has to
    // cover the writes of all the builders before it.
    if (!Archives(corpus) || !Scripts(corpus) || !MapInfo(corpus) || !SceneSlots(corpus) || !SaveParts(corpus) ||
        !SaveFiles(corpus) || corpus.Failed())
        return 1;
    return 0;
}
