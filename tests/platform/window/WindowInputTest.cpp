// The window's input for the events an X server cannot make for a test
// (XTest has no touch and no gamepad): SDL events pushed into the window's
// queue, as SDL's drivers push them, pass the renderer's own handling of
// touch points and come out as the game's actions.
#include "core/GameLayout.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/window/WindowPlatform.h"
#include "tests/app/XDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        TSUZURI_NEED_DISPLAY(x_);
        Result<const SdlLibrary*> sdl = SdlLibrary::Get();
        if (!sdl) GTEST_SKIP() << sdl.error();
        sdl_ = *sdl;
        ::setenv("DISPLAY", x_.display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }

    // A window of `width` x `height` with the canvas drawn once into it, and a
    // pointer lookup that knows the down button (canvas units, as the scene's).
    void open(int width, int height) {
        WindowOptions options;
        options.canvasWidth = GameLayout::CanvasWidth;
        options.canvasHeight = GameLayout::CanvasHeight;
        options.width = width;
        options.height = height;
        options.softwareRenderer = true;
        Result<WindowPlatform> opened = OpenWindowPlatform(options);
        ASSERT_TRUE(opened) << opened.error();
        window_ = std::move(*opened);
        window_.control->SetPointerLookup([](float x, float y) {
            return std::abs(x) <= 75 && std::abs(y + 410) <= 40 ? std::string("down")
                                                                : std::string();
        });
        DrawList list;
        list.width = options.canvasWidth;
        list.height = options.canvasHeight;
        window_.platform.renderer->Draw(list);
    }

    std::vector<std::string> poll() {
        std::vector<InputAction> actions;
        window_.platform.input->PollInput(0, actions);
        std::vector<std::string> texts;
        for (const InputAction& a : actions)
            texts.push_back(a.text);
        return texts;
    }

    void push(SDL_Event event) {
        ASSERT_EQ(sdl_->SDL_PushEvent(&event), 1) << sdl_->SDL_GetError();
    }

    // A finger going down or up at a fraction of the window's width and height.
    void finger(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.tfinger.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = 1;
        event.tfinger.x = x;
        event.tfinger.y = y;
        push(event);
    }

    VirtualDisplay x_;
    const SdlLibrary* sdl_ = nullptr;
    WindowPlatform window_;
};

} // namespace

// A touch presses and releases like the mouse, in a letterboxed window too:
// the down button's centre is at canvas pixel (270, 890) of 540 x 960.
TEST_F(WindowInput, TouchPressesTheButtonUnderTheFinger) {
    struct Case {
        int width, height;
    };
    for (Case c : {Case{540, 960}, Case{1000, 500}, Case{400, 1000}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        open(c.width, c.height);
        if (HasFatalFailure()) return; // no window to push into
        double scale = std::min(c.width / 540.0, c.height / 960.0);
        float x = static_cast<float>(((c.width - 540 * scale) / 2 + 270 * scale) / c.width);
        float y = static_cast<float>(((c.height - 960 * scale) / 2 + 890 * scale) / c.height);
        finger(SDL_FINGERDOWN, x, y);
        finger(SDL_FINGERUP, x, y);
        // Pressed on the button and lifted off it, on the upper screen: no click.
        finger(SDL_FINGERDOWN, x, y);
        finger(SDL_FINGERUP, x, 0.2f);
        EXPECT_EQ(poll(), (std::vector<std::string>{"press:down", "release:down", "press:down",
                                                    "cancel:down"}));
        window_ = WindowPlatform{};
    }
}

// A gamepad: the D-pad goes up and down (left and right in the reader's
// menu), the south button selects (Space) and, held, holds the on-screen
// button, the east button is back, start opens the reader's menu; other
// buttons do nothing.
TEST_F(WindowInput, GamepadButtonsAreTheGameKeys) {
    open(540, 960);
    if (HasFatalFailure()) return;
    for (Uint8 button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                         SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                         SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                         SDL_CONTROLLER_BUTTON_START}) {
        SDL_Event event{};
        event.cbutton.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = button;
        event.cbutton.state = SDL_PRESSED;
        push(event);
    }
    SDL_Event up{};
    up.cbutton.type = SDL_CONTROLLERBUTTONUP;
    up.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    push(up);
    EXPECT_EQ(poll(), (std::vector<std::string>{"key:up", "key:down", "left", "right", "key:space",
                                                "hold:on", "key:back", "menu", "hold:off"}));
}

// The wheel goes on (down) or opens the backlog (up), whichever way the
// system turns it; a tap on the text, off the buttons, goes on.
TEST_F(WindowInput, TheWheelAndATapOnTheTextAreTheReadersControls) {
    open(540, 960);
    if (HasFatalFailure()) return;
    for (auto [y, direction] :
         {std::pair{-1, SDL_MOUSEWHEEL_NORMAL}, std::pair{1, SDL_MOUSEWHEEL_NORMAL},
          std::pair{1, SDL_MOUSEWHEEL_FLIPPED}}) {
        SDL_Event wheel{};
        wheel.wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = y;
        wheel.wheel.direction = static_cast<Uint32>(direction);
        push(wheel);
    }
    finger(SDL_FINGERDOWN, 0.5f, 0.2f);
    finger(SDL_FINGERUP, 0.5f, 0.2f);
    EXPECT_EQ(poll(), (std::vector<std::string>{"wheel:down", "wheel:up", "wheel:down", "go"}));
}
