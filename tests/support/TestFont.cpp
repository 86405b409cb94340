/*
 * Makes a TrueType font by handing a description to a Python program. WriteTestFont turns the spec
 * into JSON, writes it and the embedded script beside the target, runs Python on them and removes
 * both helper files. SharedTestFontFile does this once per process and keeps the path for later
 * callers.
 */
#include "support/TestFont.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/Text.h"
#include "support/TestSupport.h"

namespace {

// Takes the spec path and the output path as arguments; its keys must match those WriteTestFont
// writes. The descent is positive in the spec and negated for hhea and the typographic fields, but
// not for usWinDescent. The left side bearing is the smallest x0 of the rectangles, 0 for a blank
// glyph. Corners run clockwise with y up, the direction TrueType uses for filled outlines.
const char* kScript = R"PY(
import json, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

spec = json.load(open(sys.argv[1], encoding="utf-8"))
out = sys.argv[2]
fb = FontBuilder(spec["upem"], isTTF=True)
names = [".notdef"]
cmap = {}
glyphs = {}
metrics = {}
def build(rects):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in rects:
        pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()
    return pen.glyph()
glyphs[".notdef"] = build([])
metrics[".notdef"] = (spec["upem"], 0)
for g in spec["glyphs"]:
    name = "u%04X" % g["code"]
    names.append(name)
    cmap[g["code"]] = name
    glyphs[name] = build(g["rects"])
    lsb = min([r[0] for r in g["rects"]]) if g["rects"] else 0
    metrics[name] = (g["advance"], lsb)
fb.setupGlyphOrder(names)
fb.setupCharacterMap(cmap)
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics(metrics)
fb.setupHorizontalHeader(ascent=spec["ascent"], descent=-spec["descent"])
fb.setupNameTable({"familyName": spec["family"], "styleName": "Regular"})
fb.setupOS2(sTypoAscender=spec["ascent"], sTypoDescender=-spec["descent"], sTypoLineGap=0,
            usWinAscent=spec["ascent"], usWinDescent=spec["descent"], usWeightClass=spec["weight"],
            xAvgCharWidth=spec["upem"] // 2)
fb.setupPost()
if spec["features"]:
    fb.addOpenTypeFeatures(spec["features"])
fb.save(out)
)PY";

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is closed, escaped and reopened: a'b becomes 'a'\''b'.
std::string Quote(const std::string& s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

// Feature text may span lines, and JSON allows no raw line break in a string. Other control
// characters, such as tabs, are not escaped and must not occur in the spec's strings.
std::string JsonString(const std::string& s)
{
    std::string r = "\"";
    for (char c : s) {
        if (c == '\n') {
            r += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

} // namespace

TestFontSpec DefaultTestFontSpec()
{
    TestFontSpec s;
    // Not every glyph stays within the ascent of 56: 0x3042 reaches y 64, 8 units above it, while
    // 0x25A0 runs exactly from -8 to 56.
    s.glyphs = {
        {0x41, 64, {{8, 0, 56, 48}}},
        {0x42, 64, {{9, 1, 55, 47}}},
        {0x69, 16, {{4, 0, 12, 40}}},
        {0x25A0, 64, {{0, -8, 64, 56}}},
        {0x3041, 64, {{8, 0, 40, 32}}},
        {0x3042, 64, {{0, 0, 32, 64}}},
        {0x309B, 64, {{40, 40, 56, 56}}},
        {0x20, 32, {}},
        {0x3000, 64, {}},
    };
    return s;
}

bool WriteTestFont(const std::string& nativePath, const TestFontSpec& spec)
{
    std::ostringstream json;
    json << "{\"upem\":" << spec.unitsPerEm << ",\"ascent\":" << spec.ascent << ",\"descent\":" << spec.descent
         << ",\"weight\":" << spec.weightClass << ",\"family\":" << JsonString(spec.family)
         << ",\"features\":" << JsonString(spec.features) << ",\"glyphs\":[";
    for (size_t i = 0; i < spec.glyphs.size(); ++i) {
        const TestGlyph& g = spec.glyphs[i];
        // The cast makes the code point a plain number, so 0x41 is written as 65.
        json << (i ? "," : "") << "{\"code\":" << uint32_t(g.code) << ",\"advance\":" << g.advance << ",\"rects\":[";
        for (size_t j = 0; j < g.rects.size(); ++j) {
            const TestGlyphRect& r = g.rects[j];
            json << (j ? "," : "") << "[" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "]";
        }
        json << "]}";
    }
    json << "]}";
    const std::string specPath = nativePath + ".json", scriptPath = nativePath + ".py";
    // The unnamed stream closes at the end of the statement, so the file is complete before Python
    // reads it. The same goes for the script.
    std::ofstream(specPath) << json.str();
    std::ofstream(scriptPath) << kScript;
    // The Debian package puts fontTools beside the system's python3.
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const int rc = RunCommand(python + " " + Quote(scriptPath) + " " + Quote(specPath) + " " + Quote(nativePath));
    std::remove(specPath.c_str());
    std::remove(scriptPath.c_str());
    if (rc != 0) std::fprintf(stderr, "WriteTestFont: python3 with fontTools failed (%d)\n", rc);
    return rc == 0;
}

const std::u16string& SharedTestFontFile()
{
    static TempDir dir;
    // Runs on the first call only, and a failure is remembered as an empty path, not tried again.
    // dir is a static as well, so the folder outlives that call.
    static const std::u16string path = [] {
        const std::u16string p = dir / u"VkxxTestFont.ttf";
        return WriteTestFont(Utf8FromWide(p)) ? p : std::u16string();
    }();
    return path;
}
