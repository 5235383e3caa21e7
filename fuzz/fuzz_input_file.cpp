// The scripted input reader (--input) on arbitrary text: a script or one
// message; a script answers for any frame.
#include "core/GameLayout.h"
#include "fuzz/FuzzGame.h"

#include <limits>
#include <vector>

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Result<InputScript> script =
        InputScript::Parse(fuzz::AsText(data, size), "input.txt", GameLayout::InputButtons);
    if (!script) {
        if (script.error().empty()) fuzz::Fail("a refused input file gave no message");
        return 0;
    }
    std::vector<InputAction> actions;
    for (uint64_t frame : {uint64_t{0}, uint64_t{1}, uint64_t{60}, uint64_t{1} << 32,
                           std::numeric_limits<uint64_t>::max()}) {
        actions.clear();
        script->ActionsFor(frame, actions);
        for (const InputAction& action : actions)
            if (action.text.empty()) fuzz::Fail("an action without its text");
        (void)script->ExhaustedAfter(frame);
    }
    return 0;
}
