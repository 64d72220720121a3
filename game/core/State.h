#pragma once

namespace game {

// The game states. Always compare Globals::gameState with these names, never with bare numbers.
struct State {
  static constexpr int menu = 0;
  static constexpr int game = 1;
  static constexpr int pause = 2;  // defined, never entered
  static constexpr int gameOver = 3;
  static constexpr int exit = 4;
};

}  // namespace game
