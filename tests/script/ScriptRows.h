// Script rows for tests, written as the loader reads them.
#pragma once

#include <string>

namespace tsuzuri::testing {

// Everything defaults to 0, so a test names only the fields it needs. Designated initializers must
// follow the order of declaration: cmd, then a, f and j.
struct Row {
    int cmd = 0;
    int a1 = 0, a2 = 0, a3 = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    int j1 = 0, j2 = 0, j3 = 0, j4 = 0;
};

// Writes the twelve fields in the loader's order, with num first. No line end is added; whoever
// builds a file by hand must append one, or the last row isn't loaded.
inline std::string Csv(const Row& r, int num = 0) {
    // std::to_string gives six decimals, so 2.7f becomes 2.700000 and anything finer is lost.
    auto f = [](float v) {
        std::string s = std::to_string(v);
        return s;
    };
    return std::to_string(num) + "," + std::to_string(r.cmd) + "," + std::to_string(r.a1) + "," +
           std::to_string(r.a2) + "," + std::to_string(r.a3) + "," + f(r.f1) + "," + f(r.f2) + "," +
           f(r.f3) + "," + std::to_string(r.j1) + "," + std::to_string(r.j2) + "," +
           std::to_string(r.j3) + "," + std::to_string(r.j4);
}

// Command slots used by the tests.
enum Cmd {
    // The values are written to the second field of a row and must match the interpreter's slots.
    DispText = 0,
    DispTextSync = 2,
    DispSelect = 4,
    PlayBGM = 14,
    StopBGM = 15,
    FadeInBGM = 16,
    FadeOutBGM = 17,
    PlaySE = 18,
    PlayRepeatSE = 19,
    StopAllSE = 20,
    WaitTime = 21,
    JumpIndex = 22,
    JumpEqual = 23,
    JumpGreaterThan = 24,
    JumpGreaterEqual = 25,
    JumpLessThan = 26,
    JumpLessEqual = 27,
    JumpNotEqual = 28,
    FlagOn = 29,
    FlagOff = 30,
    SetParameter = 31,
    SetParameterRandom = 32,
    AddParameter = 33,
    SubParameter = 34,
    LoadScriptCsv = 35,
    WaitClick = 36,
    InitAllParameter = 37,
    TicketJump = 38,
    TicketAdd = 39,
    TicketSub = 40,
    MoveSceneTicket = 41,
    FreeTicketJump = 42,
    MoveSceneMain = 43,
    MoveSceneTitle = 44,
    MoveSceneTitleEnding = 45,
    NoSavedataJump = 46,
    LoadInterstitialAds = 47,
    AddClearNumber = 49,
    JumpNotEqualClearNumber = 50,
};

} // namespace tsuzuri::testing
