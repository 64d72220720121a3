/*
 * Checks the path from SDL events to the engine's input and from the engine's frames to an SDL
 * window. Most tests build an event by hand, pass it to the window's handler and look at what the
 * input or the engine reports; others pump real events or draw frames. The windows are hidden, and
 * tests that need one are skipped when it cannot be opened. The window has to live longer than the
 * engine that draws into it, and one test breaks that order on purpose.
 */
#include <SDL2/SDL.h>  // events are built by hand; the engine target keeps SDL private
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/SdlPointerMapping.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "tests/engine/platform/NonRegularFiles.h"

namespace {

TEST(SdlPointerMapping, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
  struct Case {
    float x, y;
    int windowW, windowH, screenW, screenH;
    eng::Vec2 expected;
  };
  // Window y grows downwards and screen y upwards, so the height is scaled and then flipped. In
  // the high DPI case x is 270 / 540 * 1080 = 540 and y is 1920 - 240 / 960 * 1920 = 1440. A
  // window size of zero acts as one, giving 10 * 100 = 1000 and 100 - 1000 = -900.
  const Case cases[] = {
      {0, 0, 540, 960, 540, 960, {0, 960}},           // top-left corner
      {540, 960, 540, 960, 540, 960, {540, 0}},       // bottom-right corner
      {270, 240, 540, 960, 1080, 1920, {540, 1440}},  // high DPI: drawable twice the window
      {0.5f, 0.25f, 1, 1, 1080, 1920, {540, 1440}},   // touch: normalised coordinates
      {10, 10, 0, 0, 100, 100, {1000, -900}},         // a zero-sized window does not divide by zero
  };
  for (const Case& c : cases) {
    const eng::Vec2 p = eng::SdlWindowToScreen(c.x, c.y, c.windowW, c.windowH, c.screenW, c.screenH);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
  }
}

// A hidden window on whatever video driver the environment gives (ctest: offscreen).
class SdlWindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().SetEcho(false);
    eng::SdlWindowOptions options;
    options.hidden = true;
    window = std::make_unique<eng::SdlWindow>(engine.log(), options);
    // Skipping in SetUp also keeps the test body from running, so the tests can use the window
    // without checking it again.
    if (!window->IsOpen()) GTEST_SKIP() << "no SDL window with a GLES 3.0 context could be opened";
    window->ApplyDeviceFacts(engine.device());
  }
  // Clears only the borrowed pointer. The render system itself belongs to the engine, which was
  // given it as a unique_ptr.
  void TearDown() override { render = nullptr; }
  // Starts a new input frame before each event. The went-down and went-up answers therefore
  // describe this event alone, while held keys carry over from one call to the next.
  void Feed(SDL_Event e) {
    engine.input().BeginFrame();
    window->HandleEvent(e, engine);
  }
  static SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
  }
  // Takes window coordinates with the origin at the top left, as SDL reports them.
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // Touch positions are fractions of the window from 0 to 1, not pixels, and the id tells one
  // finger from another.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }

  // Members are destroyed in reverse order, so being declared before the engine keeps the window
  // and its GL context alive until the engine is gone.
  std::unique_ptr<eng::SdlWindow> window;  // outlives the engine's drawing
  eng::Engine engine;
  eng::RenderSystem* render = nullptr;
};

TEST_F(SdlWindowHost, DeviceFactsComeFromTheWindow) {
  EXPECT_EQ(engine.device().screenWidth, window->drawableWidth());
  EXPECT_EQ(engine.device().screenHeight, window->drawableHeight());
  EXPECT_GT(engine.device().screenHeight, engine.device().screenWidth);  // portrait
  EXPECT_GE(engine.device().dpi, 0.0f);
  EXPECT_FALSE(engine.device().language.empty());
  // The language code must hold no capital ASCII letters, whatever form the system reports it in.
  for (char c : engine.device().language) EXPECT_FALSE(c >= 'A' && c <= 'Z');
  EXPECT_FALSE(engine.device().screenSleepAllowed);
  EXPECT_TRUE(engine.device().openUriHook);
  EXPECT_TRUE(engine.device().getClipboardHook);
}

TEST(SdlWindowShape, AWideWindowShowsThePortraitScreenBetweenBarsAndMapsThePointerIntoIt) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  eng::SdlWindowOptions options;
  options.hidden = true;
  options.width = 960;
  options.height = 540;
  eng::SdlWindow window(engine.log(), options);
  if (!window.IsOpen()) GTEST_SKIP() << "no SDL window with a GLES 3.0 context could be opened";
  // Must be set before the device facts are applied, since the screen area is fitted to this ratio
  // at that point.
  engine.device().portraitRatio = 1.7777778f;
  window.ApplyDeviceFacts(engine.device());
  const eng::Device& d = engine.device();
  ASSERT_EQ(d.surfaceWidth, window.drawableWidth());
  EXPECT_EQ(d.screenHeight, window.drawableHeight());
  // With a drawable of 960 x 540 the screen is about 540 / 1.7778 = 304 pixels wide, with a bar of
  // 328 on each side. The tolerance allows for rounding to whole pixels.
  EXPECT_NEAR(static_cast<float>(d.screenHeight) / static_cast<float>(d.screenWidth), 1.7777778f, 0.01f);
  EXPECT_EQ(d.screenX, (d.surfaceWidth - d.screenWidth) / 2);

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  // The middle of the window is also the middle of the centred screen, whatever the width of the
  // bars.
  e.button.x = window.windowWidth() / 2;
  e.button.y = window.windowHeight() / 2;
  engine.input().BeginFrame();
  window.HandleEvent(e, engine);
  EXPECT_NEAR(engine.input().PointerPosition().x, static_cast<float>(d.screenWidth) * 0.5f, 2.0f);
  EXPECT_NEAR(engine.input().PointerPosition().y, static_cast<float>(d.screenHeight) * 0.5f, 2.0f);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  // Five points from the left edge is well inside the bar. The position is measured from the
  // screen's own left edge and is not clamped, so it comes out negative.
  move.motion.x = 5;
  move.motion.y = window.windowHeight() / 2;
  window.HandleEvent(move, engine);
  EXPECT_LT(engine.input().PointerPosition().x, 0.0f);  // on the left bar, outside the game's screen
}

TEST_F(SdlWindowHost, KeysIncludingAndroidBackReachTheInput) {
  struct Case {
    SDL_Scancode code;
    eng::Key key;
  };
  // Two scancodes lead to Escape and two to Enter, so each engine key has to respond to either of
  // its sources.
  const Case cases[] = {{SDL_SCANCODE_SPACE, eng::Key::Space},    {SDL_SCANCODE_ESCAPE, eng::Key::Escape},
                        {SDL_SCANCODE_AC_BACK, eng::Key::Escape}, {SDL_SCANCODE_P, eng::Key::P},
                        {SDL_SCANCODE_RETURN, eng::Key::Enter},   {SDL_SCANCODE_KP_ENTER, eng::Key::Enter}};
  for (const Case& c : cases) {
    Feed(Key(SDL_KEYDOWN, c.code));
    EXPECT_TRUE(engine.input().GetKeyDown(c.key));
    Feed(Key(SDL_KEYUP, c.code));
    // Feed has begun a new frame, so after the release the key is no longer held and reports going
    // up in this frame.
    EXPECT_FALSE(engine.input().GetKey(c.key));
    EXPECT_TRUE(engine.input().GetKeyUp(c.key));
  }
  // A is not in the table above, and pressing it must not register as Space.
  Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_FALSE(engine.input().GetKeyDown(eng::Key::Space));
}

TEST_F(SdlWindowHost, LeftMouseIsThePrimaryPointerWithYFlipped) {
  const int h = engine.device().screenHeight;
  // Mouse events come in window points while the screen is in drawable pixels, and the two differ
  // on a high DPI display.
  const float scale = static_cast<float>(engine.device().screenWidth) / static_cast<float>(window->windowWidth());
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 10));
  EXPECT_TRUE(engine.input().PointerWentDown());
  EXPECT_FLOAT_EQ(engine.input().PointerPosition().x, 100.0f * scale);
  // Ten points below the top edge becomes the screen height minus ten scaled points.
  EXPECT_FLOAT_EQ(engine.input().PointerPosition().y, static_cast<float>(h) - 10.0f * scale);
  Feed(Mouse(SDL_MOUSEBUTTONUP, 100, 10));
  EXPECT_TRUE(engine.input().PointerWentUp());

  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  // Only the button differs from a left press, so this shows that other mouse buttons do not move
  // the pointer into the pressed state.
  right.button.button = SDL_BUTTON_RIGHT;
  Feed(right);
  EXPECT_FALSE(engine.input().PointerWentDown());
}

TEST_F(SdlWindowHost, OnlyTheFirstTouchDrivesThePointer) {
  Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  EXPECT_TRUE(engine.input().PointerWentDown());
  // A touch a quarter of the way down from the top is three quarters of the height up from the
  // bottom.
  EXPECT_FLOAT_EQ(engine.input().PointerPosition().y, 0.75f * static_cast<float>(engine.device().screenHeight));
  Feed(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // a second finger is ignored
  EXPECT_FALSE(engine.input().PointerWentDown());
  // Lifting the second finger must not end the press, which still belongs to finger 7.
  Feed(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  EXPECT_FALSE(engine.input().PointerWentUp());
  Feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  EXPECT_TRUE(engine.input().PointerWentUp());
  EXPECT_FALSE(engine.input().PointerHeld());
}

TEST_F(SdlWindowHost, ClosingTheWindowAsksTheEngineToQuit) {
  EXPECT_FALSE(engine.quitRequested());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Feed(e);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SdlWindowHost, WindowTargetDrawsIntoTheWindowContext) {
  // The window is passed as a plain pointer and stays owned by the fixture.
  render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Window, window.get()));
  EXPECT_EQ(render->target(), eng::RenderTarget::Window);
  EXPECT_TRUE(render->hasGpu());
  window->PumpEvents(engine);
  engine.Frame(1.0f / 60.0f);
  // The scene is empty, so the frame runs through the window's context with nothing to draw.
  EXPECT_EQ(render->lastFrameStats().quads, 0);
}

TEST_F(SdlWindowHost, AWindowClosedBeforeTheEngineStopsDrawingWithoutGlCalls) {
  render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Window, window.get()));
  auto texture = eng::Texture::FromPixels(2, 2, {}, "t");
  eng::GameObject* cam = engine.scene().CreateObject("Main Camera");
  cam->transform().setPosition({0, 0, -10});
  cam->AddComponent<eng::Camera>();
  // The quad stays at the origin, ten units in front of the camera, so it is in view and counts as
  // one world quad.
  engine.scene().CreateObject("q")->AddComponent<eng::QuadRenderer>()->material().mainTexture = texture;
  engine.Frame(1.0f / 60.0f);
  // Proves that the texture reached the GPU, so a GL object really does exist when the context
  // goes away.
  ASSERT_NE(texture->gpuHandle, 0u);
  window.reset();  // against the rule, the window goes first
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(engine.log().Contains("Render: the GL context is gone; frames are not drawn"));
  EXPECT_EQ(render->lastFrameStats().worldQuads, 1);  // still counted
  // The material still shares the texture, so the last reference goes with the engine, after the
  // context is gone. Freeing it then must not need GL either.
  texture.reset();
}

TEST(SdlWindowTarget, WithoutAWindowTheSystemRunsHeadlessAndSaysSo) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  auto* render = engine.AddSystem(std::make_unique<eng::RenderSystem>(engine, eng::RenderTarget::Window));
  // The system was asked for a window target but changes itself to the null target when it has
  // none, and callers can read that back.
  EXPECT_EQ(render->target(), eng::RenderTarget::Null);
  EXPECT_FALSE(render->hasGpu());
  EXPECT_TRUE(engine.log().Contains("Render: no open window to draw into; drawing is off"));
  engine.Frame(1.0f / 60.0f);  // and frames still run
}

// Controller buttons from SDL's events: face buttons hop (Space), Start and Back are Escape.
TEST_F(SdlWindowHost, ControllerButtonsReachTheInputThroughTheBinding) {
  const auto button = [](Uint32 type, Uint8 which) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = which;
    return e;
  };
  Feed(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y));
  EXPECT_TRUE(engine.input().GetPadDown(eng::PadButton::Y));
  // One press shows up twice, as the pad button itself and as the key bound to it, so game code
  // that reads only keys works with a controller.
  EXPECT_TRUE(engine.input().GetKeyDown(eng::Key::Space));
  Feed(button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_Y));
  EXPECT_FALSE(engine.input().GetKey(eng::Key::Space));
  Feed(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK));
  EXPECT_TRUE(engine.input().GetKeyDown(eng::Key::Escape));
  Feed(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));  // not bound: nothing
  // A new frame has begun and the shoulder button has no key, so no Space press may appear.
  EXPECT_FALSE(engine.input().GetKeyDown(eng::Key::Space));
  // A device that vanished before it could be opened is a warning, not a crash.
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // For an added event this field is a device index, and no device has an index this high, so
  // opening it fails.
  added.cdevice.which = 999;
  Feed(added);
  EXPECT_EQ(window->controllerCount(), 0u);
}

// Hot-plugging with SDL's virtual controller: plugged in while the game runs, pressed, pulled out
// while held (the button must not stay down), and plugged in again.
TEST_F(SdlWindowHost, ControllersComeAndGoWhileTheGameRuns) {
  // SDL_WasInit returns the subsystems that are running among those asked for, so zero means
  // controller support did not start.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game controller support here";
  // SDL drops presses while no window has the keyboard focus; a hidden test window never does.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const auto pump = [&] {
    for (int i = 0; i < 3; ++i) window->PumpEvents(engine);  // SDL may need a pass to open and report
  };
  // The second round shows that unplugging leaves nothing behind that would stop a controller from
  // being opened again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Attaches a virtual pad with 6 axes, the full set of controller buttons and no hats. The
    // result is a device index, or a negative number on failure.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The window is looked up by instance id below, because that id stays with a device while
    // indexes shift as devices come and go.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    pump();
    ASSERT_EQ(window->controllerCount(), 1u);
    EXPECT_TRUE(engine.log().Lines().back().text.starts_with("Controller connected: "))
        << engine.log().Lines().back().text;
    // SDL returns only joysticks that are already open, so a non-null result confirms that the
    // window opened the device while pumping.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1), 0) << SDL_GetError();
    engine.input().BeginFrame();
    SDL_Event e;
    bool sawDown = false;
    // Makes SDL read the virtual pad's state and queue the button event. The loop below polls by
    // hand instead of pumping, so the test can see that the event arrived before it blames the
    // window's handler.
    SDL_GameControllerUpdate();
    while (SDL_PollEvent(&e)) {
      sawDown = sawDown || e.type == SDL_CONTROLLERBUTTONDOWN;
      window->HandleEvent(e, engine);
    }
    ASSERT_TRUE(sawDown);
    EXPECT_TRUE(engine.input().GetPadDown(eng::PadButton::A));
    EXPECT_TRUE(engine.input().GetKey(eng::Key::Space));
    // The pad is pulled out while A is still down and no release was sent by the test. Both the
    // pad button and the Space key bound to it must be let go all the same.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    pump();
    EXPECT_EQ(window->controllerCount(), 0u);
    EXPECT_TRUE(engine.log().Contains("Controller disconnected"));
    EXPECT_FALSE(engine.input().GetPad(eng::PadButton::A));
    EXPECT_FALSE(engine.input().GetKey(eng::Key::Space));
  }
}

// The window's icon comes from a PNG; a missing one is one warning and the window still opens.
TEST(SdlWindowIcon, AReadableIconIsSetQuietlyAndAMissingOneWarns) {
  const struct {
    std::string path;
    bool warns;
  } cases[] = {{std::string(HOPLARK_ASSET_DIR) + "/app_icon_64.png", false}, {"/nonexistent/icon.png", true}};
  for (const auto& c : cases) {
    if (!c.warns) {
      // Checks the file on disk first, so an icon that was never generated is reported as such and
      // not as an unexpected warning.
      ASSERT_TRUE(std::ifstream(c.path).good()) << "the generated icon is missing: " << c.path;
    }
    // A new log for each case keeps a warning from one icon from counting for another.
    eng::Log log;
    log.SetEcho(false);
    eng::SdlWindowOptions options;
    options.hidden = true;
    options.iconPath = c.path;
    eng::SdlWindow window(log, options);
    if (!window.IsOpen()) GTEST_SKIP() << "no SDL window could be opened";
    // The expected result differs by case: the warning must be there for the missing file and
    // absent for the readable one.
    EXPECT_EQ(log.Contains("Window: cannot read the icon '" + c.path + "'"), c.warns) << c.path;
  }
}

// An icon path naming a FIFO, a device, a folder or a huge file warns at once; the window opens.
TEST(SdlWindowIcon, AnIconThatIsNoRegularFileNeitherBlocksNorFillsTheMemory) {
  // The size is 16 * 1024 * 1024 + 1 = 16777217 bytes, one byte more than 16 MiB.
  const testfiles::NonRegularFiles files("icon", (16u << 20u) + 1u);
  for (const testfiles::NonRegular& c : files.cases()) {
    SCOPED_TRACE(c.path);
    eng::Log log;
    log.SetEcho(false);
    bool open = false;
    // Opening a FIFO for reading normally waits for a writer, so the window is opened under a time
    // check, and a hang becomes a failed assertion.
    ASSERT_TRUE(files.ReturnsPromptly([&] {
      eng::SdlWindowOptions options;
      options.hidden = true;
      options.iconPath = c.path;
      // The window is a temporary that is destroyed at the end of this statement, so only the flag
      // is left for the check outside.
      open = eng::SdlWindow(log, options).IsOpen();
    })) << "opening the window blocked on the icon";
    if (!open) GTEST_SKIP() << "no SDL window could be opened";
    EXPECT_TRUE(log.Contains("Window: cannot read the icon '" + c.path + "'")) << c.path;
  }
}

}  // namespace
