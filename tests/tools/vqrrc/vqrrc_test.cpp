// The resource compiler as a program: what it writes for good sources, and how it refuses bad ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/file.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

namespace fs = std::filesystem;

// Runs vqrrc with `args`.
test::ChildProcess::Result run_vqrrc(const std::vector<std::string>& args) {
    // Runs bin_dir()/vqrrc with its output on pipes and waits for it to end.
    return test::run_program(test::bin_dir() / "vqrrc", args);
}

fs::path write_source(const std::string& name, const std::string& text) {
    const fs::path path = test::test_root() / name;
    // A failed write marks the test failed, but the path is still returned.
    EXPECT_TRUE(write_file(path, text));
    return path;
}

// Compiles a source that includes a header, names a bitmap and uses a string defined on the
// command line, then checks the generated C and the dependency file.
TEST(Vqrrc, WritesModuleSourceAndDependencies) {
    write_source("ids.h", "#pragma once\n#define IDB_LOGO 7\n");
    // The file holds only the eight-byte PNG signature followed by arbitrary bytes; vqrrc is
    // expected to accept it as a picture.
    write_source("logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    const fs::path rc = write_source("good.rc",
                                     "#include \"ids.h\"\nIDB_LOGO BITMAP \"logo.png\"\n"
                                     "1 VERSIONINFO BEGIN VALUE \"ProductVersion\", VERSION END\n");
    // The space in the folder name checks escaping: it appears as a backslash and a space in the
    // dependency file.
    const fs::path out = test::test_root() / "out dir" / "good.c";
    fs::create_directories(out.parent_path());
    const auto run =
        run_vqrrc({"-D", "VERSION=\"1.0\"", "-o", out.string(), "--depfile", out.string() + ".d", rc.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string c = read_file(out).value_or("");
    // The generated C must put the data in the .vqr.resources section and name the array
    // vqr_resources.
    EXPECT_NE(c.find("section(\".vqr.resources\")"), std::string::npos);
    EXPECT_NE(c.find("const unsigned char vqr_resources["), std::string::npos);
    EXPECT_NE(c.find("0x56, 0x51, 0x52, 0x52,"), std::string::npos) << "blob header \"VQRR\"";

    const std::string root = test::test_root().string();
    // Make syntax: the target, a colon, then one prerequisite per continued line, indented two
    // spaces, in the order the source uses them; the .rc file itself is not listed.
    const std::string expected_deps =
        root + "/out\\ dir/good.c: \\\n  " + root + "/ids.h \\\n  " + root + "/logo.png\n";
    EXPECT_EQ(read_file(out.string() + ".d").value_or(""), expected_deps);
}

// Files not found next to their source come from the -I folders, searched in order; the
// dependency file names the file that was used.
TEST(Vqrrc, FileFoldersServeFilesMissingBesideTheSource) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    fs::create_directories(test::test_root() / "first");
    fs::create_directories(test::test_root() / "second");
    write_source("first/a.png", png + "first");
    write_source("second/a.png", png + "second");
    write_source("second/b.png", png + "second b");
    write_source("c.png", png + "beside");
    write_source("first/c.png", png + "folder");
    // a.png is in both folders, so first wins; b.png is only in second; c.png lies beside the
    // source, which wins over first/c.png.
    const fs::path rc = write_source("files.rc", "1 BITMAP \"a.png\"\n2 BITMAP \"b.png\"\n3 BITMAP \"c.png\"\n");
    const fs::path out = test::test_root() / "files.c";
    const std::string first = (test::test_root() / "first").string();
    const std::string second = (test::test_root() / "second").string();
    const auto run = run_vqrrc({"-I", first, "-I", second, "-o", out.string(), "--depfile", out.string() + ".d", rc.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string root = test::test_root().string();
    EXPECT_EQ(read_file(out.string() + ".d").value_or(""),
              out.string() + ": \\\n  " + root + "/first/a.png \\\n  " + root + "/second/b.png \\\n  " + root + "/c.png\n");

    const fs::path missing = write_source("missing.rc", "1 BITMAP \"d.png\"\n");
    // Only first is searched and d.png is in no folder, so the run must fail and name the file.
    const auto bad = run_vqrrc({"-I", first, "-o", out.string(), missing.string()});
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_NE(bad.err.find("cannot find file 'd.png'"), std::string::npos) << bad.err;
}

// Usage errors exit with 2, while bad definitions or an unreadable source exit with 1; no case may
// leave the output file behind.
TEST(Vqrrc, BadCommandLinesShowUsage) {
    const fs::path rc = write_source("ok.rc", "");
    const std::string out = (test::test_root() / "ok.c").string();
    const struct {
        std::vector<std::string> args;
        int exit_code;
        // Text that stderr must contain.
        const char* error;
    } cases[] = {
        {{}, 2, "usage: vqrrc"},
        {{rc.string()}, 2, "usage: vqrrc"},
        {{"-o", out, rc.string(), rc.string()}, 2, "usage: vqrrc"},
        {{"-o", out, "--bogus", rc.string()}, 2, "usage: vqrrc"},
        {{"-o", out, "-DNAME", rc.string()}, 1, "<command line>:1: error: bad definition 'NAME'"},
        {{"-o", out, "-D1X=2", rc.string()}, 1, "bad definition '1X=2'"},
        {{"-o", out, "-DX=\"open", rc.string()}, 1, "<command line>:1: error: unterminated string"},
        {{"-o", out, "-DX=1 2", rc.string()}, 1, "bad definition 'X=1 2'"},
        {{"-o", out, (test::test_root() / "none.rc").string()}, 1, "none.rc: error: cannot read the source file"},
    };
    for (const auto& c : cases) {
        const auto run = run_vqrrc(c.args);
        // A failing check prints the expected error text, which tells the cases apart.
        EXPECT_EQ(run.exit_code, c.exit_code) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // Every case writes to the same path, so output left by one case would also fail the later
        // ones.
        EXPECT_FALSE(file_exists(out)) << c.error;
    }
}

// Each case overwrites case.rc, compiles it and expects exit code 1, an error with file and line
// on stderr, and no output file.
TEST(Vqrrc, BadSourcesFailWithFileAndLine) {
    // loop.h includes itself for the include loop case, where the error is reported in loop.h
    // rather than in case.rc.
    write_source("loop.h", "#include \"loop.h\"\n");
    std::string deep_menu = "1 MENU BEGIN\n";
    // The menu opens on the first line and the sixteen POPUPs follow one per line, so the expected
    // error sits on the seventeenth line, the last POPUP.
    for (int i = 0; i < 16; ++i) deep_menu += "POPUP \"p\" BEGIN\n";
    const struct {
        // Shown by SCOPED_TRACE when a case fails.
        const char* name;
        std::string source;
        const char* error;  // expected after "<file>:"
    } cases[] = {
        {"unterminated string", "STRINGTABLE\nBEGIN\n  1 \"abc\nEND\n", "case.rc:3: error: unterminated string"},
        {"string at end of file", "STRINGTABLE BEGIN 1 \"abc\\", "case.rc:1: error: unterminated string"},
        {"unterminated comment", "/* one\ntwo\n", "case.rc:1: error: unterminated comment"},
        {"unknown escape", "STRINGTABLE BEGIN 1 \"a\\qb\" END", "case.rc:1: error: unknown escape '\\q'"},
        {"empty hex escape", "STRINGTABLE BEGIN 1 \"\\xg\" END", "case.rc:1: error: \\x needs hexadecimal digits"},
        {"not UTF-8", "STRINGTABLE BEGIN\n1 \"\\xFF\"\nEND", "case.rc:2: error: string is not valid UTF-8"},
        {"unknown style word", "1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_FANCY\nBEGIN\nEND\n",
         "case.rc:2: error: unknown style word 'WS_FANCY'"},
        {"unknown control", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 2\nEND\n",
         "case.rc:3: error: expected a control or END, found 'SLIDER'"},
        {"unknown control class", "1 DIALOG 0,0,1,1 BEGIN CONTROL \"\", 1, SLIDER, 0, 1, 1, 1, 1 END",
         "case.rc:1: error: expected control class (a string), found 'SLIDER'"},
        {"missing comma", "1 DIALOG 0, 0 10, 10 BEGIN END", "case.rc:1: error: expected ',', found number 10"},
        {"missing file", "\n5 BITMAP \"missing.png\"\n", "case.rc:2: error: cannot find file 'missing.png'"},
        {"directory as file", "5 RCDATA \".\"\n", "case.rc:1: error: cannot find file '.'"},
        {"not a PNG", "5 ICON \"case.rc\"\n", "case.rc:1: error: file 'case.rc' is not a PNG picture"},
        {"not a WAV", "5 WAVE \"case.rc\"\n", "case.rc:1: error: file 'case.rc' is not a WAV sound"},
        {"duplicate string id", "STRINGTABLE\nBEGIN\n  7 \"a\"\n  7 \"b\"\nEND\n",
         "case.rc:4: error: duplicate string id 7 (first defined at "},
        {"duplicate dialog id", "#define IDD_A 3\nIDD_A DIALOG 0,0,1,1 BEGIN END\n3 DIALOGEX 0,0,1,1 BEGIN END\n",
         "case.rc:3: error: duplicate DIALOG id 3"},
        {"second VERSIONINFO", "1 VERSIONINFO BEGIN END\n2 VERSIONINFO BEGIN END\n",
         "case.rc:2: error: a module has only one VERSIONINFO"},
        {"duplicate version key", "1 VERSIONINFO BEGIN\nVALUE \"A\", \"1\"\nVALUE \"A\", \"2\"\nEND",
         "case.rc:3: error: version key \"A\" given twice"},
        {"bad number", "12abc RCDATA BEGIN END\n", "case.rc:1: error: bad number '12abc'"},
        {"bad hex number", "0x RCDATA BEGIN END\n", "case.rc:1: error: bad number '0x'"},
        {"number too big", "1 RCDATA BEGIN 4294967296 END\n",
         "case.rc:1: error: number '4294967296' does not fit 32 bits"},
        {"byte out of range", "1 RCDATA BEGIN 1, 256 END\n",
         "case.rc:1: error: RCDATA byte 256 is out of range (0 to 255)"},
        {"id out of range", "70000 RCDATA BEGIN END\n",
         "case.rc:1: error: resource id 70000 is out of range (0 to 65535)"},
        {"negative id", "-1 RCDATA BEGIN END\n", "case.rc:1: error: resource id -1 is out of range"},
        {"unknown name", "IDD_NONE DIALOG 0, 0, 1, 1\n",
         "case.rc:1: error: unknown name 'IDD_NONE' (expected resource id)"},
        {"string for a number", "#define S \"s\"\nS RCDATA BEGIN END",
         "case.rc:2: error: 'S' is a string, expected resource id"},
        {"unknown type", "1 CURSOR \"a.cur\"\n",
         "case.rc:1: error: expected a resource type after resource id 1, found 'CURSOR'"},
        {"redefinition", "#define A 1\n#define A 2\n", "case.rc:2: error: 'A' redefined (first defined at "},
        {"define without value", "#define A\n1 RCDATA BEGIN END\n", "case.rc:1: error: #define A needs a value"},
        {"unknown directive", "#ifdef X\n", "case.rc:1: error: unknown directive '#ifdef'"},
        {"other pragma", "#pragma pack 1\n", "case.rc:1: error: only '#pragma once' is supported"},
        {"text after directive", "#define A 1 2\n", "case.rc:1: error: unexpected number 2 after '#define'"},
        {"include loop", "#include \"loop.h\"\n", "loop.h:1: error: includes nested more than 8 deep"},
        {"menu too deep", deep_menu, "case.rc:17: error: menus nested more than 16 deep"},
        {"menu end of file", "1 MENU BEGIN", "case.rc:1: error: expected MENUITEM, POPUP or END, found end of file"},
        {"menu bad option", "1 MENU BEGIN MENUITEM \"a\", 1, BOLD END",
         "case.rc:1: error: expected GRAYED, CHECKED or OWNERDRAW, found 'BOLD'"},
        {"stray character", "1 RCDATA BEGIN 1 ; END\n", "case.rc:1: error: unexpected character ';'"},
        {"control byte", std::string("1 RCDATA\x01"), "case.rc:1: error: unexpected byte 0x01"},
    };
    const std::string out = (test::test_root() / "case.c").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "not a PNG" and "not a WAV" cases name case.rc itself as the file, which is text;
        // "directory as file" names the source's own folder.
        const fs::path rc = write_source("case.rc", c.source);
        const auto run = run_vqrrc({"-o", out, rc.string()});
        // Every failure here exits with 1, unlike the usage errors, which exit with 2.
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(file_exists(out));
    }
}

}  // namespace
}  // namespace vqr::platform
