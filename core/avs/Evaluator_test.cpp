// The script language: operators, literals, statements, calls and name lookup, user functions,
// Import, and the errors with their positions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/avs/ScriptEnvironment.h"
#include "core/avs/ScriptRunner.h"

namespace vcore {
namespace {

// Renders a value with its type for failure messages; the checks run int, float, string, bool,
// clip, and any other value prints as "undefined".
std::string Show(const Value& v) {
    if (IsInt(v)) return "int " + std::to_string(std::get<int>(v));
    if (IsFloat(v)) return "float " + std::to_string(std::get<float>(v));
    if (IsString(v)) return "string \"" + std::get<std::string>(v) + "\"";
    if (IsBool(v)) return std::get<bool>(v) ? "bool true" : "bool false";
    if (IsClip(v)) return "clip";
    return "undefined";
}

// Two floats count as equal within 1e-5, so results like 3.5f from "7.0 / 2" match despite
// rounding; any other pair goes through Value's own ==, so the expected value must have the same
// type as the result, which is why "Float(3)" is written as 3.0f.
bool SameValue(const Value& a, const Value& b) {
    if (IsFloat(a) && IsFloat(b)) return std::fabs(std::get<float>(a) - std::get<float>(b)) < 1e-5f;
    return a == b;
}

// Each script gets a fresh ScriptEnvironment, so globals and functions from one case never reach
// the next; "test.avs" is the file name that error positions quote.
Value RunScript(const std::string& script) {
    ScriptEnvironment env;
    return env.evaluateText(script, "test.avs");
}

// One script and the value its final statement should yield; script is a plain pointer and must
// stay valid until ExpectValues returns.
struct Case {
    const char* script;
    Value expected;
};

// Each case is traced by its script text; an exception is recorded as a failure and the loop goes
// on, so one failing case does not hide the rest.
void ExpectValues(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Value v;
        try {
            v = RunScript(c.script);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
            continue;
        }
        EXPECT_TRUE(SameValue(v, c.expected)) << "got " << Show(v) << ", expected " << Show(c.expected);
    }
}

// "10 - 2 - 3" gives 5 only with left association; "7 / 2" and "-7 / 2" show int division
// truncating toward zero (3 and -3); "2147483647 + 1" expects the int to wrap to the minimum;
// comparisons chain pairwise, so "1 < 3 < 2" is false; "2 == 2.0" compares int with float by
// value.
TEST(ScriptLanguage, OperatorsPrecedenceAndAssociativity) {
    ExpectValues({
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 2 - 3", 5},
        {"1 - 2 + 3", 2},
        {"2 * 3 % 4", 2},
        {"-2 * -3", 6},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"7 % 3", 1},
        {"7.0 / 2", 3.5f},
        {"1 + 0.5", 1.5f},
        {"2147483647 + 1", int(-2147483647 - 1)},
        {"!true || true", true},
        {"true || false && false", true},
        {"(1 < 2) == true", true},
        {"1 < 2 < 3", true},
        {"1 < 3 < 2", false},
        {"3 > 2 > 1", true},
        {"2 <> 3", true},
        {"2 != 2", false},
        {"2 == 2.0", true},
        {"3 >= 3 && 2 <= 1", false},
        {"-(-3)", 3},
        {"+4", 4},
    });
}

// The cases with "1 / 0" pass only if the branch or operand not chosen is never evaluated, since a
// division by zero throws; the nested ternaries give 2 only when ?: groups to the right.
TEST(ScriptLanguage, TernaryIsRightAssociativeAndLazy) {
    ExpectValues({
        {"2 > 1 ? 10 : 20", 10},
        {"true ? false ? 1 : 2 : 3", 2},
        {"false ? 1 : true ? 2 : 3", 2},
        {"true ? 1 : 1 / 0", 1},
        {"true || 1 / 0 == 1", true},
        {"false && 1 / 0 == 1", false},
        {"x = 3\n(x > 2) ? \"big\" : \"small\"", std::string("big")},
    });
}

// Comparison ignores case, so "abc" < "ABD" holds; the tripled quote form keeps inner quotes as
// they are ("say "hi" "), a backslash is an ordinary character and a raw newline stays in the
// string.
TEST(ScriptLanguage, StringsCompareWithoutCaseAndConcatenate) {
    ExpectValues({
        {"\"abc\" == \"ABC\"", true},
        {"\"abc\" != \"abd\"", true},
        {"\"abc\" < \"ABD\"", true},
        {"\"b\" > \"A\"", true},
        {"\"ab\" + \"cd\" + \"ef\"", std::string("abcdef")},
        {"\"\"\"say \"hi\" \"\"\"", std::string("say \"hi\" ")},
        {"\"two\nlines\"", std::string("two\nlines")},
        {"\"a\\b\"", std::string("a\\b")},
    });
}

// $ introduces hex, a leading or trailing dot still reads as a float, 3000000000 does not fit an
// int and becomes a float, and leading zeros stay decimal; a backslash continues a line from its
// end or from the start of the next line, and nothing after __END__ is parsed.
TEST(ScriptLanguage, LiteralsCommentsAndContinuation) {
    ExpectValues({
        {"$FF", 255},
        {"$ff + 1", 256},
        {".5 + 1.", 1.5f},
        {"3000000000", 3e9f},
        {"000010", 10},
        {"1 # a comment\n", 1},
        {"/* block\n comment */ 2", 2},
        {"[* outer [* inner *] still *] 3", 3},
        {"1 +\\\n 2", 3},
        {"1\n  \\+ 2", 3},
        {"x = 1 y = x + 1  y", 2},
        {"4\n__END__\nthis ( is not read", 4},
        {"Yes == true && no == false", true},
        {"TRUE", true},
    });
}

// Int truncates toward zero (-2.7 gives -2); Chr(321) yields the same character as Chr(65); String
// of a float defaults to six decimals; in mlif, 577 / 4 is int division giving 144, times 4 gives
// 576, and the call comes before the definition; Defined is false for an optional parameter left
// out.
TEST(ScriptLanguage, ScalarFunctions) {
    ExpectValues({
        {"Int(-2.7)", -2},
        {"Int(2.7)", 2},
        {"Float(3)", 3.0f},
        {"Abs(-3)", 3},
        {"Abs(-2.5)", 2.5f},
        {"Chr(65) + Chr(321)", std::string("AA")},
        {"String(1.5)", std::string("1.500000")},
        {"String(42)", std::string("42")},
        {"String(7, \"%02.0f\")", std::string("07")},
        {"String(2.5, \"%05.1f\")", std::string("002.5")},
        {"String(true)", std::string("true")},
        {"String(\"x\")", std::string("x")},
        {"Nop()", 0},
        {"mlif(577)\nfunction mlif (val mfour)\n{\nreturn (int(mfour/4))*4\n}", 576},
        {"f()\nfunction f(int \"x\") { return Defined(x) }", false},
        {"f(2)\nfunction f(int \"x\") { return Defined(x) }", true},
    });
}

// A statement whose value is a clip becomes last, and a bare function name such as FrameCount,
// with or without parentheses, is called with last; Trim(2, 5) keeps frames 2 to 5, so 4; clips
// compare by identity, so a copy equals a but a second BlankClip of the same length does not;
// "last=0" before a clip statement does not stop that clip replacing it, and Trim(2, 0) keeps 10
// of 12 frames.
TEST(ScriptLanguage, ImplicitLastAndMethodLookup) {
    ExpectValues({
        {"BlankClip(length=10)\nTrim(2, 5)\nFrameCount", 4},
        {"BlankClip(length=10)\nTrim(2, 5)\nFrameCount()", 4},
        {"a = BlankClip(length=7)\na.framecount", 7},
        {"a = BlankClip(length=7)\na.FrameCount()", 7},
        {"a = BlankClip(length=7)\nFrameCount(a)", 7},
        {"BlankClip(length=3)\nlast.FrameCount", 3},
        {"BlankClip(length=3, width=32, height=16)\nWidth * 100 + Height", 3216},
        {"a = BlankClip(length=5)\nb = a\na == b", true},
        {"a = BlankClip(length=5)\nb = BlankClip(length=5)\na == b", false},
        {"BlankClip(length=4) + BlankClip(length=6)\nFrameCount", 10},
        {"function TpFrames(clip c) { return c.framecount() }\nTpFrames(BlankClip(length=9))", 9},
        {"last=0\nBlankClip(length=12)\nTrim(2, 0)\nframecount", 10},
    });
}

// Traced: in g("x", 1, 2, pt="P", 25) pt is taken by name, so 1, 2 and 25 fill s, e and fps,
// giving "x|1|2|25.000000|P"; in h(1, b=2, 3) b is named, so 3 goes to c and the result is 100 +
// 20 + 3 = 123; G and FPS show names match without case; half(3) receives 3 as a float, giving
// 1.5.
TEST(ScriptLanguage, ArgumentsNamedBetweenPositionalAndOptional) {
    const char* functions =
        "\nfunction g(string f, int \"s\", int \"e\", float \"fps\", string \"pt\") {"
        " return f + \"|\" + String(Default(s, -1)) + \"|\" + String(Default(e, -1)) + \"|\" + String(Default(fps, -1.0))"
        " + \"|\" + Default(pt, \"none\") }"
        "\nfunction h(int a, int \"b\", int c) { return a * 100 + Default(b, 5) * 10 + c }"
        "\nfunction half(float x) { return x / 2 }";
    // The definitions come after the call, so these cases also depend on functions being
    // registered before the script runs.
    auto with = [&](const char* call) { return std::string(call) + functions; };
    std::vector<std::string> scripts = {
        with("g(\"x\", 1, 2, pt=\"P\", 25)"),
        with("g(\"x\", pt=\"P\")"),
        with("g(\"x\", 1, 2, 25)"),
        with("G(\"x\", FPS=12.5, S=3)"),
        with("h(1, b=2, 3)"),
        with("h(1, 7, 3)"),
        with("half(3)"),
    };
    std::vector<Value> expected = {
        std::string("x|1|2|25.000000|P"), std::string("x|-1|-1|-1.000000|P"), std::string("x|1|2|25.000000|none"),
        std::string("x|3|-1|12.500000|none"), 123, 173, 1.5f,
    };
    // Each Case keeps a pointer into a string in scripts, so scripts must stay alive and unchanged
    // until ExpectValues returns.
    std::vector<Case> cases;
    for (size_t i = 0; i < scripts.size(); ++i) cases.push_back({scripts[i].c_str(), expected[i]});
    ExpectValues(cases);
}

// Assigning x inside k makes a local, leaving the outer x at 1, so k() * 10 + x is 21; a global
// assignment inside a function is visible afterwards; statements after return never run (the 1 / 0
// would throw); without return the last statement's value is returned; catch binds the error text
// with its position.
TEST(ScriptLanguage, FunctionScopesGlobalsAndReturn) {
    ExpectValues({
        {"k2()\nfunction k2() { return 4 }", 4},
        {"global x = 5\nfunction k() { return x }\nk()", 5},
        {"x = 1\nfunction k() { x = 2\n return x }\nk() * 10 + x", 21},
        {"function k() { global y = 3\n return 0 }\nk()\ny", 3},
        {"function fact(int n) { return n <= 1 ? 1 : n * fact(n - 1) }\nfact(5)", 120},
        {"function early() {\n return 1\n 1 / 0\n }\nearly()", 1},
        {"function noreturn() { a = 1\n a + 1 }\nnoreturn()", 2},
        {"function pointchk (inval, outval)\n{\nreturn inval>outval\n}\npointchk(1, 30)", false},
        {"try {\n x = 1 / 0\n} catch (err) {\n err\n}", std::string("Evaluate: division by zero\n(test.avs, line 2, column 8)")},
    });
}

// Traced: 3725 * 25 + 7 = 93132 frames at 25 fps; hh = int(93132 / 3600 / 25) = 1, leaving 3132;
// mm = int(3132 / 1500) = 2, leaving 132; ss = int(132 / 25) = 5; ff = 132 - 125 = 7; formatted as
// "01:02:05.07".
TEST(ScriptLanguage, TimecodeFunctionOfTheCompositionScript) {
    // Two statements on one line, int arithmetic mixed with a float parameter, String formats.
    const char* script =
        "convert2hhmmscff(3725 * 25 + 7, 25.0)\n"
        "function convert2hhmmscff(int cf,float fr)\n{\nhh=int(cf/3600/fr)\nmm=int((cf-hh*3600*fr)/60/fr)\n"
        "ss=int((cf-hh*3600*fr-mm*60*fr)/fr)\nff=int((cf-hh*3600*fr-mm*60*fr-ss*fr))\n"
        "smpte=string(hh,\"%02.0f\")+\":\"+string(mm,\"%02.0f\")+\":\"+string(ss,\"%02.0f\")+\".\"+string(ff,\"%02.0f\")  return smpte \n}";
    ExpectValues({{script, std::string("01:02:05.07")}});
}

// Concatenates piece the given number of times; zero or a negative count gives an empty string.
std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Each test gets its own directory under VELORA_TEST_TMP named after the test, emptied at setup so
// files left by an earlier run cannot change the result.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(VELORA_TEST_TMP) / ("avs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // Overwrites the file and returns its full path; the temporary stream closes at the end of the
    // statement, so the file is complete before the path is used.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
};

using ScriptFiles = TempDir;

// Traced: x = 2 makes y = 3 inside the import, the import's last clip has 3 frames and fromImport
// returns 40, so the length is 3 * 10 + 3 + 40 = 73; y and fromImport being visible in main shows
// the import ran in its scope.
TEST_F(ScriptFiles, ImportRunsInTheCallersScope) {
    write("inc.avs", "y = x + 1\nfunction fromImport() { return 40 }\nBlankClip(length=y)\n");
    std::string main = write("main.avs",
                             "x = 2\nc = Import(\"inc.avs\")\n"
                             "BlankClip(length = y * 10 + c.FrameCount + fromImport())\n");
    // The import is found beside the main script (its folder is the current directory).
    LoadedScript s = LoadScriptFile(main);
    EXPECT_EQ(s.clip->info().numFrames, 73);
}

// Import, Eval and user functions share one nesting limit: each recursion alone, and mixed
// with each other or with deep expressions, ends in a script error instead of a crash.
TEST_F(ScriptFiles, EveryKindOfRecursionEndsInAScriptError) {
    // Addition nests to the right: each level of the recursion is 200 levels of expression.
    const std::string sum = Repeated("1 + ", 200);
    // A recursion scenario: main.avs is loaded, and other.avs is written beside it when needed.
    struct RecursionCase {
        const char* label;
        std::string mainScript;
        std::string otherScript;  // written as other.avs when not empty
    };
    const RecursionCase cases[] = {
        {"a script importing itself", "BlankClip()\nImport(\"main.avs\")\n", ""},
        {"two scripts importing each other", "Import(\"other.avs\")\n", "Import(\"main.avs\")\n"},
        {"Eval of its own text", "s = \"Eval(s)\"\nEval(s)\n", ""},
        {"a function calling itself through Eval", "function g() { return Eval(\"g()\") }\ng()\n", ""},
        {"a function calling itself through Import", "function h() { return Import(\"other.avs\") }\nh()\n", "h()\n"},
        {"recursion inside a deep expression",
         "function d(int n) { return " + sum + "d(n + 1) }\nd(0)\n", ""},
    };
    // Every case must fail with "recursion too deep", name a script position, and keep the message
    // under 1000 characters however deep it went; main.avs is rewritten each time, while other.avs
    // from an earlier case stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string main = write("main.avs", c.mainScript);
        if (!c.otherScript.empty()) write("other.avs", c.otherScript);
        try {
            LoadScriptFile(main);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("recursion too deep"), std::string::npos) << message;
            // The place it gave up is named, and the message stays readable.
            EXPECT_NE(message.find(".avs, line "), std::string::npos) << message;
            EXPECT_LT(message.size(), 1000u) << message;
        }
    }
    // Nesting that stays within the limit still evaluates: a recursion 200 deep, an Eval
    // inside an Eval.
    std::string fine = write("fine.avs", "function count(int n) { return n == 0 ? 0 : 1 + count(n - 1) }\n"
                                         "BlankClip(length = count(200) + Eval(\"\"\"Eval(\"7\")\"\"\"))\n");
    EXPECT_EQ(LoadScriptFile(fine).clip->info().numFrames, 207);
}

// An assignment leaves no clip as the script's value, so loading must fail with the message
// checked below.
TEST_F(ScriptFiles, ScriptThatEndsWithAnAssignmentIsNoClip) {
    std::string path = write("assign.avs", "a = BlankClip()\n");
    try {
        LoadScriptFile(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("The script's return value was not a video clip"), std::string::npos) << e.what();
    }
}

TEST(ScriptErrors, NameTheCauseAndThePosition) {
    struct ErrorCase {
        const char* script;
        std::vector<std::string> parts;
    };
    const ErrorCase cases[] = {
        {"a = 1\nb = foo(2)", {"there is no function named \"foo\"", "test.avs, line 2, column 5"}},
        {"a = 1\n\nTrim(1, 2, 3, 4, 5)", {"Invalid arguments to function \"Trim\"", "line 3, column 1"}},
        {"x = 1 / 0", {"Evaluate: division by zero", "line 1, column 7"}},
        {"x = 5 % 0", {"Evaluate: division by zero"}},
        {"x = 5.0 % 2", {"must be integers"}},
        {"x = 1\nundefinedname", {"I don't know what \"undefinedname\" means", "line 2, column 1"}},
        {"x = (1 + ", {"Script error", "line 1"}},
        {"s = \"abc", {"unterminated string", "line 1, column 5"}},
        {"1 ? 2 : 3", {"must be boolean"}},
        {"\"a\" + 1", {"operands of `+'"}},
        {"function f() {\n  return nothing_here\n}\nx = 1\nf()",
         {"I don't know what \"nothing_here\" means", "line 2, column 10", "line 5, column 1"}},
        {"function f() { return f() }\nf()", {"recursion too deep"}},
        {"BlankClip(length=2) + BlankClip(length=2, width=320)", {"Splice: Frame sizes don't match", "line 1"}},
        {"String(1, \"%s\")", {"String:", "floating-point conversion"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            RunScript(c.script);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            for (const auto& part : c.parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

// Deeply nested or endlessly chained expressions are refused with a message; the depth any
// real script uses, and a good deal more, still evaluates.
TEST(ScriptErrors, NestingHasALimitInsteadOfOverflowingTheStack) {
    // These sizes must still evaluate: 100 nested parentheses, 200-term sums and products, 200
    // negations.
    const std::string parentheses = Repeated("(", 100) + "7" + Repeated(")", 100);
    const std::string sum = "0" + Repeated(" + 1", 200), product = "1" + Repeated(" * 1", 200);
    const std::string negations = Repeated("-", 200) + "3";
    ExpectValues({{parentheses.c_str(), 7}, {sum.c_str(), 200}, {product.c_str(), 1}, {negations.c_str(), 3}});
    // Each of these, 50000 parentheses, 100000-term chains of +, * and ||, 100000 negations,
    // 100000 chained method calls and 5000 unclosed function headers, must be refused with "nested
    // too deeply" instead of overflowing the stack.
    for (const std::string& script :
         {"x = " + Repeated("(", 50000) + "1" + Repeated(")", 50000), "x = 1" + Repeated(" + 1", 100000),
          "x = 1" + Repeated(" * 1", 100000), "x = 1" + Repeated(" || 1", 100000), "x = " + Repeated("!", 100000) + "1",
          "x = BlankClip()" + Repeated(".Trim(0, 1)", 100000), Repeated("function f() {", 5000)}) {
        try {
            RunScript(script);
            ADD_FAILURE() << "no error for " << script.substr(0, 40);
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace vcore
