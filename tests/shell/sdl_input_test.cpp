// SPDX-License-Identifier: MIT
// The input devices on SDL: the game's keys in a keyboard state, and
// joysticks 0 and 1 driven through SDL's virtual joysticks and game
// controllers (the first two devices present serve, plugging in and out is
// followed, axis and buttons read on the classic scale, pads through the
// game-controller layer with the d-pad steering and never firing).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/sdl/sdl_input.h"

namespace {

TEST(HeldKeysFromState, EachGameKeyByItsScancode) {
    using velno::GameKey;
    struct Case {
        SDL_Scancode code;
        GameKey key;
        SDL_Keycode keycode;
    } cases[] = {
        {SDL_SCANCODE_LEFT, GameKey::Left, SDLK_LEFT},
        {SDL_SCANCODE_RIGHT, GameKey::Right, SDLK_RIGHT},
        {SDL_SCANCODE_SPACE, GameKey::Space, SDLK_SPACE},
        {SDL_SCANCODE_X, GameKey::X, SDLK_x},
        {SDL_SCANCODE_Z, GameKey::Z, SDLK_z},
        {SDL_SCANCODE_LSHIFT, GameKey::LeftShift, SDLK_LSHIFT},
        {SDL_SCANCODE_RSHIFT, GameKey::RightShift, SDLK_RSHIFT},
        {SDL_SCANCODE_LCTRL, GameKey::LeftCtrl, SDLK_LCTRL},
        {SDL_SCANCODE_RCTRL, GameKey::RightCtrl, SDLK_RCTRL},
    };
    for (const Case& c : cases) {
        uint8_t state[SDL_NUM_SCANCODES] = {};
        state[c.code] = 1;
        const velno::GameKeys keys = velno::heldKeysFrom(state, SDL_NUM_SCANCODES);
        EXPECT_TRUE(keys.held(c.key)) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(keys, velno::GameKeys(1u << static_cast<unsigned>(c.key)))
            << SDL_GetScancodeName(c.code);
        EXPECT_TRUE(velno::isGameKeyOrAlt(c.keycode)) << SDL_GetScancodeName(c.code);
    }
    // Other keys (the Alt keys, Enter, Y) are not the game's.
    uint8_t state[SDL_NUM_SCANCODES] = {};
    state[SDL_SCANCODE_LALT] = state[SDL_SCANCODE_RETURN] = state[SDL_SCANCODE_Y] = 1;
    const velno::GameKeys none = velno::heldKeysFrom(state, SDL_NUM_SCANCODES);
    InputState in = velno::foldInput(velno::HeldInput{none, {}});
    EXPECT_FALSE(in.left || in.right || in.fire);
    // A short state array is read only as far as it goes.
    EXPECT_FALSE(velno::heldKeysFrom(state, 10).held(GameKey::Right));
    // Alt goes with the game's keys in the built-in player's game; others end it.
    EXPECT_TRUE(velno::isGameKeyOrAlt(SDLK_LALT) && velno::isGameKeyOrAlt(SDLK_RALT));
    for (SDL_Keycode other : {SDLK_RETURN, SDLK_y, SDLK_ESCAPE, SDLK_a}) {
        EXPECT_FALSE(velno::isGameKeyOrAlt(other)) << SDL_GetKeyName(other);
    }
}

class JoysticksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "real joysticks are attached";
    }
    void TearDown() override {
        for (SDL_Joystick* h : handles_) SDL_JoystickClose(h);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
        SDL_Quit();
    }
    // Plugs in a virtual stick; returns our handle for moving it.
    SDL_Joystick* plug(int buttons) {
        int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, buttons, 0);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* h = SDL_JoystickOpen(device);
        EXPECT_NE(h, nullptr) << SDL_GetError();
        handles_.push_back(h);
        return h;
    }
    static void settle() { SDL_JoystickUpdate(); }

    std::vector<SDL_Joystick*> handles_;
};

TEST_F(JoysticksTest, NoneMeansCentredAndNoButtons) {
    velno::Joysticks sticks;
    sticks.reopen();
    EXPECT_EQ(sticks.openCount(), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sticks.read(i).x, JOY_CENTRE_X);
        EXPECT_EQ(sticks.read(i).buttons, 0u);
    }
}

TEST_F(JoysticksTest, AxisAndAnyButtonRead) {
    SDL_Joystick* a = plug(40);
    velno::Joysticks sticks;
    sticks.reopen();
    SDL_JoystickSetVirtualAxis(a, 0, -32768);
    SDL_JoystickSetVirtualAxis(a, 1, 32767);  // Y is not looked at
    SDL_JoystickSetVirtualButton(a, 39, SDL_PRESSED);
    settle();
    velno::JoystickReading r = sticks.read(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_NE(r.buttons, 0u);  // even the 40th button fires
    SDL_JoystickSetVirtualAxis(a, 0, 32767);
    SDL_JoystickSetVirtualButton(a, 39, SDL_RELEASED);
    settle();
    r = sticks.read(0);
    EXPECT_EQ(r.x, 65535u);
    EXPECT_EQ(r.buttons, 0u);
}

TEST_F(JoysticksTest, FirstTwoServeAndUnpluggingIsFollowed) {
    SDL_Joystick* a = plug(4);
    SDL_Joystick* b = plug(4);
    plug(4);
    velno::Joysticks sticks;
    sticks.reopen();
    EXPECT_EQ(sticks.openCount(), 2);
    SDL_JoystickSetVirtualAxis(a, 0, -20000);
    SDL_JoystickSetVirtualAxis(b, 0, 20000);
    settle();
    EXPECT_EQ(sticks.read(0).x, velno::joystickAxisToScale(-20000));
    EXPECT_EQ(sticks.read(1).x, velno::joystickAxisToScale(20000));

    // Unplug the first: until the shell hears of it, that stick reads centred;
    // then the second and third devices become sticks 0 and 1.
    SDL_JoystickClose(a);
    handles_.erase(handles_.begin());
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    settle();
    EXPECT_EQ(sticks.read(0).x, JOY_CENTRE_X);
    sticks.reopen();
    EXPECT_EQ(sticks.openCount(), 2);
    EXPECT_EQ(sticks.read(0).x, velno::joystickAxisToScale(20000));
}


// ---- Pads through the game-controller layer, and bare joysticks ----------

enum class Device {
    Pad,        // known to the layer: SDL's virtual pad (a..dpright on b0..b14, 6 axes)
    HatPad,     // known to the layer by a mapping whose d-pad is hat 0
    BareStick,  // unknown to the layer: 2 axes, 4 buttons, 1 hat
};

// Raw buttons and axes of SDL's virtual pad, as its automatic mapping binds them.
constexpr int B_A = 0, B_START = 6, B_LEFTSHOULDER = 9, B_DPUP = 11, B_DPDOWN = 12,
              B_DPLEFT = 13, B_DPRIGHT = 14;
constexpr int A_LEFTX = 0, A_LEFTY = 1, A_RIGHTX = 2, A_TRIGGERLEFT = 4, A_TRIGGERRIGHT = 5;

// An axis value whose place on the 0..65535 scale is `scaled`.
constexpr Sint16 at(int scaled) { return static_cast<Sint16>(scaled - 32768); }

struct PadCase {
    const char* name;
    Device device;
    std::vector<std::pair<int, Sint16>> axes;  // raw axis, value
    std::vector<int> buttons;                  // raw buttons held
    Uint8 hat;
    bool left, right, fire;
};

std::ostream& operator<<(std::ostream& out, const PadCase& c) { return out << c.name; }

class PadRules : public ::testing::TestWithParam<PadCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "real joysticks are attached";
    }
    void TearDown() override {
        if (handle_ != nullptr) SDL_JoystickClose(handle_);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
        SDL_Quit();
    }
    SDL_Joystick* plug(Device device) {
        int index = -1;
        if (device == Device::Pad) {
            index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        } else {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 2;
            desc.nbuttons = 4;
            desc.nhats = 1;
            desc.vendor_id = 0x1209;
            desc.product_id = device == Device::HatPad ? 0x0001 : 0x0002;
            desc.name = device == Device::HatPad ? "velno hat pad" : "velno bare stick";
            index = SDL_JoystickAttachVirtualEx(&desc);
        }
        EXPECT_GE(index, 0) << SDL_GetError();
        if (device == Device::HatPad) {
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
            const std::string mapping = std::string(guid) +
                                        ",velno hat pad,a:b0,b:b1,x:b2,y:b3,dpup:h0.1,dpright:h0.2,"
                                        "dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,";
            EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        }
        handle_ = SDL_JoystickOpen(index);
        EXPECT_NE(handle_, nullptr) << SDL_GetError();
        if (device == Device::Pad) {
            // Triggers at rest, as a real pad reports them.
            SDL_JoystickSetVirtualAxis(handle_, A_TRIGGERLEFT, -32768);
            SDL_JoystickSetVirtualAxis(handle_, A_TRIGGERRIGHT, -32768);
        }
        return handle_;
    }
    SDL_Joystick* handle_ = nullptr;
};

TEST_P(PadRules, SteerAndFire) {
    const PadCase& c = GetParam();
    SDL_Joystick* h = plug(c.device);
    velno::Joysticks sticks;
    sticks.reopen();
    ASSERT_EQ(sticks.openCount(), 1);
    EXPECT_EQ(sticks.padCount(), c.device == Device::BareStick ? 0 : 1);
    for (const auto& [axis, value] : c.axes) SDL_JoystickSetVirtualAxis(h, axis, value);
    for (int b : c.buttons) SDL_JoystickSetVirtualButton(h, b, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(h, 0, c.hat);
    SDL_JoystickUpdate();
    // The pad is device 0 or device 1: the same either way.
    const InputState as0 = velno::foldInput(velno::HeldInput{{}, {sticks.read(0), {}}});
    const InputState as1 = velno::foldInput(velno::HeldInput{{}, {{}, sticks.read(0)}});
    for (const InputState& in : {as0, as1}) {
        EXPECT_EQ(in.left, c.left);
        EXPECT_EQ(in.right, c.right);
        EXPECT_EQ(in.fire, c.fire);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PadRules,
    ::testing::Values(
        // The left stick's X on the thresholds.
        PadCase{"pad_stick_29999", Device::Pad, {{A_LEFTX, at(29999)}}, {}, 0, true, false, false},
        PadCase{"pad_stick_30000", Device::Pad, {{A_LEFTX, at(30000)}}, {}, 0, false, false, false},
        PadCase{"pad_stick_34000", Device::Pad, {{A_LEFTX, at(34000)}}, {}, 0, false, false, false},
        PadCase{"pad_stick_34001", Device::Pad, {{A_LEFTX, at(34001)}}, {}, 0, false, true, false},
        // Neither the stick's Y nor the right stick steers.
        PadCase{"pad_other_axes", Device::Pad, {{A_LEFTY, -32768}, {A_RIGHTX, -32768}}, {}, 0,
                false, false, false},
        // The d-pad steers and never fires; up and down do nothing.
        PadCase{"pad_dpad_left", Device::Pad, {}, {B_DPLEFT}, 0, true, false, false},
        PadCase{"pad_dpad_right", Device::Pad, {}, {B_DPRIGHT}, 0, false, true, false},
        PadCase{"pad_dpad_up_down", Device::Pad, {}, {B_DPUP, B_DPDOWN}, 0, false, false, false},
        PadCase{"pad_dpad_left_stick_right", Device::Pad, {{A_LEFTX, 32767}}, {B_DPLEFT}, 0, true,
                false, false},
        // Left wins, as between two sticks.
        PadCase{"pad_dpad_right_stick_left", Device::Pad, {{A_LEFTX, -32768}}, {B_DPRIGHT}, 0,
                true, false, false},
        // Every other button fires, and so does a trigger pulled past half way.
        PadCase{"pad_a", Device::Pad, {}, {B_A}, 0, false, false, true},
        PadCase{"pad_start", Device::Pad, {}, {B_START}, 0, false, false, true},
        PadCase{"pad_shoulder_and_dpad", Device::Pad, {}, {B_LEFTSHOULDER, B_DPRIGHT}, 0, false,
                true, true},
        PadCase{"pad_trigger_pulled", Device::Pad, {{A_TRIGGERRIGHT, 32767}}, {}, 0, false, false,
                true},
        PadCase{"pad_trigger_touched", Device::Pad, {{A_TRIGGERLEFT, -16384}}, {}, 0, false,
                false, false},
        // A pad whose d-pad is a hat: the hat steers, through the mapping.
        PadCase{"hatpad_left", Device::HatPad, {}, {}, SDL_HAT_LEFT, true, false, false},
        PadCase{"hatpad_rightdown", Device::HatPad, {}, {}, SDL_HAT_RIGHTDOWN, false, true, false},
        PadCase{"hatpad_b_fires", Device::HatPad, {}, {1}, 0, false, false, true},
        PadCase{"hatpad_unmapped_button_fires", Device::HatPad, {}, {3}, 0, false, false, true},
        // A bare joystick: X axis, any button, and its first hat as a d-pad.
        PadCase{"bare_axis_29999", Device::BareStick, {{0, at(29999)}}, {}, 0, true, false, false},
        PadCase{"bare_axis_34001", Device::BareStick, {{0, at(34001)}}, {}, 0, false, true, false},
        PadCase{"bare_axis_y", Device::BareStick, {{1, -32768}}, {}, 0, false, false, false},
        PadCase{"bare_hat_left", Device::BareStick, {}, {}, SDL_HAT_LEFTUP, true, false, false},
        PadCase{"bare_hat_right", Device::BareStick, {}, {}, SDL_HAT_RIGHT, false, true, false},
        PadCase{"bare_hat_up", Device::BareStick, {}, {}, SDL_HAT_UP, false, false, false},
        PadCase{"bare_hat_left_axis_right", Device::BareStick, {{0, 32767}}, {}, SDL_HAT_LEFT,
                true, false, false},
        PadCase{"bare_hat_right_axis_left", Device::BareStick, {{0, -32768}}, {}, SDL_HAT_RIGHT,
                true, false, false},
        PadCase{"bare_any_button", Device::BareStick, {}, {3}, 0, false, false, true}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

// A pad and a bare joystick side by side; unplugging the pad leaves it
// reading centred until the shell reopens, and then the joystick moves up.
TEST_F(JoysticksTest, PadUnpluggedAndTheNextMovesUp) {
    const int padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(padIndex);
    handles_.push_back(pad);
    const int stickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 1);
    ASSERT_GE(stickIndex, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(stickIndex);
    handles_.push_back(stick);
    velno::Joysticks sticks;
    sticks.reopen();
    EXPECT_EQ(sticks.openCount(), 2);
    EXPECT_EQ(sticks.padCount(), 1);
    SDL_JoystickSetVirtualButton(pad, B_DPLEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, B_A, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT);
    settle();
    EXPECT_EQ(sticks.read(0).x, 0u);
    EXPECT_NE(sticks.read(0).buttons, 0u);
    EXPECT_EQ(sticks.read(1).x, 65535u);

    SDL_JoystickClose(pad);
    handles_.erase(handles_.begin());
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    settle();
    EXPECT_EQ(sticks.read(0).x, JOY_CENTRE_X);
    EXPECT_EQ(sticks.read(0).buttons, 0u);
    sticks.reopen();
    EXPECT_EQ(sticks.openCount(), 1);
    EXPECT_EQ(sticks.padCount(), 0);
    EXPECT_EQ(sticks.read(0).x, 65535u);
}

}  // namespace
