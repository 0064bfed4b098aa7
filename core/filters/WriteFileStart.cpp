// WriteFileStart: while the script is being evaluated, writes the values of expressions (given
// as text, evaluated in the current scope) as one line to a file; the clip passes unchanged.
#include <cstdio>
#include <memory>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

std::string AsText(const Value& v, ScriptEnvironment& env) {
    if (IsString(v)) return std::get<std::string>(v);
    if (!IsDefined(v)) return "";
    Value text = env.invoke("String", {v});
    return std::get<std::string>(text);
}

Value CreateWriteFileStart(const Arguments& args, ScriptEnvironment& env) {
    ClipRef clip = args.asClip(0);
    std::string file = args.asString(1, "");
    std::string line;
    for (const Value& expression : args.list(2)) {
        Value value = IsString(expression) ? env.evaluateText(std::get<std::string>(expression), "WriteFileStart") : expression;
        line += AsText(value, env);
    }
    line += '\n';
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), args.asBool(3, false) ? "ab" : "wb"), std::fclose);
    if (!out) FilterError("WriteFileStart", "cannot open \"" + file + "\" for writing");
    if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size() || std::fclose(out.release()) != 0)
        FilterError("WriteFileStart", "could not write \"" + file + "\"");
    return clip;
}

}  // namespace

void RegisterWriteFileStart(FunctionRegistrar& r) { r.addFunction("WriteFileStart", "cs.+[append]b", CreateWriteFileStart); }

}  // namespace vcore
