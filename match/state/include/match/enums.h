#pragma once
// The small vocabularies of the match.

#include <cstdint>

enum class GameMode : std::int32_t { _8Ball = 0, Practice = 1 };

enum class BallType : std::int32_t { Solid = 0, Stripe = 1 };

/// Seat: _1 is the local player (offline: player 1), _2 the opponent.
enum class Player : std::int32_t { _1 = 0, _2 = 1 };

/// Slots of GameManager::audioSources.
enum class AudioName : std::int32_t { YourTurn = 0, Rack = 1, Foul = 2, Impact = 3, Win = 4, Lose = 5 };

/// Which rules page the rules popup shows.
enum class _8BallRules : std::int32_t { Standard = 0, Advanced = 1 };

/// The four stake tables; the value orders them by stake.
enum class RoomName : std::int32_t { MaCao = 0, Paris = 1, NewYork = 2, Cairo = 3 };

/// How the computer plays: the standard computer of the stake tables, or the
/// Pro level, a planner of whole shots.
enum class ComputerLevel : std::int32_t { Standard = 0, Pro = 1 };
