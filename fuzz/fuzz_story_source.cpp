// The story source on arbitrary text, both ways: a source either builds or
// says what is wrong by line, and the tables it builds come back through
// unbuild byte for byte; the same text read as a chapter script and as a
// scenario table either unbuilds into a source that rebuilds it, or is
// refused with its line.
#include "author/StorySource.h"
#include "fuzz/FuzzGame.h"

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    SourceBuild build = BuildStorySource(text);
    if (!build.errors.empty()) {
        for (const SourceError& error : build.errors)
            if (error.line < 1 || error.message.empty())
                fuzz::Fail("an error without a line or a message");
    } else {
        Result<std::string> source = UnbuildStory(build.tables, "fuzz");
        if (!source) fuzz::Fail("the tables of a source did not unbuild");
        SourceBuild again = BuildStorySource(*source);
        if (!again.errors.empty() || again.tables != build.tables)
            fuzz::Fail("the unbuilt source does not build the same tables");
    }
    StoryTables tables = {{"Csv/script/script0.csv", std::string(text)},
                          {"Csv/scenario/scenario.csv", std::string(text)},
                          {"Csv/data/se.csv", std::string(text)}};
    Result<std::string> source = UnbuildStory(tables, "fuzz");
    if (!source && source.error().find("byte for byte") != std::string::npos)
        fuzz::Fail(source.error().c_str());
    if (!source && source.error().find("does not build") != std::string::npos)
        fuzz::Fail(source.error().c_str());
    return 0;
}
